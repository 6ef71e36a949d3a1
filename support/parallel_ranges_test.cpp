#include "support/parallel_ranges.h"

#include <gtest/gtest.h>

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
  for (int count : {0, 1, 3, 7, 8, 9, 512, 100003}) {
    std::vector<int> seen(static_cast<size_t>(count) + 1, 0);
    run_in_ranges(count, count_indexes, &seen);
    for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << count << " " << i;
    EXPECT_EQ(seen[static_cast<size_t>(count)], 0) << count;
  }
}

}  // namespace
}  // namespace garagegen
