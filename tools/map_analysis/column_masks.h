// The solid flags of a world packed as one 64-bit word per column (bit z = voxel z, in
// drawing order), so that the analyses and the pictures work on whole columns at a time:
// 2 MiB instead of the world's 16 MiB of flags, and runs, neighbours and surfaces become
// bit operations.
#pragma once

#include <cstdint>
#include <memory>

#include "world/voxel_world.h"

namespace garagegen {

// Column (x, y) is word column_mask_index(x, y): x outer like the world, so the column
// at (x, y + 1) is the next word and the one at (x + 1, y) is 512 words on.
constexpr int column_mask_index(int x, int y) { return y + x * kWorldY; }

struct ColumnMasks {
  std::unique_ptr<uint64_t[]> bits;  // kColumnCount words; bit z set = voxel z solid
};

// Packs the solid flags of world. Returns null bits when the memory cannot be had.
// REQUIRES: an allocated world.
ColumnMasks make_column_masks(const VoxelWorld& world);

// The surface voxels of column (x, y) as bits: solid voxels with at least one face
// neighbour inside the world that is air (the same rule as is_surface_voxel).
uint64_t surface_bits(const ColumnMasks& masks, int x, int y);

// The standing places of column (x, y) as bits: bit z set when voxel z - 1 is solid and
// voxels z, z + 1 and z + 2 are air (cells above the top of the world count as air).
// Bit 0 is never set: nothing lies below the ground.
uint64_t standing_bits(uint64_t column);

}  // namespace garagegen
