#include "garage/garage_design.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "garage/garage_builder.h"
#include "garage/seeded_garage_test_support.h"
#include "garage/varied_plan.h"

namespace garagegen {
namespace {

TEST(DescribeDesign, NamesDecksOutlineRampsColumnsAndBays) {
  GarageDesign d = kClassicDesign;
  d.decks = 3;
  d.outline = DeckOutline::straight_stack;
  d.ramps = RampSystem::helix;
  const GarageSummary summary{412, 9, 7};
  EXPECT_EQ(describe_design(d, summary), "3 decks, straight stack, helix ramps, columns 9 x 7, 412 bays");
  d.outline = DeckOutline::mixed_sizes;
  d.ramps = RampSystem::wall_ramps;
  EXPECT_EQ(describe_design(d, {300, 5, 12}),
            "3 decks, decks of mixed sizes, ramps along the walls, columns 5 x 12, 300 bays");
  d.decks = 4;
  d.outline = DeckOutline::terrace;
  d.ramps = RampSystem::central_well;
  EXPECT_EQ(describe_design(d, {828, 9, 9}), "4 decks, terrace, central well ramps, columns 9 x 9, 828 bays");
  d.ramps = RampSystem::end_ramps;
  EXPECT_EQ(describe_design(d, {412, 2, 3}), "4 decks, terrace, ramps across the ends, columns 2 x 3, 412 bays");
}

// Over many seeds: the same design for the same seed, never the classic one, and every
// choice within the ranges that the builder is made for.
TEST(ChooseVariedDesign, StaysWithinItsRangesAndIsNeverClassic) {
  for (int seed = -50; seed <= 1000; ++seed) {
    const GarageDesign d = choose_varied_design(seed);
    SCOPED_TRACE(seed);
    EXPECT_EQ(d, choose_varied_design(seed));
    EXPECT_NE(d, kClassicDesign);
    EXPECT_NE(d.palette, Palette::classic);
    EXPECT_GE(d.decks, 2);
    EXPECT_LE(d.decks, 4);
    EXPECT_GE(d.storey, 14);
    // The top deck leaves room for a 10-voxel vehicle below z = 63.
    EXPECT_LE(2 + d.storey * (d.decks - 1) + 10, 62);
    // The first upper deck reaches into both start areas (x 16..128 and 384..495).
    EXPECT_LE(d.building_x0, 112);
    EXPECT_GE(d.building_x1, 399);
    EXPECT_NE(d.stairs, StairPlacement::every_column);
    EXPECT_GE(plan_varied_garage(d).bays.size(), 330u);
  }
}

// A varied garage draws from the main stream exactly what the classic one draws (the
// floor shade's one value), so placement sees the same stream.
TEST(BuildVariedGarage, DrawsOnlyTheFloorShadeFromTheMainStream) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  GarageLists lists;
  FloorShadeField field;
  RandomState random, expected;
  random_seed(random, 77);
  random_seed(expected, 77);
  random_unit(expected);
  build_garage(world, lists, field, random, choose_varied_design(77));
  EXPECT_EQ(random_u32(random), random_u32(expected));
  EXPECT_EQ(random.lcg_seed, expected.lcg_seed);
}

// The garage alone (as with -n 0) is its own image, solid voxel for solid voxel: its
// mirror image across x = 255.5, or, with two lanes rising opposite ways (central well,
// lanes along the walls), its image turned half round the lot's middle. Only the helix
// winds one way, and its square is left out.
TEST(BuildVariedGarage, IsItsOwnImageVoxelForVoxel) {
  int turned = 0, mirrored = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const GarageDesign design = choose_varied_design(seed);
    const bool turn = design.ramps == RampSystem::central_well || design.ramps == RampSystem::wall_ramps;
    (turn ? turned : mirrored) += 1;
    const VariedPlan plan = plan_varied_garage(design);
    const std::unique_ptr<SeededGarage> garage = make_seeded_garage(seed, design);
    ASSERT_TRUE(garage);
    const VoxelWorld& world = garage->world;
    int differing = 0;
    for (int x = 0; x < kWorldX; ++x) {
      for (int y = 0; y < kWorldY; ++y) {
        const PlanRect& h = plan.helix.square;
        if (plan.helix.present && x >= h.x0 && x <= h.x1 && y >= h.y0 && y <= h.y1) continue;
        const int ix = kWorldX - 1 - x, iy = turn ? kWorldY - 1 - y : y;
        if (solid_column(world, x, y) != solid_column(world, ix, iy) && ++differing <= 3) {
          ADD_FAILURE() << "column (" << x << ", " << y << ") differs from its image (" << ix << ", " << iy << ")";
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_GE(turned, 10);
  EXPECT_GE(mirrored, 10);
}

}  // namespace
}  // namespace garagegen
