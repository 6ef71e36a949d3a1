// For the tests of vxlcheck's command: runs run_check in the test's own process, as the
// program would run, with its standard output and standard error captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/check/check_main.h"

namespace garagegen {

struct CheckRun {
  int status;
  std::string out;
  std::string err;
};

// Runs "vxlcheck ARGS...".
inline CheckRun run(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"vxlcheck"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = run_check(static_cast<int>(words.size()), argv.data());
  CheckRun result{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return result;
}

}  // namespace garagegen
