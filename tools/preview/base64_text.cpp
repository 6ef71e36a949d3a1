/*
 * Packs three bytes at a time into a 24-bit number, read out as four 6-bit alphabet indexes, then
 * pads the remainder.
 */
#include "tools/preview/base64_text.h"

namespace garagegen {

void encode_base64(std::span<const uint8_t> bytes, char* out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    *out++ = kAlphabet[n >> 18];
    *out++ = kAlphabet[(n >> 12) & 63];
    *out++ = kAlphabet[(n >> 6) & 63];
    *out++ = kAlphabet[n & 63];
  }
  const size_t left = bytes.size() - i;
  if (left == 0) return;
  // The missing bytes count as zero: a lone 0x66 gives 0x660000, so indexes 25 and 32, "Zg", then
  // two '='.
  const uint32_t n = uint32_t{bytes[i]} << 16 | (left == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
  *out++ = kAlphabet[n >> 18];
  *out++ = kAlphabet[(n >> 12) & 63];
  *out++ = left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
  *out++ = '=';
}

}  // namespace garagegen
