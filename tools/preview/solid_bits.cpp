#include "tools/preview/solid_bits.h"

#include <bit>
#include <cstring>
#include <new>

namespace garagegen {

std::vector<uint64_t> solid_bits(const VoxelWorld& world) {
  static_assert(std::endian::native == std::endian::little, "the packing below reads bytes little-endian");
  // std::vector reports failure by throwing; ask for the block without throwing first.
  void* probe = ::operator new(sizeof(uint64_t) * kColumnCount, std::nothrow);
  if (probe == nullptr) return {};
  ::operator delete(probe);
  std::vector<uint64_t> bits(kColumnCount);
  const uint8_t* solid = world.solid.get();
  for (int column = 0; column < kColumnCount; ++column) {
    const uint8_t* flags = solid + static_cast<size_t>(column) * kWorldZ;
    uint64_t word = 0;
    for (int group = 0; group < kWorldZ / 8; ++group) {
      uint64_t eight;
      std::memcpy(&eight, flags + group * 8, 8);
      // Each byte is 0 or 1; the multiplication gathers byte i's bit into bit 56 + i
      // without carries (host byte order, little-endian: byte 0 is the lowest).
      eight &= 0x0101010101010101ull;
      word |= ((eight * 0x0102040810204080ull) >> 56) << (group * 8);
    }
    bits[column] = word;
  }
  return bits;
}

}  // namespace garagegen
