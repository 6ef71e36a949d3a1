#include "tools/preview/png_encode.h"

#include <gtest/gtest.h>

#include "tools/preview/png_test_util.h"

namespace garagegen {
namespace {

TEST(EncodePng, ReadsBackPixelForPixel) {
  Image image = make_image(37, 19, 0x102030);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) set_pixel(image, x, y, static_cast<Rgb>(x * 0x070000 + y * 0x000D00 + (x ^ y)));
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

TEST(EncodePng, RefusesAnEmptyPicture) {
  std::string reason;
  EXPECT_TRUE(encode_png(Image{}, &reason).empty());
  EXPECT_EQ(reason, "no picture to encode");
}

}  // namespace
}  // namespace garagegen
