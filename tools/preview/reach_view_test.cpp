#include "tools/preview/reach_view.h"

#include <gtest/gtest.h>

#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"

namespace garagegen {
namespace {

// A slab whose top (z 3) both teams walk; a block three high in each start area, whose
// top only that team stands on (its start places); one outside both areas, which nobody
// reaches; and a pillar through the cut, whose cut face has no room above it.
VoxelWorld reach_world() {
  VoxelWorld world = make_voxel_world();
  fill_box(world, 0, 511, 0, 511, 0, 3, 0x80606060);
  fill_box(world, 40, 49, 200, 209, 4, 6, 0x80A0A0A0);    // in blue's area
  fill_box(world, 440, 449, 200, 209, 4, 6, 0x80A0A0A0);  // in green's area
  fill_box(world, 250, 259, 450, 459, 4, 6, 0x80A0A0A0);  // in neither
  fill_box(world, 300, 303, 300, 303, 4, 40, 0x80704030); // a pillar
  return world;
}

TEST(RenderReachView, TintsEachPlaceByWhoReachesItWalking) {
  VoxelWorld world = reach_world();
  Image image = render_reach_view(world);
  // One storey, the slab's top at 3: one panel cut at 14, and the legend band.
  ASSERT_EQ(image.width, storey_panel_left(1));
  ASSERT_EQ(image.height, kStoreyPanelTop + kWorldY + kStoreyMargin + reach_legend_band(image.width));
  Image cut = render_cut_view(world, 14);
  struct Case {
    int x, y;
    Rgb expected;  // from the cutaway's own pixel
  };
  const Case cases[] = {
      {100, 100, reach_tint(pixel_at(cut, 100, 100), Reached::kBoth)},
      {45, 205, reach_tint(pixel_at(cut, 45, 205), Reached::kBlueOnly)},
      {445, 205, reach_tint(pixel_at(cut, 445, 205), Reached::kGreenOnly)},
      {255, 455, reach_tint(pixel_at(cut, 255, 455), Reached::kNeither)},
      {301, 301, no_place_shade(pixel_at(cut, 301, 301))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel_at(image, storey_panel_left(0) + c.x, kStoreyPanelTop + c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST(RenderReachView, TintsKeepTheirHueAndTheLegendShowsThem) {
  // Whatever the cutaway's shade, each tint stays recognisable: blue is bluest, green
  // greenest, neither reddest, both nearly grey.
  for (Rgb shade : {Rgb{0x202020}, Rgb{0x808080}, Rgb{0xF0F0F0}, Rgb{0xC02020}}) {
    Rgb b = reach_tint(shade, Reached::kBlueOnly), g = reach_tint(shade, Reached::kGreenOnly);
    Rgb n = reach_tint(shade, Reached::kNeither), both = reach_tint(shade, Reached::kBoth);
    EXPECT_GT(b & 0xFF, (b >> 16) & 0xFF) << std::hex << shade;
    EXPECT_GT((g >> 8) & 0xFF, g & 0xFF) << std::hex << shade;
    EXPECT_GT((n >> 16) & 0xFF, (n >> 8) & 0xFF) << std::hex << shade;
    EXPECT_LT(((both >> 16) & 0xFF) - (both & 0xFF), 0x20u) << std::hex << shade;
  }
  Image image = render_reach_view(reach_world());
  ASSERT_GT(image.width, 0);
  int legend_top = kStoreyPanelTop + kWorldY + kStoreyMargin;
  int found = 0;
  for (Rgb colour : {kReachBothColour, kReachBlueColour, kReachGreenColour, kReachNeitherColour}) {
    bool seen = false;
    for (int y = legend_top; y < image.height && !seen; ++y)
      for (int x = 0; x < image.width && !seen; ++x) seen = pixel_at(image, x, y) == colour;
    found += seen;
    EXPECT_TRUE(seen) << std::hex << colour;
  }
  EXPECT_EQ(found, 4);
}

TEST(RenderReachView, AMapWithNoStoreyGetsTheFourCuts) {
  VoxelWorld world = make_voxel_world();
  fill_box(world, 0, 63, 0, 63, 0, 9, 0x80A06040);  // nothing in either start area
  Image image = render_reach_view(world);
  EXPECT_EQ(image.width, storey_panel_left(kStoreyCount));
  // The block's top is a place nobody reaches; at cut 13 it shows, tinted.
  Image cut = render_cut_view(world, 13);
  EXPECT_EQ(pixel_at(image, storey_panel_left(0) + 30, kStoreyPanelTop + 30),
            reach_tint(pixel_at(cut, 30, 30), Reached::kNeither));
}

}  // namespace
}  // namespace garagegen
