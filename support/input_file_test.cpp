// read_input_file on every kind of input a user can name: files, pipes, devices, /proc.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_access.h"
#include "support/scoped_temp_dir.h"

namespace garagegen {
namespace {

void write_file(const std::string& path, const std::string& contents) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  close(fd);
}

struct Outcome {
  bool read = false;
  std::string bytes;
  ReadProblem problem;
};

Outcome read_input(const std::string& path, int64_t bound) {
  Outcome outcome;
  std::optional<std::vector<uint8_t>> bytes = read_input_file(path, bound, &outcome.problem);
  outcome.read = bytes.has_value();
  if (bytes) outcome.bytes.assign(bytes->begin(), bytes->end());
  return outcome;
}

TEST(ReadInputFile, RefusesWhatIsNoInputWithItsReason) {
  ScopedTempDir dir;
  write_file(dir.path + "/empty", "");
  ASSERT_EQ(mkdir((dir.path + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir.path + "/empty", "the file is empty"},          // 0 bytes
      {dir.path + "/fifo", "the file is empty"},           // a named pipe nobody writes to: at once
      {dir.path + "/folder", "Is a directory"},            // a directory
      {dir.path + "/missing", "No such file or directory"},
      {"/dev/null", "the file is empty"},                  // a device with nothing to give
  };
  for (const Case& c : cases) {
    Outcome outcome = read_input(c.path, 1000);
    EXPECT_FALSE(outcome.read) << c.path;
    EXPECT_EQ(outcome.problem.failure, ReadFailure::kCannotRead) << c.path;
    EXPECT_EQ(outcome.problem.reason, c.reason) << c.path;
  }
}

TEST(ReadInputFile, RefusesATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  Outcome outcome = read_input(terminal, 1000);
  close(master);
  EXPECT_FALSE(outcome.read);
  EXPECT_EQ(outcome.problem.reason, "is a terminal");
}

TEST(ReadInputFile, InputsLargerThanTheBound) {
  ScopedTempDir dir;
  // A sparse terabyte: refused on its size before a byte is read.
  const int fd = open((dir.path + "/sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, int64_t{1} << 40), 0);
  close(fd);
  write_file(dir.path + "/over", std::string(1001, 'x'));
  for (const std::string& path : {dir.path + "/sparse", dir.path + "/over", std::string("/dev/zero")}) {
    Outcome outcome = read_input(path, 1000);
    EXPECT_FALSE(outcome.read) << path;
    EXPECT_EQ(outcome.problem.failure, ReadFailure::kTooLarge) << path;
  }
  Outcome at_bound = read_input(dir.path + "/over", 1001);
  EXPECT_TRUE(at_bound.read);
  EXPECT_EQ(at_bound.bytes.size(), 1001u);
}

TEST(ReadInputFile, ReadsFilesWhoseSizeTheSystemDoesNotGive) {
  // Files in /proc report size 0 and still have contents.
  Outcome outcome = read_input("/proc/self/status", 1 << 20);
  ASSERT_TRUE(outcome.read) << outcome.problem.reason;
  EXPECT_EQ(outcome.bytes.rfind("Name:", 0), 0u);
}

TEST(ReadInputFile, ReadsAPipeToItsEndAndNoFurtherThanTheBound) {
  ScopedTempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    size_t written;  // bytes the writer sends, in blocks of 64 KiB
    bool read;
  };
  const Case cases[] = {{200000, true}, {300000, true}, {300001, false}};
  for (const Case& c : cases) {
    // A reader that never reads holds the pipe open, so that the writer's open never
    // waits and its writes never meet a pipe that read_input_file has just closed.
    const int holder = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // The writer says when its end is open: from then on the pipe ends only when it has
    // sent everything (or meets a closed pipe), so one read sees the whole input.
    int opened[2];
    ASSERT_EQ(pipe(opened), 0);
    pid_t writer = fork();
    if (writer == 0) {
      close(opened[0]);
      const int out = open(fifo.c_str(), O_WRONLY);
      if (out < 0 || write(opened[1], "o", 1) != 1) _exit(1);
      close(opened[1]);
      std::string block(65536, 'm');
      for (size_t sent = 0; sent < c.written;) {
        const size_t n = std::min(block.size(), c.written - sent);
        if (write(out, block.data(), n) != static_cast<ssize_t>(n)) _exit(0);  // the reader stopped
        sent += n;
      }
      _exit(0);
    }
    close(opened[1]);
    char signal_byte = 0;
    ASSERT_EQ(read(opened[0], &signal_byte, 1), 1);
    close(opened[0]);
    const Outcome outcome = read_input(fifo, 300000);
    close(holder);  // a writer with bytes left then stops (broken pipe)
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(outcome.read, c.read) << c.written;
    if (c.read) {
      EXPECT_EQ(outcome.bytes, std::string(c.written, 'm'));
    } else {
      EXPECT_EQ(outcome.problem.failure, ReadFailure::kTooLarge);
    }
  }
}

TEST(ReadInputFile, GivesTheIdentityOfTheFileRead) {
  ScopedTempDir dir;
  write_file(dir.path + "/map", "abc");
  ASSERT_EQ(symlink("map", (dir.path + "/link").c_str()), 0);
  FileIdentity identity;
  ReadProblem problem;
  ASSERT_TRUE(read_input_file(dir.path + "/link", 100, &problem, &identity));
  EXPECT_EQ(file_identity(dir.path + "/map"), identity);
  EXPECT_FALSE(file_identity(dir.path + "/missing"));
}

// Pieces of an input come as the reads give them, up to its bound and not a byte over.
TEST(ReadInputPiece, ReadsToTheEndWithinTheBound) {
  ScopedTempDir dir;
  write_file(dir.path + "/ten", "0123456789");
  struct Case {
    int64_t bound;
    std::vector<int64_t> pieces;  // what each read gives, -1 the refusal
  };
  const Case cases[] = {{10, {3, 3, 3, 1, 0}}, {9, {3, 3, 3, -1}}, {100, {3, 3, 3, 1, 0}}};
  for (const Case& c : cases) {
    ReadProblem problem;
    std::optional<InputReading> input = open_input(dir.path + "/ten", c.bound, &problem);
    if (c.bound < 10) {
      // A regular file is refused on its size before any byte is read.
      EXPECT_FALSE(input);
      EXPECT_EQ(problem.failure, ReadFailure::kTooLarge);
      continue;
    }
    ASSERT_TRUE(input) << problem.reason;
    std::string got;
    std::vector<int64_t> pieces;
    for (;;) {
      uint8_t buffer[3];
      const int64_t n = read_input_piece(*input, buffer, sizeof buffer, &problem);
      pieces.push_back(n);
      if (n <= 0) break;
      got.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
    EXPECT_EQ(pieces, c.pieces) << c.bound;
    EXPECT_EQ(got, "0123456789");
    EXPECT_TRUE(input_complete(*input, &problem));
    EXPECT_EQ(input->identity, file_identity(dir.path + "/ten"));
    close_input(*input);
  }
  // An input of unknown size passes its bound as the read that passes it comes back.
  ReadProblem problem;
  std::optional<InputReading> zeros = open_input("/dev/zero", 7, &problem);
  ASSERT_TRUE(zeros);
  uint8_t buffer[5];
  EXPECT_EQ(read_input_piece(*zeros, buffer, sizeof buffer, &problem), 5);
  EXPECT_EQ(read_input_piece(*zeros, buffer, sizeof buffer, &problem), -1);  // 3 more: 8 > 7
  EXPECT_EQ(problem.failure, ReadFailure::kTooLarge);
  close_input(*zeros);
  // Nothing at all is no input.
  std::optional<InputReading> nothing = open_input("/dev/null", 7, &problem);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(read_input_piece(*nothing, buffer, sizeof buffer, &problem), 0);
  EXPECT_FALSE(input_complete(*nothing, &problem));
  EXPECT_EQ(problem.reason, "the file is empty");
  close_input(*nothing);
}

}  // namespace
}  // namespace garagegen
