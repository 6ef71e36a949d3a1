#include "tools/preview/storeys_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/preview/top_view.h"

namespace garagegen {
namespace {

// One small world holding something at every default cut's height; each panel must be
// the cutaway at its own height, pixel for pixel.
TEST(RenderStoreysView, PanelsAreTheCutawaysSideBySide) {
  VoxelWorld world = make_voxel_world();
  fill_box(world, 0, 511, 0, 511, 0, 2, 0x80505050);
  fill_box(world, 100, 150, 100, 150, 3, 25, 0x80C02020);
  fill_box(world, 200, 250, 100, 150, 3, 40, 0x8020C020);
  fill_box(world, 300, 350, 100, 150, 3, 60, 0x802020C0);
  const std::vector<int> cuts(kStoreyCutHeights, kStoreyCutHeights + kStoreyCount);
  Image image = render_storeys_view(world, cuts);
  ASSERT_EQ(image.width, 4 * 512 + 5 * kStoreyMargin);
  ASSERT_EQ(image.height, kStoreyPanelTop + 512 + kStoreyMargin);
  EXPECT_EQ(pixel_at(image, 0, 0), kStoreyFrameColour);
  for (int storey = 0; storey < kStoreyCount; ++storey) {
    Image cut = render_cut_view(world, kStoreyCutHeights[storey]);
    int left = storey_panel_left(storey);
    int mismatches = 0;
    for (int y = 0; y < 512; y += 3) {
      for (int x = 0; x < 512; x += 3) {
        if (pixel_at(image, left + x, kStoreyPanelTop + y) != pixel_at(cut, x, y)) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << "storey " << storey;
    // Between the panels, the frame.
    EXPECT_EQ(pixel_at(image, left - 1, kStoreyPanelTop + 100), kStoreyFrameColour);
    // Above each panel its label: some ink in the band, over the panel's left part.
    int ink = 0;
    for (int y = kStoreyMargin; y < kStoreyPanelTop; ++y) {
      for (int x = left; x < left + 200; ++x) ink += pixel_at(image, x, y) != kStoreyFrameColour;
    }
    EXPECT_GT(ink, 100) << "storey " << storey;
  }
}

// The map's own storeys decide the panels: the floor above, walked by both teams, is the
// one storey (the tall blocks' tops are out of reach), so one panel cut at 2 + 11.
TEST(RenderStoreysView, TakesTheMapsStoreysFromTheWalkAnalysis) {
  VoxelWorld world = make_voxel_world();
  fill_box(world, 0, 511, 0, 511, 0, 2, 0x80505050);
  fill_box(world, 100, 150, 100, 150, 3, 25, 0x80C02020);
  Image image = render_storeys_view(world);
  ASSERT_EQ(image.width, storey_panel_left(1));
  Image cut = render_cut_view(world, 13);
  for (int y = 0; y < 512; y += 7)
    for (int x = 0; x < 512; x += 7)
      ASSERT_EQ(pixel_at(image, storey_panel_left(0) + x, kStoreyPanelTop + y), pixel_at(cut, x, y)) << x << "," << y;

  // With no place reached by both teams (nothing at all) there is no storey: four panels.
  VoxelWorld empty = make_voxel_world();
  EXPECT_EQ(render_storeys_view(empty).width, storey_panel_left(kStoreyCount));
}

TEST(StoreyCutHeights, ElevenAboveEachStoreyButBelowTheNextAndInTheWorld) {
  struct Case {
    std::vector<int> storeys;
    std::vector<int> cuts;
  };
  const Case cases[] = {
      {{}, {13, 30, 47, 63}},                // no storey: the garage's four cuts
      {{2, 19, 36, 53}, {13, 30, 47, 63}},   // the garage's decks: the same four
      {{2, 8}, {7, 19}},                     // the next storey lies closer than 12
      {{60}, {63}},                          // the top of the world
      {{0, 1, 2}, {0, 1, 13}},               // storeys one apart
  };
  for (const Case& c : cases) EXPECT_EQ(storey_cut_heights(c.storeys), c.cuts) << c.storeys.size();
}

// The cut heights are the deck tops 2, 19, 36, 53 plus 11: above the cars (up to about
// T + 10), below the next deck's beams (T + 12); the top storey has no ceiling.
TEST(RenderStoreysView, CutsLieBetweenCarsAndTheNextCeiling) {
  for (int storey = 0; storey < 3; ++storey) {
    int deck_top = 2 + 17 * storey;
    EXPECT_GE(kStoreyCutHeights[storey], deck_top + 10);
    EXPECT_LT(kStoreyCutHeights[storey], deck_top + 17 - 5);
  }
  EXPECT_EQ(kStoreyCutHeights[3], 63);
}

}  // namespace
}  // namespace garagegen
