#include "support/ordered_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/parallel_ranges.h"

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

// Blocks made and used inside a range of run_in_ranges (whose threads are then busy, so
// the makers are threads of their own), with makes that themselves split their work into
// ranges: every block is still used once, in order, as it was made.
struct NestedRun {
  Record record;
  bool all_used = false;
};

// A make that fills its slot in ranges of run_in_ranges.
struct SlotFill {
  Record* record;
  int block, slot;
};

void fill_in_ranges(void* context, int begin, int end) {
  const SlotFill& fill = *static_cast<const SlotFill*>(context);
  for (int i = begin; i < end; ++i)
    fill.record->slots[static_cast<size_t>(fill.slot * kValuesPerSlot + i)] = fill.block * 1000 + i;
}

void make_block_in_ranges(void* context, int block, int slot) {
  SlotFill fill{static_cast<Record*>(context), block, slot};
  run_in_ranges(kValuesPerSlot, fill_in_ranges, &fill);
}

void run_nested(void* context, int begin, int) {
  if (begin != 0) return;
  NestedRun& run = *static_cast<NestedRun*>(context);
  run.all_used = run_blocks_in_order(OrderedBlocks{40, 3, make_block_in_ranges, use_block, &run.record});
}

TEST(RunBlocksInOrder, RunsInsideARangeAndAroundRangesOfItsOwn) {
  NestedRun run;
  run.record.slots.assign(static_cast<size_t>(3 * kValuesPerSlot), -1);
  run_in_ranges(8, run_nested, &run);
  EXPECT_TRUE(run.all_used);
  EXPECT_EQ(run.record.used, ascending(40));
}

}  // namespace
}  // namespace garagegen
