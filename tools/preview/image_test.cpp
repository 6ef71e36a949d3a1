/*
 * Checks the picture helpers on images a few pixels wide, where each expected colour follows from
 * the coordinates alone. The tests that need a picture build it with make_image and read it back
 * through pixel_at.
 */
#include "tools/preview/image.h"

#include <gtest/gtest.h>

namespace garagegen {
namespace {

TEST(MakeImage, FillsEveryPixelAndRefusesEmptySizes) {
  Image image = make_image(7, 3, 0x123456);
  ASSERT_EQ(image.width, 7);
  ASSERT_EQ(image.rgb.size(), 7u * 3 * 3);
  EXPECT_EQ(pixel_at(image, 0, 0), 0x123456u);
  // (6, 2) is the last pixel of a 7 x 3 image, so the fill has to reach the end of the buffer.
  EXPECT_EQ(pixel_at(image, 6, 2), 0x123456u);
  EXPECT_EQ(make_image(0, 5, 0).width, 0);
  EXPECT_EQ(make_image(5, -1, 0).width, 0);
}

TEST(ScaleImage, EnlargesEachPixelToABlock) {
  Image image = make_image(2, 2, 0);
  set_pixel(image, 1, 0, 0xFF0000);
  set_pixel(image, 0, 1, 0x00FF00);
  Image scaled = scale_image(image, 3);
  ASSERT_EQ(scaled.width, 6);
  ASSERT_EQ(scaled.height, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Integer division leads back to the source pixel: scaled columns 3 to 5 all come from
      // column 1.
      Rgb expected = pixel_at(image, x / 3, y / 3);
      EXPECT_EQ(pixel_at(scaled, x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(scale_image(image, 1).rgb, image.rgb);
  EXPECT_EQ(scale_image(image, 0).width, 0);
}

TEST(PasteImage, ClipsAtEveryEdge) {
  Image target = make_image(4, 4, 0);
  Image source = make_image(3, 3, 0xABCDEF);
  paste_image(target, source, -1, 2);  // covers x 0..1, y 2..3
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(pixel_at(target, x, y), (x <= 1 && y >= 2) ? 0xABCDEFu : 0u) << x << "," << y;
    }
  }
  paste_image(target, source, 4, 0);  // entirely outside: nothing changes
  EXPECT_EQ(pixel_at(target, 3, 0), 0u);
}

TEST(ShadeRgb, MultipliesEachChannelAndClamps) {
  EXPECT_EQ(shade_rgb(0x804020, 0.5f), 0x402010u);
  // 0x80 and 0xF0 doubled would be 256 and 480, so both stop at 255, while 0x10 becomes 0x20.
  EXPECT_EQ(shade_rgb(0x80F010, 2.0f), 0xFFFF20u);
  EXPECT_EQ(shade_rgb(0xFFFFFF, 0.0f), 0u);
}

}  // namespace
}  // namespace garagegen
