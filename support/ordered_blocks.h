// Blocks of work made on a few threads and used one after another, in order, on the
// caller's thread: output made in pieces and written as the pieces are ready, so that the
// making and the writing overlap and only a few pieces exist at a time.
#pragma once

namespace garagegen {

// What run_blocks_in_order runs: make(context, block, slot) makes block into slot (slots
// are the caller's buffers, numbered 0 .. slots - 1); use(context, block, slot) uses it
// and returns false to stop. Both must not throw; makes of different blocks must not
// write to the same memory besides their slots.
struct OrderedBlocks {
  int count;  // blocks 0 .. count - 1
  int slots;  // at least 1
  void (*make)(void* context, int block, int slot);
  bool (*use)(void* context, int block, int slot);
  void* context;
};

// Makes every block and uses each in turn, 0 first. A block is made into slot
// block % slots once the block that slot held before has been used. The blocks are made
// on run_in_ranges' threads (up to kMaxRangeThreads - 1, as many as there are other
// processors), ahead of the use by up to slots blocks; a block that no maker has taken
// when its turn comes (the first, while the threads wake) the caller makes itself, and
// where no thread runs it makes each block just before using it, so the work is done
// either way. A make or a use may itself call run_in_ranges.
// Returns false as soon as a use returns false (the blocks being made are finished and
// nothing more is used), true when every block was used.
bool run_blocks_in_order(const OrderedBlocks& blocks);

}  // namespace garagegen
