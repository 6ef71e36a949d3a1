// The VXL map writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/voxel_world.h"

namespace garagegen {

// Turns every column of world over in place (z = 0 at the top afterwards) and returns
// the bytes of the VXL map: 512 x 512 columns of spans, y outer, x inner.
std::vector<uint8_t> encode_map(VoxelWorld& world);

// encode_map, then write_file_atomically to path. On failure returns false with the
// system's reason in *reason; the caller reports it.
bool write_map(VoxelWorld& world, const std::string& path, std::string* reason);

}  // namespace garagegen
