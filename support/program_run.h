// For tests and benchmarks: runs a command line through the shell and keeps what it
// printed and its exit status, or runs it into a pipe that nobody reads.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs command (a shell command line, quoted by the caller) in directory cwd with its
// standard output a pipe whose reader is gone before it starts, and SIGPIPE at its
// default whatever the caller does with it: every write meets a broken pipe. Returns the
// exit status, 128 + the signal for a command that a signal ended, -1 when it could not
// be run.
inline int run_into_closed_pipe(const std::string& cwd, const std::string& command) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  close(fds[0]);
  const std::string line = "cd '" + cwd + "' && exec " + command;
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (dup2(fds[1], 1) < 0) _exit(127);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace garagegen
