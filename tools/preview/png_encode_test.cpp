/*
 * Encodes pictures to PNG in memory and checks them by two independent routes: decoding with
 * libpng and walking the chunks by hand. The small picture tests the pixels, the large one also
 * the joining of separately packed pieces, and the last test the refusal of an empty image.
 */
#include "tools/preview/png_encode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tools/preview/png_test_util.h"

namespace garagegen {
namespace {

TEST(EncodePng, ReadsBackPixelForPixel) {
  Image image = make_image(37, 19, 0x102030);
  for (int y = 0; y < image.height; ++y) {
    // No channel carries into the next: red peaks at 36 * 7 = 252, green at 18 * 13 = 234, and x ^
    // y stays below 64. Neighbouring pixels differ, so a shifted or swapped row would show.
    for (int x = 0; x < image.width; ++x)
      set_pixel(image, x, y, static_cast<Rgb>(x * 0x070000 + y * 0x000D00 + (x ^ y)));
  }
  std::string reason;
  std::vector<uint8_t> png = encode_png(image, &reason);
  ASSERT_FALSE(png.empty()) << reason;
  // Every PNG file starts with the same eight bytes.
  const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_GE(png.size(), 8u);
  EXPECT_TRUE(std::equal(kSignature, kSignature + 8, png.begin()));
  Image decoded = decode_png_for_test(png);
  EXPECT_EQ(decoded.width, 37);
  EXPECT_EQ(decoded.height, 19);
  EXPECT_EQ(decoded.rgb, image.rgb);
}

// A picture of many packing pieces: libpng's reader takes it back pixel for pixel, the
// chunks are the header, the colour space, the pixels and the end, each with a sound CRC.
TEST(EncodePng, APictureOfManyPiecesReadsBackWithSoundChunks) {
  // 1100 x 300 pixels are 990,000 bytes of RGB, about seven and a half packing pieces of 128 KiB.
  Image image = make_image(1100, 300, 0x3C5064);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((x / 9 + y / 13) % 3 != 0)
        set_pixel(image, x, y, static_cast<Rgb>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF);
    }
  }
  std::string reason;
  std::vector<uint8_t> png = encode_png(image, &reason);
  ASSERT_FALSE(png.empty()) << reason;
  Image decoded = decode_png_for_test(png);
  EXPECT_EQ(decoded.width, 1100);
  EXPECT_EQ(decoded.height, 300);
  EXPECT_EQ(decoded.rgb, image.rgb);
  std::vector<std::string> types;
  // PNG stores its numbers with the highest byte first.
  auto u32 = [&](size_t at) {
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  // The walk starts behind the 8-byte signature. Each chunk adds 12 bytes to its data: 4 of
  // length, 4 of type and 4 of CRC.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = u32(at);
    // A wrong length ends the test here, before the reads below could run past the buffer.
    ASSERT_LE(at + 12 + length, png.size());
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The CRC covers the type and the data but not the length, hence the start at + 4 and the size
    // length + 4.
    EXPECT_EQ(u32(at + 8 + length), crc32(0, png.data() + at + 4, length + 4)) << types.back();
    at += 12 + length;
  }
  // However many pieces were packed, they must end up in a single IDAT chunk.
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "sRGB", "IDAT", "IEND"}));
}

TEST(EncodePng, RefusesAnEmptyPicture) {
  std::string reason;
  EXPECT_TRUE(encode_png(Image{}, &reason).empty());
  EXPECT_EQ(reason, "no picture to encode");
}

}  // namespace
}  // namespace garagegen
