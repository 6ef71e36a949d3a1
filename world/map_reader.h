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

// The size of the pieces read_map_in_pieces reads. Large enough for the longest column
// there can be, so that a column that a piece ends inside is always whole once the piece
// is filled again: each span's S is more than the one before and at most 64, so a column
// has at most 65 spans, each at most 255 words.
inline constexpr size_t kMapPieceBytes = size_t{256} << 10;
static_assert(kMapPieceBytes >= 65 * 255 * 4);

// What a whole map's file tells besides its voxels.
struct MapFileFacts {
  int64_t file_bytes = 0;
  int max_spans = 0;  // the most spans a column has
  int max_spans_x = 0, max_spans_y = 0;  // the first column (file order, y outer) that has them
};

// What read_map_in_pieces found.
struct MapReading {
  ReadProblem problem;    // why the input could not be read, as read_map_input words it; kNone when it was
  FileIdentity identity;  // the file read, when it was
  bool decoded = false;   // the input is a whole map, now in the world
  std::string reason;     // read but not decoded: read_map's reason (empty when the world was not allocated)
  MapFileFacts facts;     // file_bytes when the input was read, the rest when it was decoded
};

// The map input at path read in pieces of kMapPieceBytes and decoded into world as they
// come (read_map's rules, reasons and colours), so that the file's bytes are never held
// all at once; the outcome is read_map_input's, then read_map's. The input is read to its
// end even past a malformed column, so that the input's own problems (too large, a read
// error) win over the map's, as when it is read whole first. With a world that is not
// allocated the input is only read.
MapReading read_map_in_pieces(const std::string& path, VoxelWorld& world, bool colours = true);

// read_map_input, then read_map into world (read in pieces: read_map_in_pieces). A
// malformed map is kCannotRead with read_map's reason.
bool read_map_file(const std::string& path, VoxelWorld& world, ReadProblem* problem,
                   FileIdentity* identity = nullptr);

}  // namespace garagegen
