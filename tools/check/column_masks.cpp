#include "tools/check/column_masks.h"

#include <new>

namespace garagegen {

ColumnMasks make_column_masks(const VoxelWorld& world) {
  ColumnMasks masks;
  masks.bits.reset(new (std::nothrow) uint64_t[kColumnCount]);
  if (!masks.bits) return masks;
  const uint8_t* solid = world.solid.get();
  for (int c = 0; c < kColumnCount; ++c) {
    // column_mask_index matches the world's own column order, so column c starts at c * 64.
    const uint8_t* column = solid + static_cast<int64_t>(c) * kWorldZ;
    uint64_t bits = 0;
    for (int z = 0; z < kWorldZ; ++z) bits |= static_cast<uint64_t>(column[z] != 0) << z;
    masks.bits[c] = bits;
  }
  return masks;
}

uint64_t surface_bits(const ColumnMasks& masks, int x, int y) {
  const uint64_t* bits = masks.bits.get();
  int c = column_mask_index(x, y);
  uint64_t column = bits[c];
  // A neighbour outside the world never counts as air: treat it as solid everywhere.
  uint64_t enclosed = ~uint64_t{0};
  if (x > 0) enclosed &= bits[c - kWorldY];
  if (x + 1 < kWorldX) enclosed &= bits[c + kWorldY];
  if (y > 0) enclosed &= bits[c - 1];
  if (y + 1 < kWorldY) enclosed &= bits[c + 1];
  enclosed &= (column >> 1) | (uint64_t{1} << 63);  // the voxel above; none above z = 63
  enclosed &= (column << 1) | 1;                    // the voxel below; none below z = 0
  return column & ~enclosed;
}

uint64_t standing_bits(uint64_t column) {
  return (column << 1) & ~column & ~(column >> 1) & ~(column >> 2);
}

}  // namespace garagegen
