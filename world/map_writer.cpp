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
// solid voxels and the voxels that show.

namespace garagegen {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

// Reverses one column in place in both arrays and returns its solid mask (file order).
// The flags go eight at a time: word k of the turned column is word 7 - k byte-swapped.
inline uint64_t turn_over_column(uint8_t* solid, VoxelColor* color) {
  uint64_t words[8];
  for (int k = 0; k < 8; ++k) words[k] = __builtin_bswap64(decode_fixed64(solid + 8 * (7 - k)));
  uint64_t mask = 0;
  for (int k = 0; k < 8; ++k) {
    encode_fixed64(solid + 8 * k, words[k]);
    mask |= pack_flag_bytes(words[k]) << (8 * k);
  }
  std::reverse(color, color + kWorldZ);
  return mask;
}

// First z >= from whose bit is set in mask; 64 when there is none.
inline int first_set_from(uint64_t mask, int from) {
  if (from >= 64) return 64;
  uint64_t rest = mask & (kAll << from);
  return rest ? __builtin_ctzll(rest) : 64;
}

// Writes the spans of one column at out and returns the end. surface is a subset of solid.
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

// How many columns ahead the encoder fetches colours.
constexpr int kPrefetchAhead = 8;

// The most one column can take: at most 65 spans of 4 header bytes and 64 colours.
constexpr size_t kMaxColumnBytes = 65 * 4 + 64 * 4 + 4;

}  // namespace

std::vector<uint8_t> encode_map(VoxelWorld& world) {
  // Solid masks of every column, indexed like the columns of the world (x * 512 + y).
  std::unique_ptr<uint64_t[]> masks(new (std::nothrow) uint64_t[kColumnCount]);
  std::unique_ptr<uint64_t[]> surfaces(new (std::nothrow) uint64_t[kColumnCount]);
  if (!masks || !surfaces) return {};
  uint8_t* solid = world.solid.get();
  VoxelColor* color = world.color.get();
  for (int c = 0; c < kColumnCount; ++c) masks[c] = turn_over_column(solid + c * 64, color + c * 64);

  // Surface masks: a voxel shows when it is solid and one face neighbour is air.
  size_t colours = 0;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      int c = x * kWorldY + y;
      surfaces[c] = surface_of(masks[c], x > 0 ? masks[c - kWorldY] : kOutsideColumn,
                               x + 1 < kWorldX ? masks[c + kWorldY] : kOutsideColumn,
                               y > 0 ? masks[c - 1] : kOutsideColumn, y + 1 < kWorldY ? masks[c + 1] : kOutsideColumn);
      colours += static_cast<size_t>(__builtin_popcountll(surfaces[c]));
    }
  }

  // Room for every colour and a few spans a column; a map with more spans grows it.
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, 4 * colours + 16 * size_t{kColumnCount} + kMaxColumnBytes)) return {};
  size_t used = 0;
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      int c = x * kWorldY + y;
      if (bytes.size() - used < kMaxColumnBytes && !resize_without_throwing(bytes, bytes.size() * 2)) return {};
      // Consecutive columns of a row lie 128 KiB apart in the colour array, a stride the
      // hardware does not follow: fetch the colours of a column a few steps ahead.
      if (x + kPrefetchAhead < kWorldX) {
        const VoxelColor* ahead = color + (c + kPrefetchAhead * kWorldY) * 64;
        for (int line = 0; line < 4; ++line) __builtin_prefetch(ahead + 16 * line);
      }
      uint8_t* end = encode_column(bytes.data() + used, masks[c], surfaces[c], color + c * 64);
      used = static_cast<size_t>(end - bytes.data());
    }
  }
  bytes.resize(used);
  return bytes;
}

bool write_map(VoxelWorld& world, const std::string& path, std::string* reason, int64_t* written_bytes,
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
