// The floor shade field: one float per column, from gradient noise, that darkens or
// lightens each floor column.
#pragma once

#include <cstdint>
#include <vector>

namespace garagegen {

struct FloorShadeField {
  std::vector<float> values = std::vector<float>(512 * 512);  // value of (x, y) at x * 512 + y
};

// Fills all 512 x 512 values of field (see floor_shade.cpp for the arithmetic).
void generate_floor_shade(FloorShadeField& field, int32_t x_period, int32_t y_period, float lo, float hi, float k,
                          float x_offset, float y_offset, float z);

}  // namespace garagegen
