#include "support/ordered_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace garagegen {

namespace {

// Each block is made as a few numbers derived from its index into its slot; the use
// checks the slot holds that block and records the order of use.
constexpr int kValuesPerSlot = 64;

struct Record {
  std::vector<int> slots;
  std::vector<int> used;
  int stop_after = -1;  // the use of this block returns false
};

void make_block(void* context, int block, int slot) {
  Record& record = *static_cast<Record*>(context);
  for (int i = 0; i < kValuesPerSlot; ++i) record.slots[static_cast<size_t>(slot * kValuesPerSlot + i)] = block * 1000 + i;
}

bool use_block(void* context, int block, int slot) {
  Record& record = *static_cast<Record*>(context);
  bool whole = true;
  for (int i = 0; i < kValuesPerSlot; ++i) whole &= record.slots[static_cast<size_t>(slot * kValuesPerSlot + i)] == block * 1000 + i;
  record.used.push_back(whole ? block : -1 - block);
  return block != record.stop_after;
}

std::vector<int> ascending(int count) {
  std::vector<int> blocks;
  for (int b = 0; b < count; ++b) blocks.push_back(b);
  return blocks;
}

// Every block is used once, in order, and holds what was made for it when it is used,
// however many slots there are against the threads that fill them.
TEST(RunBlocksInOrder, UsesEveryBlockInOrderAsItWasMade) {
  struct Case {
    int count, slots;
  } cases[] = {{0, 1}, {1, 1}, {5, 1}, {64, 16}, {64, 2}, {100, 3}, {7, 32}};
  for (const Case& c : cases) {
    Record record;
    record.slots.assign(static_cast<size_t>(c.slots * kValuesPerSlot), -1);
    EXPECT_TRUE(run_blocks_in_order(OrderedBlocks{c.count, c.slots, make_block, use_block, &record}));
    EXPECT_EQ(record.used, ascending(c.count)) << c.count << " blocks, " << c.slots << " slots";
  }
}

// A use that returns false ends the run: nothing after it is used, and the result says so.
TEST(RunBlocksInOrder, StopsAtTheFirstRefusedUse) {
  for (int stop : {0, 9, 63}) {
    Record record;
    record.slots.assign(static_cast<size_t>(4 * kValuesPerSlot), -1);
    record.stop_after = stop;
    EXPECT_FALSE(run_blocks_in_order(OrderedBlocks{64, 4, make_block, use_block, &record}));
    EXPECT_EQ(record.used, ascending(stop + 1)) << stop;
  }
}

}  // namespace
}  // namespace garagegen
