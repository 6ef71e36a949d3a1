#include "tools/map_analysis/column_masks.h"

#include <new>

#include "world/column_bits.h"

namespace garagegen {

ColumnMasks make_column_masks(const VoxelWorld& world) {
  ColumnMasks masks;
  masks.bits.reset(new (std::nothrow) uint64_t[kColumnCount]);
  if (!masks.bits) return masks;
  const uint8_t* solid = world.solid.get();
  // column_mask_index matches the world's own column order, so column c starts at c * 64.
  for (int c = 0; c < kColumnCount; ++c) masks.bits[c] = pack_solid_flags(solid + static_cast<int64_t>(c) * kWorldZ);
  return masks;
}

uint64_t surface_bits(const ColumnMasks& masks, int x, int y) {
  const uint64_t* bits = masks.bits.get();
  const int c = column_mask_index(x, y);
  return surface_of(bits[c], x > 0 ? bits[c - kWorldY] : kOutsideColumn,
                    x + 1 < kWorldX ? bits[c + kWorldY] : kOutsideColumn, y > 0 ? bits[c - 1] : kOutsideColumn,
                    y + 1 < kWorldY ? bits[c + 1] : kOutsideColumn);
}

uint64_t standing_bits(uint64_t column) {
  return (column << 1) & ~column & ~(column >> 1) & ~(column >> 2);
}

}  // namespace garagegen
