#include "world/map_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "support/file_output.h"

// Span layout, per column (file order, z = 0 at the top): header bytes N, S, E, A, then the
// colours of the top run S..E and, in a span that is not the last, of the bottom run that
// ends just above the next span's A. N = 0 marks the last span. The writer works from two
// 64-bit masks per column (bit z = voxel z): the solid voxels and the surface voxels.

namespace garagegen {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

// Packs eight 0/1 bytes (the first at the lowest address) into bits 0..7. Each byte's bit
// lands on its own bit of the product's top byte and no two partial products meet, so
// there are no carries.
inline uint64_t pack_flags(const uint8_t* flags) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word |= uint64_t{flags[i]} << (8 * i);
  return (word * 0x0102040810204080ull) >> 56;
}

// Reverses one column in place in both arrays and returns its solid mask (file order).
inline uint64_t turn_over_column(uint8_t* solid, VoxelColor* color) {
  std::reverse(solid, solid + kWorldZ);
  std::reverse(color, color + kWorldZ);
  uint64_t mask = 0;
  for (int k = 0; k < 8; ++k) mask |= pack_flags(solid + 8 * k) << (8 * k);
  return mask;
}

// First z >= from whose bit is set in mask; 64 when there is none.
inline int first_set_from(uint64_t mask, int from) {
  if (from >= 64) return 64;
  uint64_t rest = mask & (kAll << from);
  return rest ? __builtin_ctzll(rest) : 64;
}

inline void put_u32_le(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 24);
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
    for (int z = l; z < d; ++z, out += 4) put_u32_le(out, color[z]);
    for (int z = m; z < f; ++z, out += 4) put_u32_le(out, color[z]);
    if (f == 64) return out;
    s = f;
  }
}

// The most one column can take: at most 65 spans of 4 header bytes and 64 colours.
constexpr size_t kMaxColumnBytes = 65 * 4 + 64 * 4 + 4;

}  // namespace

std::vector<uint8_t> encode_map(VoxelWorld& world) {
  // Solid masks of every column, indexed like the columns of the world (x * 512 + y).
  std::unique_ptr<uint64_t[]> masks(new (std::nothrow) uint64_t[kColumnCount]);
  if (!masks) return {};
  uint8_t* solid = world.solid.get();
  VoxelColor* color = world.color.get();
  for (int c = 0; c < kColumnCount; ++c) masks[c] = turn_over_column(solid + c * 64, color + c * 64);

  std::vector<uint8_t> bytes;
  bytes.resize(size_t{8} << 20);
  size_t used = 0;
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      int c = x * kWorldY + y;
      uint64_t m = masks[c];
      // A neighbour column outside the world counts as solid throughout.
      uint64_t west = x > 0 ? masks[c - kWorldY] : kAll;
      uint64_t east = x + 1 < kWorldX ? masks[c + kWorldY] : kAll;
      uint64_t north = y > 0 ? masks[c - 1] : kAll;
      uint64_t south = y + 1 < kWorldY ? masks[c + 1] : kAll;
      uint64_t above = (m << 1) | 1;                  // voxel z - 1; none above z = 0
      uint64_t below = (m >> 1) | (uint64_t{1} << 63);  // voxel z + 1; none below z = 63
      uint64_t surface = m & ~(west & east & north & south & above & below);
      if (bytes.size() - used < kMaxColumnBytes) bytes.resize(bytes.size() * 2);
      uint8_t* end = encode_column(bytes.data() + used, m, surface, color + c * 64);
      used = static_cast<size_t>(end - bytes.data());
    }
  }
  bytes.resize(used);
  return bytes;
}

bool write_map(VoxelWorld& world, const std::string& path, std::string* reason) {
  std::vector<uint8_t> bytes = encode_map(world);
  if (bytes.empty()) {
    if (reason) *reason = "out of memory";
    return false;
  }
  return write_file_atomically(path, bytes, reason);
}

}  // namespace garagegen
