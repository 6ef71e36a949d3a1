#include "support/ordered_blocks.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "support/parallel_ranges.h"

// The makers take the blocks in ascending order from one counter, so the lowest block not
// yet made is always being made or about to be: the user, waiting for it, is never left
// waiting on a block whose slot it would have to free first. A maker that takes block b
// waits until block b - slots has been used, then makes b and marks it made.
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

constexpr size_t kMakerStack = size_t{256} << 10;

struct Progress {
  const OrderedBlocks* blocks;
  std::atomic<int> next_block{0};   // the next block a maker takes
  std::atomic<bool> stopped{false};  // the use stopped before the last block
  std::atomic<int>* made;            // one flag a block, 1 once made
  std::atomic<int>* used;            // one flag a block, 1 once used (or the use stopped)
};

// Waits until flag is 1 or the use has stopped (which sets every used flag).
void wait_for(std::atomic<int>& flag, const std::atomic<bool>& stopped) {
  for (int value = flag.load(); value == 0 && !stopped.load(); value = flag.load()) flag.wait(value);
}

void* make_blocks(void* context) {
  Progress& progress = *static_cast<Progress*>(context);
  const OrderedBlocks& blocks = *progress.blocks;
  for (;;) {
    const int block = progress.next_block.fetch_add(1);
    if (block >= blocks.count || progress.stopped.load()) return nullptr;
    // The block's slot is free once the block before it in the slot has been used.
    if (block >= blocks.slots) wait_for(progress.used[block - blocks.slots], progress.stopped);
    if (progress.stopped.load()) return nullptr;
    blocks.make(blocks.context, block, block % blocks.slots);
    progress.made[block].store(1);
    progress.made[block].notify_one();
  }
}

// Uses every block in order, making each on the caller's thread: for when no maker runs.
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
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const int makers = static_cast<int>(std::clamp<long>(std::min<long>(processors - 1, blocks.count), 0,
                                                       kMaxRangeThreads - 1));
  // A flag a block, on the stack: a map's blocks are a few dozen.
  constexpr int kMostBlocks = 4096;
  if (makers == 0 || blocks.count > kMostBlocks) return make_and_use_in_turn(blocks);
  std::atomic<int> made[kMostBlocks];
  std::atomic<int> used[kMostBlocks];
  for (int block = 0; block < blocks.count; ++block) {
    made[block].store(0);
    used[block].store(0);
  }
  Progress progress;
  progress.blocks = &blocks;
  progress.made = made;
  progress.used = used;

  pthread_t threads[kMaxRangeThreads];
  int started = 0;
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kMakerStack);
  for (int i = 0; i < makers; ++i) {
    if (pthread_create(&threads[started], have_attributes ? &attributes : nullptr, make_blocks, &progress) == 0) {
      ++started;
    }
  }
  if (have_attributes) pthread_attr_destroy(&attributes);
  if (started == 0) return make_and_use_in_turn(blocks);

  bool all_used = true;
  for (int block = 0; block < blocks.count; ++block) {
    // The block that no maker has taken yet (the first, while the makers start, or any
    // when they are slow to run) the caller makes itself rather than wait; its slot is
    // free, as every block before it has been used.
    int untaken = block;
    if (made[block].load() == 0 && progress.next_block.compare_exchange_strong(untaken, block + 1)) {
      blocks.make(blocks.context, block, block % blocks.slots);
    } else {
      wait_for(made[block], progress.stopped);
    }
    if (!blocks.use(blocks.context, block, block % blocks.slots)) {
      all_used = false;
      break;
    }
    used[block].store(1);
    used[block].notify_one();
  }
  if (!all_used) {
    // Every maker still waiting for a slot gives up; those making a block finish it. The
    // flags change as well as the stop, so that no waiter can miss its wake-up.
    progress.stopped.store(true);
    for (int block = 0; block < blocks.count; ++block) {
      used[block].store(1);
      used[block].notify_all();
    }
  }
  for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  return all_used;
}

}  // namespace garagegen
