#include "world/map_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "support/allocation.h"
#include "support/byte_coding.h"
#include "support/file_output.h"
#include "support/parallel_ranges.h"
#include "world/column_bits.h"

// The writer works from two 64-bit masks per column (bit z = voxel z in file order): the
// solid voxels and the voxels that show, both made from the world's column words.

namespace garagegen {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

// The word with its bits in the opposite order: bit z goes to bit 63 - z, which turns a
// column word from drawing order to file order.
inline uint64_t reverse_bits(uint64_t word) {
  word = __builtin_bswap64(word);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
  word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
  return ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
}

// First z >= from whose bit is set in mask; 64 when there is none.
inline int first_set_from(uint64_t mask, int from) {
  if (from >= 64) return 64;
  uint64_t rest = mask & (kAll << from);
  return rest ? __builtin_ctzll(rest) : 64;
}

// The voxels of a column (file order) whose colours go into the file: those that show,
// and the top voxel when it is solid and hidden (stored as a one-voxel top run below).
inline uint64_t stored_voxels(uint64_t solid, uint64_t surface) { return surface | (solid & ~surface & 1); }

// One span of a column scanned from s on (file order): the top run l .. d - 1, the hidden
// voxels d .. m - 1 and the bottom run m .. f - 1; the next span starts at f, and f = 64
// ends the column.
struct SpanRuns {
  int l, d, m, f;
};

inline SpanRuns span_from(uint64_t solid, uint64_t surface, int s) {
  const uint64_t hidden = solid & ~surface;
  SpanRuns runs;
  runs.l = first_set_from(solid, s);
  runs.d = first_set_from(~surface, runs.l);
  if (runs.d == 0) {
    // The top voxel is solid and hidden: the header cannot say E = -1, so that voxel is
    // stored as a one-voxel top run and the scan goes on below it.
    runs.d = 1;
  }
  runs.m = first_set_from(~hidden, runs.d);
  const int e = first_set_from(~surface, runs.m);
  runs.f = e == 64 ? runs.m : e;
  return runs;
}

// Writes the spans of one column at out and returns the end. surface is a subset of solid;
// colour[z] is the colour of file z for every stored voxel.
uint8_t* encode_column(uint8_t* out, uint64_t solid, uint64_t surface, const VoxelColor* color) {
  for (int s = 0;;) {
    const auto [l, d, m, f] = span_from(solid, surface, s);
    out[0] = static_cast<uint8_t>(f == 64 ? 0 : (d - l) + (f - m) + 1);
    out[1] = static_cast<uint8_t>(l);
    out[2] = static_cast<uint8_t>(d - 1);
    out[3] = static_cast<uint8_t>(s);
    out += 4;
    for (int z = l; z < d; ++z, out += 4) encode_fixed32(out, color[z]);
    for (int z = m; z < f; ++z, out += 4) encode_fixed32(out, color[z]);
    if (f == 64) return out;
    s = f;
  }
}

// The bytes encode_column writes for the column.
size_t column_bytes(uint64_t solid, uint64_t surface) {
  size_t bytes = 0;
  for (int s = 0;;) {
    const SpanRuns runs = span_from(solid, surface, s);
    bytes += 4 * static_cast<size_t>(1 + (runs.d - runs.l) + (runs.f - runs.m));
    if (runs.f == 64) return bytes;
    s = runs.f;
  }
}

// The surface voxels of column (x, y), drawing order.
inline uint64_t surface_at(std::span<const uint64_t> columns, int x, int y) {
  const int c = column_index(x, y);
  return surface_of(columns[c], x > 0 ? columns[c - kWorldY] : kOutsideColumn,
                    x + 1 < kWorldX ? columns[c + kWorldY] : kOutsideColumn, y > 0 ? columns[c - 1] : kOutsideColumn,
                    y + 1 < kWorldY ? columns[c + 1] : kOutsideColumn);
}

// The bytes column (x, y) takes in the file (with counting false: writes them at out).
template <bool kCounting>
size_t encode_column_at(const VoxelWorld& world, std::span<const uint64_t> columns, int x, int y, uint8_t* out) {
  const uint64_t solid = reverse_bits(columns[column_index(x, y)]);
  const uint64_t surface = reverse_bits(surface_at(columns, x, y));
  if constexpr (kCounting) {
    return column_bytes(solid, surface);
  } else {
    const uint64_t stored = stored_voxels(solid, surface);
    VoxelColor drawn[kWorldZ];
    VoxelColor file[kWorldZ];
    column_colors(world, x, y, reverse_bits(stored), drawn);
    for (uint64_t rest = stored; rest != 0; rest &= rest - 1) {
      const int z = __builtin_ctzll(rest);
      file[z] = drawn[63 - z];
    }
    return static_cast<size_t>(encode_column(out, solid, surface, file) - out);
  }
}

// The rows of the map are encoded on a few threads at once (run_in_ranges): every column's
// bytes depend on the world alone. A first round counts each row's bytes, a second writes
// each row at its place in one block, so the map is made in the memory it ends up in.
struct EncodeRows {
  const VoxelWorld* world;
  size_t row_bytes[kWorldY];
  size_t row_start[kWorldY];
  uint8_t* bytes;  // null while counting
};

void encode_rows(void* context, int first_row, int end_row) {
  EncodeRows& rows = *static_cast<EncodeRows*>(context);
  const std::span<const uint64_t> columns = solid_columns(*rows.world);
  for (int y = first_row; y < end_row; ++y) {
    if (rows.bytes == nullptr) {
      size_t total = 0;
      for (int x = 0; x < kWorldX; ++x) total += encode_column_at<true>(*rows.world, columns, x, y, nullptr);
      rows.row_bytes[y] = total;
    } else {
      uint8_t* out = rows.bytes + rows.row_start[y];
      for (int x = 0; x < kWorldX; ++x) out += encode_column_at<false>(*rows.world, columns, x, y, out);
    }
  }
}

}  // namespace

std::vector<uint8_t> encode_map(const VoxelWorld& world) {
  EncodeRows rows{&world, {}, {}, nullptr};
  run_in_ranges(kWorldY, encode_rows, &rows);
  size_t total = 0;
  for (int y = 0; y < kWorldY; ++y) {
    rows.row_start[y] = total;
    total += rows.row_bytes[y];
  }
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, total)) return {};
  rows.bytes = bytes.data();
  run_in_ranges(kWorldY, encode_rows, &rows);
  return bytes;
}

bool write_map(const VoxelWorld& world, const std::string& path, std::string* reason, int64_t* written_bytes,
               bool* no_memory) {
  std::vector<uint8_t> bytes = encode_map(world);
  if (bytes.empty()) {
    if (no_memory) *no_memory = true;
    if (reason) *reason = "not enough memory for the map";
    return false;
  }
  if (!write_file_atomically(path, bytes, reason)) return false;
  if (written_bytes) *written_bytes = static_cast<int64_t>(bytes.size());
  return true;
}

}  // namespace garagegen
