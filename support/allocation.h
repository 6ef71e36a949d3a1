// Large buffers are asked of the system without throwing, so that running out of memory
// is an ordinary result that the caller reports, not an exception.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace garagegen {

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
