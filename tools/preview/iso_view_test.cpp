#include "tools/preview/iso_view.h"

#include <gtest/gtest.h>

#include "tools/preview/top_view.h"

namespace garagegen {
namespace {

constexpr VoxelColor kRed = 0x80E02020;
constexpr VoxelColor kBlue = 0x802020E0;

int red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
int blue(Rgb c) { return static_cast<int>(c & 0xFF); }

class IsoPictures : public testing::Test {
 protected:
  void SetUp() override { world_ = make_voxel_world(); }
  VoxelWorld world_;
};

// One voxel at (100, 50, 10): its top row lies at column 2 * (100 - 50) + 1022 = 1122 and
// row (100 + 50) + 2 * (63 - 10) = 256.
TEST_F(IsoPictures, OneVoxelIsATopRowAndTwoShadedSides) {
  fill_box(world_, 100, 100, 50, 50, 10, 10, kRed);
  Image image = render_iso_view(world_);
  ASSERT_EQ(image.width, 2048);
  ASSERT_EQ(image.height, 1151);
  Rgb top = pixel_at(image, 1122, 256);
  Rgb left = pixel_at(image, 1122, 257);   // the +y face
  Rgb right = pixel_at(image, 1125, 258);  // the +x face
  for (int u = 1122; u <= 1125; ++u) EXPECT_EQ(pixel_at(image, u, 256), top);
  for (int v = 257; v <= 258; ++v) {
    EXPECT_EQ(pixel_at(image, 1122, v), left);
    EXPECT_EQ(pixel_at(image, 1123, v), left);
    EXPECT_EQ(pixel_at(image, 1124, v), right);
    EXPECT_EQ(pixel_at(image, 1125, v), right);
  }
  EXPECT_GT(red(top), red(right));
  EXPECT_GT(red(right), red(left));
  EXPECT_GT(red(left), 2 * blue(left));
  // Around it: background.
  EXPECT_EQ(pixel_at(image, 1121, 256), kBackgroundColour);
  EXPECT_EQ(pixel_at(image, 1126, 257), kBackgroundColour);
  EXPECT_EQ(pixel_at(image, 1122, 255), kBackgroundColour);
  EXPECT_EQ(pixel_at(image, 1122, 259), kBackgroundColour);
}

// (101, 51, 11) lies one step nearer on the line of sight through (100, 50, 10): it
// covers it entirely, so no red pixel may be left anywhere.
TEST_F(IsoPictures, VoxelsBehindNearerOnesAreNotDrawn) {
  fill_box(world_, 100, 100, 50, 50, 10, 10, kRed);
  fill_box(world_, 101, 101, 51, 51, 11, 11, kBlue);
  // Drawn in the other order too: the painter's order does not follow drawing order.
  fill_box(world_, 301, 301, 251, 251, 31, 31, kBlue);
  fill_box(world_, 300, 300, 250, 250, 30, 30, kRed);
  Image image = render_iso_view(world_);
  int red_pixels = 0;
  int blue_pixels = 0;
  for (int v = 0; v < image.height; ++v) {
    for (int u = 0; u < image.width; ++u) {
      Rgb c = pixel_at(image, u, v);
      if (red(c) > 2 * blue(c)) ++red_pixels;
      if (blue(c) > 2 * red(c) && c != kBackgroundColour) ++blue_pixels;
    }
  }
  EXPECT_EQ(red_pixels, 0);
  EXPECT_EQ(blue_pixels, 2 * 12);
}

// A voxel one step further along +x stands in front of the +x face, one step up covers
// the top.
TEST_F(IsoPictures, NeighboursCoverTheFacesTheyTouch) {
  fill_box(world_, 100, 100, 50, 50, 10, 10, kRed);
  fill_box(world_, 101, 101, 50, 50, 10, 10, kBlue);
  fill_box(world_, 100, 100, 50, 50, 11, 11, kBlue);
  Image image = render_iso_view(world_);
  // The red voxel keeps only the lower row of its +y face.
  EXPECT_GT(blue(pixel_at(image, 1122, 256)), 2 * red(pixel_at(image, 1122, 256)));
  EXPECT_GT(blue(pixel_at(image, 1124, 257)), 2 * red(pixel_at(image, 1124, 257)));
  EXPECT_GT(red(pixel_at(image, 1122, 258)), 2 * blue(pixel_at(image, 1122, 258)));
}

}  // namespace
}  // namespace garagegen
