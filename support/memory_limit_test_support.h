// For tests: runs a program under address-space limits from 16 MiB to 400 MiB in 8 MiB
// steps (below about 7 MiB the dynamic loader fails before main), each case over an
// existing output in a folder of its own, and checks that every case ends cleanly:
// status 0, or status 1 with the one line "<program>: not enough memory[ for ...]", the
// old output byte for byte and no new entry in the folder.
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

// Runs "prlimit --as=LIMIT -- program arguments... OUTPUT" in cwd for every limit, a few
// at a time, where OUTPUT is the file output_name in the case's own folder, written with
// old contents first; output_option, when not empty, comes before it ("-o").
inline void expect_clean_ends_under_memory_limits(const std::string& program_path, const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& output_option, const std::string& output_name,
                                                  const std::string& cwd) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string old_output = "the output of an earlier run\n";
  struct Case {
    long long limit;
    std::string folder;
    pid_t pid = -1;
    int status = -1;
  };
  std::vector<Case> cases;
  for (long long mib = 16; mib <= 400; mib += 8) {
    Case c;
    c.limit = mib << 20;
    c.folder = dir.path + "/limit_" + std::to_string(mib);
    ASSERT_EQ(mkdir(c.folder.c_str(), 0755), 0);
    std::ofstream(c.folder + "/" + output_name, std::ios::binary) << old_output;
    cases.push_back(c);
  }
  // A few at a time: each case may take a few hundred MiB.
  constexpr size_t kAtOnce = 6;
  size_t next = 0, running = 0, done = 0;
  while (done < cases.size()) {
    while (running < kAtOnce && next < cases.size()) {
      Case& c = cases[next++];
      std::vector<std::string> words = {"prlimit", "--as=" + std::to_string(c.limit), "--", program_path};
      words.insert(words.end(), arguments.begin(), arguments.end());
      if (!output_option.empty()) words.push_back(output_option);
      words.push_back(c.folder + "/" + output_name);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const std::string err_path = dir.path + "/err_" + std::to_string(c.limit);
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
    for (Case& c : cases) {
      if (c.pid == pid) c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    --running;
    ++done;
  }
  int refused = 0;
  for (const Case& c : cases) {
    const std::string err = read_whole_text(dir.path + "/err_" + std::to_string(c.limit));
    const std::string limit = "limit " + std::to_string(c.limit >> 20) + " MiB";
    if (c.status == 0) continue;
    ++refused;
    EXPECT_EQ(c.status, 1) << limit << "\n" << err;
    const std::string line = program + ": not enough memory";
    const bool one_line = err.find('\n') == err.size() - 1;
    EXPECT_TRUE(one_line && (err == line + "\n" || err.rfind(line + " for ", 0) == 0)) << limit << "\n" << err;
    EXPECT_EQ(read_whole_text(c.folder + "/" + output_name), old_output) << limit;
    EXPECT_EQ(folder_entries(c.folder), std::set<std::string>{output_name}) << limit;
  }
  // The limits reach from too little for the program to enough for it.
  EXPECT_GT(refused, 0);
  EXPECT_EQ(cases.back().status, 0) << read_whole_text(dir.path + "/err_" + std::to_string(cases.back().limit));
}

}  // namespace garagegen
