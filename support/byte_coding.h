// Little-endian numbers in byte buffers, the byte order of every file format here (the
// VXL map, the KV6 model). Encoding and decoding go through these helpers only, never
// through a struct or a pointer cast over the bytes. On a little-endian host each is one
// plain load or store; elsewhere the bytes are assembled one by one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace garagegen {

// REQUIRES: out has room for 2, 4 or 8 bytes.
inline void encode_fixed16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

inline void encode_fixed32(uint8_t* out, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

inline void encode_fixed64(uint8_t* out, uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// REQUIRES: in holds 2, 4 or 8 bytes.
inline uint16_t decode_fixed16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

inline uint32_t decode_fixed32(const uint8_t* in) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
  } else {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
  }
}

inline uint64_t decode_fixed64(const uint8_t* in) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
  } else {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{in[i]} << (8 * i);
    return value;
  }
}

// Appends value to out.
inline void put_fixed16(std::vector<uint8_t>& out, uint16_t value) {
  const size_t at = out.size();
  out.resize(at + 2);
  encode_fixed16(out.data() + at, value);
}

inline void put_fixed32(std::vector<uint8_t>& out, uint32_t value) {
  const size_t at = out.size();
  out.resize(at + 4);
  encode_fixed32(out.data() + at, value);
}

}  // namespace garagegen
