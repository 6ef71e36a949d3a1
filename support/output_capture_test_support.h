// For tests: what code under test writes, captured as text. Two kinds: a routine that
// writes to a FILE* it is given, and a program's run function (argc, argv) that writes to
// standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace garagegen {

// Calls write(FILE*) with a stream held in memory and returns what it wrote.
template <typename Write>
std::string capture_output(Write write) {
  char* buffer = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&buffer, &length);
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return {};
  write(out);
  std::fclose(out);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

// One run of a program's run function.
struct CapturedRun {
  int status;       // what the run function returned
  std::string out;  // standard output
  std::string err;  // standard error
};

// Calls run(argc, argv) with the command line program, arguments... and captures its
// standard output and standard error.
template <typename Run>
CapturedRun run_captured(Run run, const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run(static_cast<int>(words.size()), argv.data());
  CapturedRun result{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return result;
}

}  // namespace garagegen
