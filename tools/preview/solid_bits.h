// Each column's solid flags packed into one 64-bit word, for the renderers' scans.
#pragma once

#include <cstdint>
#include <vector>

#include "world/voxel_world.h"

namespace garagegen {

// Bit z of word x * 512 + y is the solid flag of voxel (x, y, z), in drawing order.
// Returns an empty vector when the memory cannot be had.
std::vector<uint64_t> solid_bits(const VoxelWorld& world);

// Index of column (x, y) in the words of solid_bits.
constexpr int solid_bits_index(int x, int y) { return x * kWorldY + y; }

}  // namespace garagegen
