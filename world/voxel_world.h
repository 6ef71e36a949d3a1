// The voxel world: 512 x 512 columns of 64 voxels, each with a solid flag and a colour.
// While the world is drawn z = 0 is the ground and z grows upward; the map writer turns
// every column over in place just before writing (z = 0 at the top).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace garagegen {

using VoxelColor = uint32_t;  // 0xAARRGGBB; every drawn voxel carries 0x80 in the top byte

inline constexpr int kWorldX = 512;
inline constexpr int kWorldY = 512;
inline constexpr int kWorldZ = 64;
inline constexpr int kColumnCount = kWorldX * kWorldY;        // 262,144
inline constexpr int kVoxelCount = kColumnCount * kWorldZ;    // 16,777,216

// Index of voxel (x, y, z): z runs fastest, then y, then x, so a column is contiguous.
constexpr int voxel_index(int x, int y, int z) { return z + y * 64 + x * 32768; }

// Returns a block that make_voxel_world mapped to the system.
void release_world_block(void* block, size_t bytes);

template <typename T>
struct WorldBlockDeleter {
  void operator()(T* block) const { release_world_block(block, sizeof(T) * kVoxelCount); }
};

// The 80 MiB world. Allocate it once with make_voxel_world and pass it by reference;
// it is never copied.
struct VoxelWorld {
  std::unique_ptr<uint8_t[], WorldBlockDeleter<uint8_t>> solid;        // kVoxelCount flags: 0 = air, 1 = solid
  std::unique_ptr<VoxelColor[], WorldBlockDeleter<VoxelColor>> color;  // kVoxelCount colours, same index
};

// An empty world: every voxel air with colour 0. Returns a world with null arrays when
// the memory cannot be had.
VoxelWorld make_voxel_world();

// Sets voxels z0..z1 (inclusive) of column (x, y) to colour; solid = (colour != 0), so
// colour 0 empties them. z1 < z0 changes nothing.
// REQUIRES: 0 <= x, y < 512 and 0 <= z0, z1 < 64 when z0 <= z1.
void fill_column(VoxelWorld& world, int x, int y, int z0, int z1, VoxelColor colour);

// fill_column over every (x, y) of the box. The x and y ranges may be given either way
// round; the z range is passed on unchanged (z1 < z0 draws nothing).
void fill_box(VoxelWorld& world, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor colour);

// 1 when voxel (x, y, z) is solid and one of its six face neighbours inside the world
// is air; neighbours outside the world never count as air. 0 otherwise.
int is_surface_voxel(const VoxelWorld& world, int x, int y, int z);

}  // namespace garagegen
