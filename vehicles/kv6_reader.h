// The KV6 model reader. Trusts nothing in the file.
//
// KV6 file layout (all numbers little-endian; N is the voxel count):
//   0   4          magic "Kvxl"
//   4   4 x 3      x, y, z size, signed 32-bit
//   16  4 x 3      x, y, z pivot, 32-bit float
//   28  4          voxel count N, signed 32-bit
//   32  8 x N      voxel records, grouped by column (x outer, y inner), each column from
//                  the top of the model down: blue, green, red, a fourth colour byte,
//                  16-bit z counted from the top, visible-face bits (1 = -x, 2 = +x,
//                  4 = -y, 8 = +y, 16 = air above, 32 = air below), normal index
//   then 4 x xsize          records per x slice, 32-bit (not needed to read the model)
//   then 2 x xsize x ysize  records per column, unsigned 16-bit, column (x, y) at x * ysize + y
//   then anything (an optional palette block "SPal" + 768 bytes, say): ignored.
// The reader takes the low byte of z as a voxel's top; a column's last voxel also covers
// as many cells below it as the high byte of its z gives (0 in every file whose z stays
// below 256). Each voxel fills its column from its own cell down to the cell above the
// next voxel, so a file listing only a surface gives a solid body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vehicles/vehicle_model.h"

namespace garagegen {

// The first four bytes of every KV6 file, "Kvxl", read as a little-endian 32-bit number.
inline constexpr uint32_t kKv6Magic = 0x6C78764B;

// The largest grid the reader builds: no side longer than kMaxModelSide cells, and no more
// than kMaxModelCells cells in all (256 MiB of colours). A file asking for more gives no
// model; scale_model gives none when its result would pass these limits.
inline constexpr int32_t kMaxModelSide = 1024;
inline constexpr int64_t kMaxModelCells = int64_t{1} << 26;

// The cells that the vehicle library may keep in all its models, after scaling (2^28
// cells, 1 GiB). Memory is granted first and fails later on Linux, so the caller checks a
// file's scaled header sizes (read_kv6_sizes, scaled_size) against what is left of this
// budget before parsing it, and treats a file that would pass it as unreadable.
inline constexpr uint64_t kLibraryCellBudget = uint64_t{1} << 28;

// The largest KV6 file read: the header, one record per cell of the largest grid
// (kMaxModelCells), the x-slice and column tables of the largest sides, and 1,024 bytes
// for a trailing palette: 32 + 8 * 2^26 + 4 * 1024 + 2 * 1024^2 + 1024 = 538,973,216
// bytes. A larger file is refused unread.
inline constexpr int64_t kMaxKv6FileBytes = 32 + 8 * kMaxModelCells + 4 * kMaxModelSide +
                                            2 * int64_t{kMaxModelSide} * kMaxModelSide + 1024;

struct Kv6Sizes {
  int32_t xsize, ysize, zsize;
};

// The grid sizes from a KV6 header, when the bytes begin with a well-formed header whose
// sizes are positive and within the reader's limits; nothing otherwise. Lets a caller
// check a memory budget before any grid is allocated.
std::optional<Kv6Sizes> read_kv6_sizes(std::span<const uint8_t> bytes);

// The model that the bytes of a KV6 file hold, each column filled from its topmost
// listed voxel down to its lowest; nothing for a file that is not a sound model (one
// that lists more voxels than its grid has cells included), or when the grid's memory
// cannot be had (*no_memory then set, when given).
std::optional<VehicleModel> parse_kv6_model(std::span<const uint8_t> bytes, bool* no_memory = nullptr);

// read_whole_file within kMaxKv6FileBytes, then parse_kv6_model.
std::optional<VehicleModel> load_kv6_model(const std::string& path);

}  // namespace garagegen
