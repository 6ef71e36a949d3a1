#include "tools/preview/png_encode.h"

#include <zlib.h>

#include <cstring>

#include "support/allocation.h"
#include "tools/preview/zlib_stream.h"

namespace garagegen {

namespace {

// The pixels are packed at zlib level 3 with no row filter: on these pictures of flat
// colours that is about as small as the filters and higher levels make them, in a fraction of
// the time. The rows' stream is packed in pieces of this many bytes on threads (each piece
// primed with the 32 KiB before it), so a picture of a few MB packs in a few milliseconds;
// the file is a few hundred bytes larger than one packed in one go.
constexpr int kPngZlibLevel = 3;
constexpr size_t kPngPieceBytes = size_t{128} << 10;

uint8_t* put_u32(uint8_t* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<uint8_t>(value >> shift);
  return out;
}

// Writes one chunk: its length, type, data and the CRC-32 of type and data.
uint8_t* put_chunk(uint8_t* out, const char type[5], const uint8_t* data, size_t size) {
  out = put_u32(out, static_cast<uint32_t>(size));
  uint8_t* typed = out;
  std::memcpy(out, type, 4);
  out += 4;
  if (size != 0) std::memcpy(out, data, size);
  out += size;
  return put_u32(out, static_cast<uint32_t>(crc32(0, typed, static_cast<uInt>(size + 4))));
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& image, std::string* reason, bool* no_memory) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    if (reason) *reason = "no picture to encode";
    return {};
  }
  const ZlibRows rows{image.rgb.data(), static_cast<size_t>(image.width) * 3, static_cast<size_t>(image.height)};
  const std::vector<uint8_t> pixels =
      finish_zlib_packing(start_zlib_packing(rows, kPngZlibLevel, kPngPieceBytes), nullptr);
  // A chunk holds at most 2^31 - 1 bytes; pictures stay far below (kMaxPicturePixels).
  if (pixels.empty() || pixels.size() > 0x7FFFFFFF) {
    if (no_memory) *no_memory = true;
    return {};
  }
  // The header: width, height, 8 bits a channel, colour type 2 (RGB), deflate, the adaptive
  // filters' method, no interlacing; then the colours said to be sRGB (perceptual).
  uint8_t header[13];
  put_u32(put_u32(header, static_cast<uint32_t>(image.width)), static_cast<uint32_t>(image.height));
  const uint8_t kHeaderRest[5] = {8, 2, 0, 0, 0};
  std::memcpy(header + 8, kHeaderRest, 5);
  const uint8_t kPerceptual = 0;
  const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, 8 + (12 + 13) + (12 + 1) + (12 + pixels.size()) + 12)) {
    if (no_memory) *no_memory = true;
    return {};
  }
  uint8_t* out = bytes.data();
  std::memcpy(out, kSignature, 8);
  out = put_chunk(out + 8, "IHDR", header, 13);
  out = put_chunk(out, "sRGB", &kPerceptual, 1);
  out = put_chunk(out, "IDAT", pixels.data(), pixels.size());
  put_chunk(out, "IEND", nullptr, 0);
  return bytes;
}

}  // namespace garagegen
