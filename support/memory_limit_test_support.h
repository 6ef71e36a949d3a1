// For tests: runs a program under address-space limits from 16 MiB to 400 MiB in 8 MiB
// steps (below about 7 MiB the dynamic loader fails before main), and finer below the
// first limit that is enough, each case over existing outputs in a folder of its own,
// and checks that every case ends cleanly: status 0, or status 1 with the one line
// "<program>: not enough memory[ for ...]", every old output byte for byte and no new
// entry in the folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_temp_dir.h"

namespace garagegen {

// AddressSanitizer maps terabytes of shadow memory at start, so no program built with it
// runs under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

inline std::string read_whole_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<std::string> folder_entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

// An output file of a program under test: the option that names it ("-o", "--json";
// empty when the name stands alone) and its name in the case's folder.
struct LimitedOutput {
  std::string option;
  std::string name;
};

// One run of a program under an address-space limit, over old outputs in a folder of
// its own.
struct MemoryLimitCase {
  long long limit = 0;  // bytes
  std::string folder;
  pid_t pid = -1;
  int status = -1;
};

// The limit in MiB, for messages ("116.5 MiB").
inline std::string mib_text(long long limit) {
  std::string text = std::to_string(limit >> 20);
  if (limit % (1 << 20) != 0) {
    text += '.';
    text += std::to_string((limit % (1 << 20)) * 10 / (1 << 20));
  }
  text += " MiB";
  return text;
}

inline const std::string kOldOutput = "the output of an earlier run\n";

// Runs "prlimit --as=LIMIT -- program arguments... OUTPUTS..." in cwd for every limit, a
// few at a time, each over old outputs in its own folder under dir, and checks each end.
inline std::vector<MemoryLimitCase> run_under_memory_limits(const std::string& dir, const std::string& program_path,
                                                            const std::string& program,
                                                            const std::vector<std::string>& arguments,
                                                            const std::vector<LimitedOutput>& outputs,
                                                            const std::string& cwd,
                                                            const std::vector<long long>& limits) {
  std::vector<MemoryLimitCase> cases;
  std::set<std::string> names;
  for (const LimitedOutput& output : outputs) names.insert(output.name);
  for (long long limit : limits) {
    MemoryLimitCase c;
    c.limit = limit;
    c.folder = dir + "/limit_" + std::to_string(limit);
    EXPECT_EQ(mkdir(c.folder.c_str(), 0755), 0) << c.folder;
    for (const std::string& name : names) std::ofstream(c.folder + "/" + name, std::ios::binary) << kOldOutput;
    cases.push_back(c);
  }
  // A few at a time: each case may take a few hundred MiB.
  constexpr size_t kAtOnce = 6;
  size_t next = 0, running = 0, done = 0;
  while (done < cases.size()) {
    while (running < kAtOnce && next < cases.size()) {
      MemoryLimitCase& c = cases[next++];
      std::vector<std::string> words = {"prlimit", "--as=" + std::to_string(c.limit), "--", program_path};
      words.insert(words.end(), arguments.begin(), arguments.end());
      for (const LimitedOutput& output : outputs) {
        if (!output.option.empty()) words.push_back(output.option);
        words.push_back(c.folder + "/" + output.name);
      }
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const std::string err_path = c.folder + ".err";
      c.pid = fork();
      if (c.pid == 0) {
        const int null_fd = open("/dev/null", O_WRONLY);
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null_fd < 0 || err_fd < 0 || dup2(null_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(cwd.c_str()) != 0) {
          _exit(127);
        }
        execvp("prlimit", argv.data());
        _exit(127);
      }
      ++running;
    }
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) break;
    for (MemoryLimitCase& c : cases) {
      if (c.pid == pid) c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    --running;
    ++done;
  }
  for (const MemoryLimitCase& c : cases) {
    if (c.status == 0) continue;
    const std::string err = read_whole_text(c.folder + ".err");
    const std::string limit = "limit " + mib_text(c.limit);
    EXPECT_EQ(c.status, 1) << limit << "\n" << err;
    const std::string line = program + ": not enough memory";
    const bool one_line = err.find('\n') == err.size() - 1;
    EXPECT_TRUE(one_line && (err == line + "\n" || err.rfind(line + " for ", 0) == 0)) << limit << "\n" << err;
    for (const std::string& name : names) {
      EXPECT_TRUE(read_whole_text(c.folder + "/" + name) == kOldOutput) << limit << ": " << name << " was replaced";
    }
    EXPECT_EQ(folder_entries(c.folder), names) << limit;
  }
  return cases;
}

// The limits from 16 MiB to 400 MiB in 8 MiB steps (below about 7 MiB the dynamic
// loader fails before main), then, in 512 KiB steps, the 8 MiB below the first limit
// that is enough: the program's last allocations fail there, after it may already have
// written an output.
inline void expect_clean_ends_under_memory_limits(const std::string& program_path, const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::vector<LimitedOutput>& outputs, const std::string& cwd) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::vector<long long> coarse;
  for (long long mib = 16; mib <= 400; mib += 8) coarse.push_back(mib << 20);
  const std::vector<MemoryLimitCase> cases =
      run_under_memory_limits(dir.path, program_path, program, arguments, outputs, cwd, coarse);
  // The limits reach from too little for the program to enough for it.
  ASSERT_FALSE(cases.empty());
  EXPECT_NE(cases.front().status, 0);
  EXPECT_EQ(cases.back().status, 0) << read_whole_text(cases.back().folder + ".err");
  size_t first_enough = 0;
  while (first_enough < cases.size() && cases[first_enough].status != 0) ++first_enough;
  if (first_enough == 0 || first_enough == cases.size()) return;
  std::vector<long long> fine;
  for (long long limit = cases[first_enough - 1].limit + (512 << 10); limit < cases[first_enough].limit;
       limit += 512 << 10) {
    fine.push_back(limit);
  }
  run_under_memory_limits(dir.path, program_path, program, arguments, outputs, cwd, fine);
}

}  // namespace garagegen
