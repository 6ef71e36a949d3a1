// The floor shade field: one float per column, from gradient noise, that darkens or
// lightens each floor column.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace garagegen {

// The allocator of a field's values: a new value is left unset rather than zeroed, since
// generate_floor_shade writes every one on its threads, and zeroing the megabyte first would
// touch all its fresh pages on the caller's thread (0.7 ms on this machine).
template <typename T>
struct UnsetValues : std::allocator<T> {
  UnsetValues() = default;
  template <typename U>
  UnsetValues(const UnsetValues<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

struct FloorShadeField {
  // The value of (x, y) at x * 512 + y; unset until generate_floor_shade (or the caller)
  // writes it.
  std::vector<float, UnsetValues<float>> values = std::vector<float, UnsetValues<float>>(512 * 512);
};

// Fills all 512 x 512 values of field (see floor_shade.cpp for the arithmetic).
void generate_floor_shade(FloorShadeField& field, int32_t x_period, int32_t y_period, float lo, float hi, float k,
                          float x_offset, float y_offset, float z);

}  // namespace garagegen
