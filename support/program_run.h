// For tests and benchmarks: runs a command line through the shell and keeps what it
// printed and its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scoped_temp_dir.h"

namespace garagegen {

struct ProgramRun {
  int status = -1;  // exit status; -1 when the program could not be run or did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs command (a shell command line, quoted by the caller) in directory cwd.
inline ProgramRun run_program(const std::string& cwd, const std::string& command) {
  ProgramRun run;
  ScopedTempDir scratch;
  if (scratch.path.empty()) return run;
  const std::string err_path = scratch.path + "/stderr";
  const std::string line = "cd '" + cwd + "' && " + command + " 2>'" + err_path + "'";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path, std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace garagegen
