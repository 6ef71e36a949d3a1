/*
 * Copies the world's solid columns into words of their own and answers questions about a whole
 * column with shifts and masks instead of loops over its voxels.
 */
#include "tools/map_analysis/column_masks.h"

#include <algorithm>
#include <new>
#include <span>

#include "world/column_bits.h"

namespace garagegen {

ColumnMasks make_column_masks(const VoxelWorld& world) {
  ColumnMasks masks;
  masks.bits.reset(new (std::nothrow) uint64_t[kColumnCount]);
  if (!masks.bits) return masks;
  // column_mask_index is the world's own column order.
  std::span<const uint64_t> columns = solid_columns(world);
  std::copy(columns.begin(), columns.end(), masks.bits.get());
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
  // For column 0b111 the left shift gives 0b1110, and removing the solid bits leaves bit 3. The
  // right shifts bring in zeros, so cells above the top count as air.
  return (column << 1) & ~column & ~(column >> 1) & ~(column >> 2);
}

}  // namespace garagegen
