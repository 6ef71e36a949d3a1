// Helpers shared by the tests of the walk analysis: hand-made worlds given directly as
// column masks, and boxes as six numbers that compare at once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/solid_parts.h"

namespace garagegen {

// A hand-made world as column masks, all air until filled.
struct MaskWorld {
  std::vector<uint64_t> solid = std::vector<uint64_t>(kColumnCount);
};

// Makes the box x0..x1 by y0..y1 by z0..z1 (inclusive) solid.
inline void fill(MaskWorld& world, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) world.solid[column_mask_index(x, y)] |= uint64_t{1} << z;
}

// Makes the box air again.
inline void clear(MaskWorld& world, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) world.solid[column_mask_index(x, y)] &= ~(uint64_t{1} << z);
}

// x0, y0, z0, x1, y1, z1.
inline std::array<int, 6> box_corners(const VoxelBox& box) {
  return {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
}

}  // namespace garagegen
