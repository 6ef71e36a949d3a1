#include "support/parallel_ranges.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace garagegen {
namespace {

// Each index counted by the range that holds it: every index of 0 .. count - 1 exactly once,
// nothing beyond, whatever the count against the number of threads.
void count_indexes(void* context, int begin, int end) {
  std::vector<int>& seen = *static_cast<std::vector<int>*>(context);
  for (int i = begin; i < end; ++i) ++seen[static_cast<size_t>(i)];
}

TEST(RunInRanges, VisitsEveryIndexOnce) {
  // With threads of each call's own (unless an earlier test in this process started the
  // kept ones), then with the kept threads, called at once after starting them and later.
  for (const char* threads : {"own", "kept, just started", "kept"}) {
    if (threads[0] == 'k') start_range_threads();
    for (int count : {0, 1, 3, 7, 8, 9, 512, 100003}) {
      std::vector<int> seen(static_cast<size_t>(count) + 1, 0);
      run_in_ranges(count, count_indexes, &seen);
      for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << threads << " " << count << " " << i;
      EXPECT_EQ(seen[static_cast<size_t>(count)], 0) << threads << " " << count;
    }
  }
}


// A range that itself runs ranges: each outer index sums the inner indexes 0 .. 99.
struct Nested {
  std::vector<std::atomic<int>> sums = std::vector<std::atomic<int>>(40);
};
void add_inner(void* context, int begin, int end) {
  std::atomic<int>& sum = *static_cast<std::atomic<int>*>(context);
  for (int i = begin; i < end; ++i) sum += i;
}
void run_inner(void* context, int begin, int end) {
  Nested& nested = *static_cast<Nested*>(context);
  for (int i = begin; i < end; ++i) run_in_ranges(100, add_inner, &nested.sums[static_cast<size_t>(i)]);
}

TEST(RunInRanges, RangesMayRunRangesThemselves) {
  start_range_threads();
  Nested nested;
  run_in_ranges(40, run_inner, &nested);
  for (const std::atomic<int>& sum : nested.sums) EXPECT_EQ(sum.load(), 4950);
}

TEST(RunInRanges, CallsFromTwoThreadsAtOnceEachDoAllTheirWork) {
  // The kept threads serve one call at a time; the other call still gets all its ranges done.
  auto calls = [](int count) {
    for (int round = 0; round < 200; ++round) {
      std::vector<int> seen(static_cast<size_t>(count), 0);
      run_in_ranges(count, count_indexes, &seen);
      for (int i = 0; i < count; ++i)
        if (seen[static_cast<size_t>(i)] != 1) return false;
    }
    return true;
  };
  start_range_threads();
  bool other_ok = false;
  std::thread other([&] { other_ok = calls(300); });
  const bool own_ok = calls(1000);
  other.join();
  EXPECT_TRUE(own_ok);
  EXPECT_TRUE(other_ok);
}

TEST(RunInRanges, AChildOfForkThatStartsNoThreadsExitsNormally) {
  // The exit handler in a child whose parent had started the threads has none to stop.
  start_range_threads();
  std::vector<int> seen(512, 0);
  run_in_ranges(512, count_indexes, &seen);
  const pid_t child = fork();
  if (child == 0) std::exit(7);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(RunInRanges, WorksInAChildOfFork) {
  start_range_threads();
  std::vector<int> seen(512, 0);
  run_in_ranges(512, count_indexes, &seen);  // the threads are running when the child is made
  const pid_t child = fork();
  if (child == 0) {
    std::vector<int> again(512, 0);
    start_range_threads();  // a pool of the child's own
    run_in_ranges(512, count_indexes, &again);
    for (int n : again)
      if (n != 1) _exit(1);
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace garagegen
