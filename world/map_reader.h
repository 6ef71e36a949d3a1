// The VXL map reader: reads any map of the format described in world/map_writer.h, strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/file_access.h"
#include "world/voxel_world.h"

namespace garagegen {

// Decodes a VXL map into world, in drawing order (z = 0 at the ground): solid flags and
// the colours that the file stores (every other voxel's colour 0). world must be an
// allocated world; on success every voxel of it is overwritten. With colours false only
// the solid flags are set and the world's colours are left as they were, for a tool that
// needs none (a fresh world's are all 0). On a malformed map returns false, the world
// holding a partial decode, and sets *reason to a message naming the column (x, y), the
// span and the rule broken.
bool read_map(std::span<const uint8_t> bytes, VoxelWorld& world, std::string* reason, bool colours = true);

// The longest map there can be: every column at its longest, 65 span headers and 64
// colours of 4 bytes (516 bytes), 135,266,304 bytes in all. No map input is read further.
inline constexpr int64_t kMaxMapFileBytes = int64_t{kColumnCount} * 516;

// The reason given for an input larger than kMaxMapFileBytes.
inline constexpr const char* kMapTooLarge = "larger than any map can be: more than 135,266,304 bytes";

// The bytes of the map input at path (a file, a named pipe, a device...), read by
// read_input_file within kMaxMapFileBytes. On failure returns nothing with problem->failure
// kNoMemory, or kCannotRead and the reason (a larger input's reason is kMapTooLarge). On
// success sets *identity (when given) to the file read.
std::optional<std::vector<uint8_t>> read_map_input(const std::string& path, ReadProblem* problem,
                                                   FileIdentity* identity = nullptr);

// read_map_input, then read_map into world. A malformed map is kCannotRead with read_map's
// reason.
bool read_map_file(const std::string& path, VoxelWorld& world, ReadProblem* problem,
                   FileIdentity* identity = nullptr);

}  // namespace garagegen
