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

namespace garagegen {

namespace {

constexpr size_t kMakerStack = size_t{256} << 10;

struct Progress {
  const OrderedBlocks* blocks;
  std::atomic<int> next_block{0};  // the next block a maker takes
  std::atomic<int> used{0};        // blocks used so far (every block, once the use stops)
  std::atomic<bool>* made;         // one flag a block
};

void* make_blocks(void* context) {
  Progress& progress = *static_cast<Progress*>(context);
  const OrderedBlocks& blocks = *progress.blocks;
  for (;;) {
    const int block = progress.next_block.fetch_add(1);
    if (block >= blocks.count) return nullptr;
    // The block's slot is free once the block before it in the slot has been used.
    for (int used = progress.used.load(); used < block - blocks.slots + 1; used = progress.used.load()) {
      progress.used.wait(used);
    }
    if (progress.used.load() >= blocks.count) return nullptr;  // the use has stopped
    blocks.make(blocks.context, block, block % blocks.slots);
    progress.made[block].store(true);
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
  std::atomic<bool> made[kMostBlocks];
  for (int block = 0; block < blocks.count; ++block) made[block].store(false);
  Progress progress;
  progress.blocks = &blocks;
  progress.made = made;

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
    while (!made[block].load()) made[block].wait(false);
    if (!blocks.use(blocks.context, block, block % blocks.slots)) {
      all_used = false;
      break;
    }
    progress.used.store(block + 1);
    progress.used.notify_all();
  }
  if (!all_used) {
    // Every maker still waiting for a slot gives up; those making a block finish it.
    progress.used.store(blocks.count);
    progress.used.notify_all();
  }
  for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  return all_used;
}

}  // namespace garagegen
