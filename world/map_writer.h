// The VXL map writer.
//
// The map file: no header, the 512 x 512 columns one after another, y outer and x inner.
// In the file z counts down: 0 is the top of the world, 63 the bottom. A column is a
// chain of spans; a span is four bytes, then 32-bit colours (blue, green, red, top byte):
//   N  length of the span in 4-byte words, header included; 0 for the column's last span
//   S  first z of the top run (64 when no solid voxel is left)
//   E  last z of the top run (S - 1 when it is empty)
//   A  z where the span's scan began: 0 for the first span, else where the previous ended
// The colours of the top run S..E follow. A span that is not the last then carries the
// colours of its bottom run, N - 1 - (E - S + 1) voxels ending just above the next
// span's A. Voxels from A to S - 1 are air; voxels between E and the bottom run are solid
// and hidden; below the last span's E every voxel is solid. Only voxels that show (solid
// with a face neighbour of air inside the world) carry a colour, with one exception: a
// column whose top voxel is solid and hidden stores it as a one-voxel top run S = E = 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/voxel_world.h"

namespace garagegen {

// The largest map file that every server takes: one widely used server re-saves maps
// through a buffer of this size.
inline constexpr int64_t kMapSizeLimit = 10 * 1024 * 1024;

// The bytes of the VXL map of world (file z = 63 - the world's z). Returns nothing when
// the memory for the bytes cannot be had.
std::vector<uint8_t> encode_map(const VoxelWorld& world);

// encode_map, then write_file_atomically to path. On success sets *written_bytes (when
// given) to the size of the file written. On failure returns false with the system's
// reason in *reason, or with *no_memory set (when given) when the map could not be
// encoded for want of memory; the caller reports it.
bool write_map(const VoxelWorld& world, const std::string& path, std::string* reason, int64_t* written_bytes = nullptr,
               bool* no_memory = nullptr);

}  // namespace garagegen
