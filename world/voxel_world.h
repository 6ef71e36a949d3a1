// The voxel world: 512 x 512 columns of 64 voxels, each with a solid flag and a colour.
// z = 0 is the ground and z grows upward (the map writer turns columns over as it writes
// them; the world itself is never turned over).
//
// Everything that draws, reads or writes the map goes through the operations below; how the
// voxels are stored is voxel_world.cpp's business alone. (It keeps the solid flags as one
// 64-bit word per column, 2 MiB, and the colours as small numbers into the map's list of
// colours, one byte a voxel while the map has at most 255 colours: 18 MiB for the world
// where a plain array of flags and colours takes 80 MiB.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace garagegen {

using VoxelColor = uint32_t;  // 0xAARRGGBB; every drawn voxel carries 0x80 in the top byte

inline constexpr int kWorldX = 512;
inline constexpr int kWorldY = 512;
inline constexpr int kWorldZ = 64;
inline constexpr int kColumnCount = kWorldX * kWorldY;        // 262,144
inline constexpr int kVoxelCount = kColumnCount * kWorldZ;    // 16,777,216

// Index of column (x, y) among the column words: x outer, so the column at (x, y + 1) is
// the next word and the one at (x + 1, y) is 512 words on.
constexpr int column_index(int x, int y) { return y + x * kWorldY; }

// Index of voxel (x, y, z) when every voxel is numbered: z runs fastest, then y, then x.
constexpr int voxel_index(int x, int y, int z) { return z + y * 64 + x * 32768; }

// A block that make_voxel_world mapped from the system, returned to it on release.
struct WorldBlockDeleter {
  size_t bytes = 0;
  void operator()(void* block) const;
};
using WorldBlock = std::unique_ptr<uint8_t[], WorldBlockDeleter>;

// The world's storage; only voxel_world.cpp looks inside. Allocate it once with
// make_voxel_world and pass it by reference; it is never copied.
struct VoxelWorld {
  WorldBlock columns;  // kColumnCount words: bit z of column_index(x, y) = voxel z solid
  WorldBlock cells;    // one colour number (1, 2 bytes) or colour (4 bytes) per voxel
  WorldBlock palette;  // the colours that the numbers stand for, and their lookup table
  int cell_bytes = 1;
};

// An empty world: every voxel air with colour 0. Returns a world with null blocks when the
// memory cannot be had.
VoxelWorld make_voxel_world();

// Readies a fresh world for a caller that is about to draw or read all of it, before anything
// touches it: the world takes small pages instead of the huge ones it asks for, and their
// memory is taken now, on two threads: the solid flags, and the colours too when colours is
// true (a tool that reads only the solid flags leaves them out). Only a matter of speed: a
// world works the same either way (see voxel_world.cpp for why small pages).
void touch_world_ahead(VoxelWorld& world, bool colours);

// Whether make_voxel_world had the memory for world.
inline bool world_allocated(const VoxelWorld& world) { return world.columns != nullptr; }

// Sets voxels z0..z1 (inclusive) of column (x, y) to colour; solid = (colour != 0), so
// colour 0 empties them. z1 < z0 changes nothing.
// REQUIRES: 0 <= x, y < 512 and 0 <= z0, z1 < 64 when z0 <= z1.
void fill_column(VoxelWorld& world, int x, int y, int z0, int z1, VoxelColor colour);

// Sets every voxel z of column (x, y) whose bit is set in which to colours[z], solid when
// colours[z] != 0 and empty otherwise, as fill_column(world, x, y, z, z, colours[z]) for
// each z in turn would; the other voxels stay as they are. colours[z] is read only for
// those bits. For a vehicle's column, a few voxels of many colours in one call.
// REQUIRES: 0 <= x, y < 512.
void fill_voxels(VoxelWorld& world, int x, int y, uint64_t which, const VoxelColor colours[kWorldZ]);

// Gives each colour of colours that has no number yet the next one, in the order given
// (widening the cells when the numbers run out). Drawing a numbered colour only reads the
// list of colours, so after this a few threads may call fill_column with these colours at
// once, as long as no two of them draw the same column and nothing else changes the world
// meanwhile. Colour 0 needs no number and is passed over.
void number_colours(VoxelWorld& world, std::span<const VoxelColor> colours);

// fill_column over every (x, y) of the box. The x and y ranges may be given either way
// round; the z range is passed on unchanged (z1 < z0 draws nothing). The columns do not
// depend on each other, so the order they are drawn in does not show.
void fill_box(VoxelWorld& world, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor colour);

// Sets the colour of voxel (x, y, z) and leaves its solid flag alone: a colour on air never
// shows (the debug start regions paint whole columns this way).
// REQUIRES: 0 <= x, y < 512, 0 <= z < 64.
void paint_voxel(VoxelWorld& world, int x, int y, int z, VoxelColor colour);

// Sets column (x, y) whole: voxel z is solid when bit z of solid is set, and takes colour
// colours[z] when bit z of coloured is set, else colour 0 (a solid voxel may have colour 0:
// a map stores no colour for hidden voxels). colours[z] is read only for those bits.
// REQUIRES: 0 <= x, y < 512.
void set_column(VoxelWorld& world, int x, int y, uint64_t solid, uint64_t coloured, const VoxelColor colours[kWorldZ]);

// Sets the solid flags of column (x, y) to the bits of solid and leaves its colours alone.
// REQUIRES: 0 <= x, y < 512.
void set_solid_column(VoxelWorld& world, int x, int y, uint64_t solid);

// 1 when voxel (x, y, z) is solid and one of its six face neighbours inside the world
// is air; neighbours outside the world never count as air. 0 otherwise.
int is_surface_voxel(const VoxelWorld& world, int x, int y, int z);

// The solid flags of every column, indexed by column_index: bit z set = voxel z solid.
inline std::span<const uint64_t> solid_columns(const VoxelWorld& world) {
  return {reinterpret_cast<const uint64_t*>(world.columns.get()), static_cast<size_t>(kColumnCount)};
}

// The solid flags of column (x, y) as one word.
// REQUIRES: 0 <= x, y < 512.
inline uint64_t solid_column(const VoxelWorld& world, int x, int y) { return solid_columns(world)[column_index(x, y)]; }

// How many voxels of the world are solid.
inline int64_t count_solid(const VoxelWorld& world) {
  int64_t count = 0;
  for (uint64_t column : solid_columns(world)) count += __builtin_popcountll(column);
  return count;
}

// Whether voxel (x, y, z) is solid.
// REQUIRES: 0 <= x, y < 512, 0 <= z < 64.
inline bool is_solid(const VoxelWorld& world, int x, int y, int z) { return (solid_column(world, x, y) >> z) & 1; }

// The colour of voxel (x, y, z) (0 when nothing gave it one).
// REQUIRES: 0 <= x, y < 512, 0 <= z < 64.
VoxelColor voxel_color(const VoxelWorld& world, int x, int y, int z);

// Asks the processor to fetch the colours of column (x, y) into the cache, for a caller that
// visits columns in another order than rows (the oblique picture, diagonal by diagonal).
// REQUIRES: 0 <= x, y < 512.
void prefetch_column_colors(const VoxelWorld& world, int x, int y);

// Sets colours[z] to the colour of voxel z of column (x, y) for every bit z set in which;
// leaves the other entries alone.
// REQUIRES: 0 <= x, y < 512.
void column_colors(const VoxelWorld& world, int x, int y, uint64_t which, VoxelColor colours[kWorldZ]);

}  // namespace garagegen
