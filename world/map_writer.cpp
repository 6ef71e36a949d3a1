#include "world/map_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "support/allocation.h"
#include "support/byte_coding.h"
#include "support/file_output.h"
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

// Writes the spans of one column at out and returns the end. surface is a subset of solid;
// colour[z] is the colour of file z for every stored voxel.
uint8_t* encode_column(uint8_t* out, uint64_t solid, uint64_t surface, const VoxelColor* color) {
  const uint64_t hidden = solid & ~surface;
  int s = 0;
  for (;;) {
    int l = first_set_from(solid, s);
    int d = first_set_from(~surface, l);
    if (d == 0) {
      // The top voxel is solid and hidden: the header cannot say E = -1, so that voxel is
      // stored as a one-voxel top run and the scan goes on below it.
      d = 1;
    }
    int m = first_set_from(~hidden, d);
    int e = first_set_from(~surface, m);
    int f = e == 64 ? m : e;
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

// The most one column can take: at most 65 spans of 4 header bytes and 64 colours.
constexpr size_t kMaxColumnBytes = 65 * 4 + 64 * 4 + 4;

// The surface voxels of column (x, y), drawing order.
inline uint64_t surface_at(std::span<const uint64_t> columns, int x, int y) {
  const int c = column_index(x, y);
  return surface_of(columns[c], x > 0 ? columns[c - kWorldY] : kOutsideColumn,
                    x + 1 < kWorldX ? columns[c + kWorldY] : kOutsideColumn, y > 0 ? columns[c - 1] : kOutsideColumn,
                    y + 1 < kWorldY ? columns[c + 1] : kOutsideColumn);
}

}  // namespace

std::vector<uint8_t> encode_map(const VoxelWorld& world) {
  const std::span<const uint64_t> columns = solid_columns(world);
  // Room for every colour and a few spans a column; a map with more spans grows it.
  size_t colours = 0;
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y) colours += static_cast<size_t>(__builtin_popcountll(surface_at(columns, x, y)));
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, 4 * colours + 16 * size_t{kColumnCount} + kMaxColumnBytes)) return {};
  size_t used = 0;
  VoxelColor drawn[kWorldZ];
  VoxelColor file[kWorldZ];
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      if (bytes.size() - used < kMaxColumnBytes && !resize_without_throwing(bytes, bytes.size() * 2)) return {};
      const uint64_t solid = reverse_bits(columns[column_index(x, y)]);
      const uint64_t surface = reverse_bits(surface_at(columns, x, y));
      const uint64_t stored = stored_voxels(solid, surface);
      column_colors(world, x, y, reverse_bits(stored), drawn);
      for (uint64_t rest = stored; rest != 0; rest &= rest - 1) {
        const int z = __builtin_ctzll(rest);
        file[z] = drawn[63 - z];
      }
      uint8_t* end = encode_column(bytes.data() + used, solid, surface, file);
      used = static_cast<size_t>(end - bytes.data());
    }
  }
  bytes.resize(used);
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
