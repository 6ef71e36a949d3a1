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

#include "support/huge_page_speed.h"

namespace garagegen {

// Asks the system to back the whole 2 MiB pages inside [start, start + bytes) with huge
// pages, for a block that is about to be written from one end to the other (a map's bytes):
// its first touch then takes one page fault per 2 MiB instead of one per 4 KiB, which for a
// 10 MB block is most of what filling it costs. Advice only; a smaller block is left alone,
// and so is every block while fresh huge pages come slowly (support/huge_page_speed.h).
inline void advise_huge_pages(void* start, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  if (bytes < 2 * kHugePage || !huge_pages_come_quickly()) return;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHugePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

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
    advise_huge_pages(items.data(), items.capacity() * sizeof(T));
  }
  items.resize(count);
  return true;
}

}  // namespace garagegen
