// The VXL map reader: reads any map of the format described in world/map_writer.h, strictly.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "world/voxel_world.h"

namespace garagegen {

// Decodes a VXL map into world, in drawing order (z = 0 at the ground): solid flags and
// the colours that the file stores (every other voxel's colour 0). world must be an
// allocated world; on success every voxel of it is overwritten. On a malformed map returns
// false, the world holding a partial decode, and sets *reason to a message naming the
// column (x, y), the span and the rule broken.
bool read_map(std::span<const uint8_t> bytes, VoxelWorld& world, std::string* reason);

// Reads the file at path and decodes it with read_map. *reason also covers a file that
// cannot be read.
bool read_map_file(const std::string& path, VoxelWorld& world, std::string* reason);

}  // namespace garagegen
