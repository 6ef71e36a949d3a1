// A column's 64 solid flags packed into one 64-bit word (bit z = voxel z), and the rules
// that work on such words. The map writer, the world's own surface test and the map
// analysis all read columns this way.
#pragma once

#include <cstdint>

#include "support/byte_coding.h"

namespace garagegen {

// The mask of a neighbour column outside the world: solid throughout, so that the edge
// of the world never counts as air.
inline constexpr uint64_t kOutsideColumn = ~uint64_t{0};

// Packs eight flag bytes (each 0 or 1), read little-endian into word (the first flag in
// the lowest byte), into bits 0..7. Byte i's bit lands on bit 56 + i of the product and no
// two partial products meet, so there are no carries.
inline uint64_t pack_flag_bytes(uint64_t word) { return ((word & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56; }

// Packs the 64 flags at flags (flag z into bit z) into one word.
// REQUIRES: flags holds 64 bytes, each 0 or 1.
inline uint64_t pack_solid_flags(const uint8_t* flags) {
  uint64_t word = 0;
  for (int group = 0; group < 8; ++group) word |= pack_flag_bytes(decode_fixed64(flags + 8 * group)) << (8 * group);
  return word;
}

// The surface rule: the voxels of column that are solid and have a face neighbour of air.
// west, east, north and south are the masks of the four neighbour columns (kOutsideColumn
// for one outside the world); above and below the column's ends nothing counts as air.
// The rule is the same whichever way z runs, so it serves drawing and file order alike.
inline uint64_t surface_of(uint64_t column, uint64_t west, uint64_t east, uint64_t north, uint64_t south) {
  const uint64_t next = (column >> 1) | (uint64_t{1} << 63);  // voxel z + 1; none past z = 63
  const uint64_t previous = (column << 1) | 1;                 // voxel z - 1; none before z = 0
  return column & ~(west & east & north & south & next & previous);
}

}  // namespace garagegen
