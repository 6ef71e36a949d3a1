// Large buffers are asked of the system without throwing, so that running out of memory
// is an ordinary result that the caller reports, not an exception.
#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace garagegen {

// Has the allocator keep large blocks that are freed for the blocks asked for after them,
// for a tool that makes and frees buffers of a few MiB in turn (masks, pictures, searches).
// By default each block of 128 KiB or more is a mapping of its own, returned to the system
// when freed, so a buffer made again after one was freed gets fresh pages, and on this
// machine a fresh page's first touch is what memory costs. Blocks up to 32 MiB (the most the
// allocator takes) then come from its heaps, and freed memory stays there up to 64 MiB.
inline void keep_freed_blocks_for_reuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// Resizes items to count elements (new ones value-initialised). Returns false, leaving items
// as they were, when the memory cannot be had. The block is first asked for without
// throwing and handed back; reserve then takes a block of exactly that size, which on
// one thread the allocator can give again.
template <typename T>
bool resize_without_throwing(std::vector<T>& items, size_t count) {
  if (count > items.capacity()) {
    if (count > items.max_size() || count > std::numeric_limits<size_t>::max() / sizeof(T)) return false;
    void* probe = ::operator new(count * sizeof(T), std::nothrow);
    if (probe == nullptr) return false;
    ::operator delete(probe);
    items.reserve(count);
  }
  items.resize(count);
  return true;
}

}  // namespace garagegen
