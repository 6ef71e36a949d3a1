#include "support/ordered_blocks.h"

#include <atomic>

#include "support/parallel_ranges.h"

// The caller's thread uses the blocks; the makers are run_in_ranges' other threads, which
// the program keeps from call to call, so no thread is started for a map. The makers take
// the blocks in ascending order from one counter, so the lowest block not yet made is
// always being made or about to be: the user, waiting for it, is never left waiting on a
// block whose slot it would have to free first. A maker that takes block b waits until
// block b - slots has been used, then makes b and marks it made. The user takes a block
// from the counter itself when no maker has taken it by its turn, so the work is done
// even when no maker runs (one processor, or threads that could not be started, whose
// ranges run_in_ranges then runs on the caller's thread after the user's).
//
// Each block has a flag for made and one for used, and each wait is on one flag, which
// one thread sets and at most one other waits for: the user waits for made[b], the maker
// of b + slots for used[b]. So a block's use wakes only the maker that needs its slot,
// and none when no maker is waiting (the makers mostly run ahead). A wait on one shared
// count instead woke every waiting maker after every block, for one to go on: on a
// virtual machine those wake-ups cost more than the writing of the blocks. The flags are
// ints: a wait on an int is a wait on its own address, where smaller types share one.

namespace garagegen {

namespace {

// A flag a block, on the stack: a map's blocks are a few dozen.
constexpr int kMostBlocks = 1024;

struct Progress {
  const OrderedBlocks* blocks;
  std::atomic<int> next_block{0};    // the next block to be taken, by a maker or the user
  std::atomic<bool> stopped{false};  // the use stopped before the last block
  std::atomic<int> made[kMostBlocks];  // one flag a block, 1 once made
  std::atomic<int> used[kMostBlocks];  // one flag a block, 1 once used (or the use stopped)
  bool all_used = true;
};

// Waits until flag is 1 or the use has stopped (which sets every used flag).
void wait_for(std::atomic<int>& flag, const std::atomic<bool>& stopped) {
  for (int value = flag.load(); value == 0 && !stopped.load(); value = flag.load()) flag.wait(value);
}

void make_blocks(Progress& progress) {
  const OrderedBlocks& blocks = *progress.blocks;
  for (;;) {
    const int block = progress.next_block.fetch_add(1);
    if (block >= blocks.count || progress.stopped.load()) return;
    // The block's slot is free once the block before it in the slot has been used.
    if (block >= blocks.slots) wait_for(progress.used[block - blocks.slots], progress.stopped);
    if (progress.stopped.load()) return;
    blocks.make(blocks.context, block, block % blocks.slots);
    progress.made[block].store(1);
    progress.made[block].notify_one();
  }
}

void use_blocks(Progress& progress) {
  const OrderedBlocks& blocks = *progress.blocks;
  for (int block = 0; block < blocks.count; ++block) {
    // The block that no maker has taken yet (the first, while the makers wake, or any
    // when they are slow to run) the user makes itself rather than wait; its slot is
    // free, as every block before it has been used.
    int untaken = block;
    if (progress.made[block].load() == 0 && progress.next_block.compare_exchange_strong(untaken, block + 1)) {
      blocks.make(blocks.context, block, block % blocks.slots);
    } else {
      wait_for(progress.made[block], progress.stopped);
    }
    if (!blocks.use(blocks.context, block, block % blocks.slots)) {
      progress.all_used = false;
      break;
    }
    progress.used[block].store(1);
    progress.used[block].notify_one();
  }
  if (!progress.all_used) {
    // Every maker still waiting for a slot gives up; those making a block finish it. The
    // flags change as well as the stop, so that no waiter can miss its wake-up.
    progress.stopped.store(true);
    for (int block = 0; block < blocks.count; ++block) {
      progress.used[block].store(1);
      progress.used[block].notify_all();
    }
  }
}

// run_in_ranges' work: the range that starts at 0 is the caller's, the user's; every other
// range is one maker.
void take_part(void* context, int begin, int) {
  Progress& progress = *static_cast<Progress*>(context);
  if (begin == 0) use_blocks(progress);
  else make_blocks(progress);
}

// Uses every block in order, making each on the caller's thread: for more blocks than
// there are flags.
bool make_and_use_in_turn(const OrderedBlocks& blocks) {
  for (int block = 0; block < blocks.count; ++block) {
    blocks.make(blocks.context, block, block % blocks.slots);
    if (!blocks.use(blocks.context, block, block % blocks.slots)) return false;
  }
  return true;
}

}  // namespace

bool run_blocks_in_order(const OrderedBlocks& blocks) {
  if (blocks.count <= 0) return true;
  if (blocks.count > kMostBlocks) return make_and_use_in_turn(blocks);
  Progress progress;
  progress.blocks = &blocks;
  for (int block = 0; block < blocks.count; ++block) {
    progress.made[block].store(0);
    progress.used[block].store(0);
  }
  // One range for the user and one for each maker, as many as run_in_ranges has threads.
  run_in_ranges(kMaxRangeThreads, take_part, &progress);
  return progress.all_used;
}

}  // namespace garagegen
