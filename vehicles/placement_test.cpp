#include "vehicles/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/output_capture_test_support.h"
#include "vehicles/kv6_test_support.h"

namespace garagegen {
namespace {

// Runs place_vehicles with its two lines captured.
struct PlacementRun {
  PlacementResult result;
  std::string text;
};
PlacementRun run_placement(VoxelWorld& world, GarageLists& lists, RandomState& random,
                          const std::vector<VehicleModel>& models, const std::vector<int32_t>& rotations,
                          int32_t count, float grouping, int recolor) {
  PlacementRun run;
  run.text = capture_output([&](FILE* out) {
    run.result = place_vehicles(world, lists, random, models, rotations, count, grouping, recolor, out);
  });
  return run;
}

// Advances a copy of a stream by n draws, for comparing how many values a call used.
RandomState advanced(RandomState random, int n) {
  for (int k = 0; k < n; ++k) random_u32(random);
  return random;
}

bool same_stream_position(const RandomState& a, const RandomState& b) {
  RandomState ca = a, cb = b;
  for (int k = 0; k < 4; ++k) {
    if (random_u32(ca) != random_u32(cb)) return false;
  }
  return a.lcg_seed == b.lcg_seed;
}

TEST(VehicleFootprint, FourByTwoModelInEveryFacing) {
  const VehicleModel model = filled_model(4, 2, 3, 0x80ff0000);
  struct Case {
    int32_t facing;
    FootprintBox box;
  };
  // Facings 0 and 1 as worked out in the description of the transform; 2 and 3 from its
  // table (hx = 2, hy = 1).
  const Case cases[] = {
      {0, {98, 199, 101, 200, 10, 12}},
      {1, {99, 199, 100, 202, 10, 12}},
      {2, {99, 200, 102, 201, 10, 12}},
      {3, {100, 198, 101, 201, 10, 12}},
      {7, {100, 198, 101, 201, 10, 12}},   // taken modulo 4
      {-1, {100, 198, 101, 201, 10, 12}},  // negative wraps the same way
  };
  for (const Case& c : cases) {
    const FootprintBox box = vehicle_footprint(model, 100, 200, 10, c.facing);
    EXPECT_EQ(box.x0, c.box.x0) << "facing " << c.facing;
    EXPECT_EQ(box.y0, c.box.y0) << "facing " << c.facing;
    EXPECT_EQ(box.x1, c.box.x1) << "facing " << c.facing;
    EXPECT_EQ(box.y1, c.box.y1) << "facing " << c.facing;
    EXPECT_EQ(box.z0, c.box.z0) << "facing " << c.facing;
    EXPECT_EQ(box.z1, c.box.z1) << "facing " << c.facing;
  }
}

TEST(StampVehicle, CellsLandWhereTheFacingTableSends) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  // A 4 x 2 x 1 model whose cells carry their own coordinates in the colour.
  VehicleModel model = filled_model(4, 2, 1, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) model.voxels[model_cell_index(model, i, j, 0)] = 0x80000000u + i * 16 + j;
  for (int facing = 0; facing < 4; ++facing) {
    const int32_t x = 100 + facing * 20;
    stamp_vehicle(world, model, x, 200, 10, facing, 10, nullptr);
    const FacingRow& r = kFacingTable[facing];
    // Cell (hx, hy) = (2, 1) always lands on the space point.
    EXPECT_EQ(voxel_color(world, x, 200, 10), 0x80000000u + 2 * 16 + 1) << "facing " << facing;
    // Cell (3, 0) lies one step along the model's +x and one against its +y from there.
    EXPECT_EQ(voxel_color(world, x + r.a - r.b, 200 + r.c - r.d, 10), 0x80000000u + 3 * 16)
        << "facing " << facing;
    // Every cell lies inside the footprint.
    const FootprintBox box = vehicle_footprint(model, x, 200, 10, facing);
    int solid = 0;
    for (int wx = box.x0; wx <= box.x1; ++wx)
      for (int wy = box.y0; wy <= box.y1; ++wy) solid += is_solid(world, wx, wy, 10);
    EXPECT_EQ(solid, 8) << "facing " << facing;
  }
  // Facing 1: model cell (0, 0) at (99, 202), as the transform's description says.
  EXPECT_EQ(voxel_color(world, 120 - 1, 202, 10), 0x80000000u);
}

TEST(StampVehicle, BottomLayerFillsOnlyAirDownToTheGround) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  const VehicleModel model = filled_model(1, 1, 3, 0x80112233);
  // Column A: the voxel at base z (11) already solid; ground z (10) empty.
  fill_column(world, 50, 50, 11, 11, 0x80aaaaaa);
  // Column B: ground z (10) solid, base z empty; a voxel at z 12 (a higher layer) solid.
  fill_column(world, 60, 60, 10, 10, 0x80bbbbbb);
  fill_column(world, 60, 60, 12, 12, 0x80cccccc);
  stamp_vehicle(world, model, 50, 50, 11, 0, 10, nullptr);
  stamp_vehicle(world, model, 60, 60, 11, 0, 10, nullptr);
  EXPECT_EQ(voxel_color(world, 50, 50, 11), 0x80aaaaaau);  // kept
  EXPECT_EQ(voxel_color(world, 50, 50, 10), 0x80112233u);  // filled
  EXPECT_EQ(voxel_color(world, 60, 60, 10), 0x80bbbbbbu);  // kept
  EXPECT_EQ(voxel_color(world, 60, 60, 11), 0x80112233u);  // filled
  EXPECT_EQ(voxel_color(world, 60, 60, 12), 0x80112233u);  // higher layer replaces
  EXPECT_EQ(is_solid(world, 60, 60, 9), 0);
  // A bottom layer standing high above its ground fills the whole gap.
  stamp_vehicle(world, model, 70, 70, 20, 0, 15, nullptr);
  for (int z = 15; z <= 22; ++z) EXPECT_EQ(is_solid(world, 70, 70, z), 1) << z;
  EXPECT_EQ(is_solid(world, 70, 70, 14), 0);
}

TEST(StampVehicle, NeverWritesZ63OrOutsideTheWorld) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  const VehicleModel tall = filled_model(3, 3, 6, 0x80123456);
  stamp_vehicle(world, tall, 1, 510, 60, 0, 59, nullptr);  // layers at 60..65; x 0..2, y 509..511
  EXPECT_EQ(is_solid(world, 0, 509, 62), 1);
  EXPECT_EQ(is_solid(world, 0, 509, 63), 0);
  EXPECT_EQ(is_solid(world, 2, 511, 59), 1);  // the bottom layer's fill
  // Partly outside: the cells inside the world are drawn, the rest skipped.
  stamp_vehicle(world, tall, 0, 0, 5, 0, 5, nullptr);  // x -1..1, y -1..1
  EXPECT_EQ(is_solid(world, 0, 0, 5), 1);
  EXPECT_EQ(is_solid(world, 1, 1, 10), 1);
  // A base below the world draws only the layers from z 0 up; a bottom layer below
  // z 0 is skipped entirely.
  stamp_vehicle(world, tall, 300, 300, -2, 0, -3, nullptr);
  EXPECT_EQ(is_solid(world, 300, 300, 0), 1);
  EXPECT_EQ(is_solid(world, 300, 300, 3), 1);
  EXPECT_EQ(is_solid(world, 300, 300, 4), 0);
}

// The stamp as the rule says it, voxel by voxel over every cell of the model, for
// comparing: cell (i, j, k) goes to the turned position at z = base_z + k when that lies in
// the world and below z 63; a bottom cell also fills each air voxel from ground_z up.
void stamp_voxel_by_voxel(VoxelWorld& world, const VehicleModel& model, int32_t x, int32_t y, int32_t base_z,
                          int32_t facing, int32_t ground_z, const RecolorFactors* factors) {
  const FacingRow& row = facing_row(facing);
  const int64_t ox = x - (int64_t{model.xsize} * row.a) / 2 - (int64_t{model.ysize} * row.b) / 2;
  const int64_t oy = y - (int64_t{model.xsize} * row.c) / 2 - (int64_t{model.ysize} * row.d) / 2;
  for (int32_t i = 0; i < model.xsize; ++i)
    for (int32_t j = 0; j < model.ysize; ++j)
      for (int32_t k = 0; k < model.zsize; ++k) {
        const int64_t wx = ox + int64_t{row.a} * i + int64_t{row.b} * j;
        const int64_t wy = oy + int64_t{row.c} * i + int64_t{row.d} * j;
        const int64_t w = int64_t{base_z} + k;
        VoxelColor c = cell(model, i, j, k);
        if (wx < 0 || wx > 511 || wy < 0 || wy > 511 || w < 0 || w > 63 || c == 0) continue;
        if (factors) c = tint_color(c, *factors);
        const int cx = static_cast<int>(wx), cy = static_cast<int>(wy);
        if (k == 0) {
          for (int64_t z = std::max<int64_t>(ground_z, 0); z <= std::min<int64_t>(base_z, 62); ++z)
            if (!is_solid(world, cx, cy, static_cast<int>(z))) fill_column(world, cx, cy, static_cast<int>(z), static_cast<int>(z), c);
        } else if (w <= 62) {
          fill_column(world, cx, cy, static_cast<int>(w), static_cast<int>(w), c);
        }
      }
}

// A sparse model of many colours, stamped over a floor with steps and scattered solid
// voxels, in every facing, at the world's edges and its top and bottom, tinted or not:
// every voxel as the plain rule gives it.
TEST(StampVehicle, MatchesTheRuleVoxelByVoxel) {
  VehicleModel model = empty_model(7, 12, 9);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 12; ++j)
      for (int k = 0; k < 9; ++k)
        if ((i * 5 + j * 3 + k * 7) % 4 != 0 || k == 0) cell(model, i, j, k) = 0x80000000u + i * 0x10000 + j * 0x100 + k * 9;
  cell(model, 3, 3, 0) = 0;  // a bottom cell left empty
  struct Case {
    int32_t x, y, base_z, ground_z;
  } cases[] = {{100, 100, 11, 10}, {3, 200, 20, 15}, {508, 509, 58, 56}, {250, 2, -3, -5}, {400, 300, 2, 0}};
  const RecolorFactors tint = {180, 250, 200};
  for (const Case& c : cases) {
    for (int facing = 0; facing < 4; ++facing) {
      for (const RecolorFactors* factors : {static_cast<const RecolorFactors*>(nullptr), &tint}) {
        VoxelWorld stamped = make_voxel_world();
        VoxelWorld plain = make_voxel_world();
        ASSERT_TRUE(world_allocated(stamped) && world_allocated(plain));
        for (VoxelWorld* w : {&stamped, &plain}) {
          for (int x = 0; x < 512; x += 1)
            for (int y = (x * 7) % 5; y < 512; y += 5) fill_column(*w, x, y, 0, (x + y) % 13, 0x80445566u);
        }
        stamp_vehicle(stamped, model, c.x, c.y, c.base_z, facing, c.ground_z, factors);
        stamp_voxel_by_voxel(plain, model, c.x, c.y, c.base_z, facing, c.ground_z, factors);
        const FootprintBox box = vehicle_footprint(model, c.x, c.y, c.base_z, facing);
        for (int x = std::max(box.x0 - 1, 0); x <= std::min(box.x1 + 1, 511); ++x)
          for (int y = std::max(box.y0 - 1, 0); y <= std::min(box.y1 + 1, 511); ++y) {
            ASSERT_EQ(solid_column(stamped, x, y), solid_column(plain, x, y)) << x << " " << y << " facing " << facing;
            for (int z = 0; z < 64; ++z) ASSERT_EQ(voxel_color(stamped, x, y, z), voxel_color(plain, x, y, z));
          }
        EXPECT_EQ(count_solid(stamped), count_solid(plain));
      }
    }
  }
}

TEST(TintColor, GreysKeepTheirColourOthersScale) {
  const RecolorFactors low = {170, 170, 170};
  const RecolorFactors keep = {256, 256, 256};
  struct Case {
    VoxelColor in;
    RecolorFactors factors;
    VoxelColor out;
  };
  const Case cases[] = {
      {0x80808080, low, 0x80808080},   // grey: never tinted
      {0x80FF0000, low, 0x80A90000},   // 170 * 255 / 256 = 169
      {0x80FF0000, keep, 0x80FF0000},  // factor 256 keeps the channel
      {0x80878780, low, 0x80878780},   // red and green 7 above blue: still a grey
      {0x80888080, low, 0x805A5555},   // red 8 above blue: tinted, every channel
      {0x80806080, {200, 180, 256}, 0x80644380},  // green 32 below blue
  };
  for (const Case& c : cases) EXPECT_EQ(tint_color(c.in, c.factors), c.out) << std::hex << c.in;
}

TEST(AnchorDistance, HeightCountsOnlyThreeOrMoreBelow) {
  struct Case {
    ParkingSpace candidate;
    int64_t distance;
  };
  // Anchor (100, 100, 20).
  const Case cases[] = {
      {{110, 100, 20, 0}, 100},
      {{100, 100, 30, 0}, 0},       // higher than the anchor: no height term
      {{100, 100, 18, 0}, 0},       // dz = 2
      {{100, 100, 17, 0}, 202500},  // dz = 3: 22500 * 9
      {{100, 100, -300, 0}, int64_t{22500} * 320 * 320},  // past int32 range in 32-bit arithmetic
      {{97, 104, 20, 0}, 25},
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchor_distance(100, 100, 20, c.candidate), c.distance) << c.candidate.x << " " << c.candidate.z;
  // Extreme coordinates are clamped, not overflowed.
  EXPECT_GT(anchor_distance(INT32_MAX, INT32_MIN, INT32_MAX, {INT32_MIN, INT32_MAX, INT32_MIN, 0}), 0);
}

TEST(IsTooTall, TopLayerReachingZ62) {
  const VehicleModel three = filled_model(1, 1, 3, 0x80ff0000);
  EXPECT_FALSE(is_too_tall(three, 58));  // top layer at 61
  EXPECT_TRUE(is_too_tall(three, 59));   // 3 + 59 + 1 = 63
}

TEST(FindBlockingBox, TouchingCountsAsOverlapAndFirstWins) {
  const std::vector<BlockedBox> boxes = {
      {50, 0, 0, 60, 100, 30},  // x 50..60
      {40, 0, 0, 60, 100, 30},  // also overlaps the first footprint, later in the list
  };
  const FootprintBox touching = {30, 10, 50, 20, 5, 8};  // highest x = box 0's x0
  EXPECT_EQ(find_blocking_box(boxes, touching), 0);
  const FootprintBox clear = {30, 10, 39, 20, 5, 8};
  EXPECT_EQ(find_blocking_box(boxes, clear), -1);
  const FootprintBox above = {30, 10, 55, 20, 31, 40};  // z0 one above both boxes
  EXPECT_EQ(find_blocking_box(boxes, above), -1);
  const FootprintBox only_second = {30, 10, 45, 20, 30, 40};  // z touches at 30
  EXPECT_EQ(find_blocking_box(boxes, only_second), 1);
}

// A row of spaces on flat ground, facing 3, 18 apart along x.
GarageLists flat_row(int n) {
  GarageLists lists;
  for (int k = 0; k < n; ++k) lists.parking_spaces.push_back({20 + 18 * (k % 25), 30 + 40 * (k / 25), 2, 3});
  return lists;
}

TEST(PlaceVehicles, MoreRequestedThanSpacesUsesThemAll) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  GarageLists lists = flat_row(120);
  RandomState random;
  random_seed(random, 7);
  std::vector<VehicleModel> models;
  models.push_back(filled_model(6, 10, 4, 0x80c02020));
  const PlacementRun run = run_placement(world, lists, random, models, {1}, 300, 0.4f, 0);
  EXPECT_EQ(run.text, "Attempting to occupy 120 of 120 spaces\nPlaced 120 cars\n");
  EXPECT_EQ(run.result.attempts, 120);
  EXPECT_TRUE(lists.parking_spaces.empty());
}

// A count of vehicles to place, the spaces there are, and the lines the placement prints.
struct CountCase {
  int32_t count;
  int spaces;
  const char* text;
};

TEST(PlaceVehicles, NoAttemptForCountsOfZeroOrLess) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::vector<VehicleModel> models;
  models.push_back(filled_model(2, 2, 2, 0x80c02020));
  const CountCase cases[] = {
      {0, 10, "Attempting to occupy 0 of 10 spaces\nPlaced 0 cars\n"},
      {-5, 10, "Attempting to occupy -5 of 10 spaces\nPlaced 0 cars\n"},  // passed on unchanged
      {300, 0, "Attempting to occupy 0 of 0 spaces\nPlaced 0 cars\n"},   // no spaces at all
  };
  for (const CountCase& c : cases) {
    GarageLists lists = flat_row(c.spaces);
    RandomState random;
    random_seed(random, 3);
    const RandomState before = random;
    const PlacementRun run = run_placement(world, lists, random, models, {0}, c.count, 0.4f, 1);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.result.attempts, 0);
    EXPECT_EQ(lists.parking_spaces.size(), static_cast<size_t>(c.spaces));
    EXPECT_TRUE(same_stream_position(random, before)) << "no draw without an attempt";
  }
}

TEST(PlaceVehicles, OneSpaceAndOneCarAreCountedInTheSingular) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::vector<VehicleModel> models;
  models.push_back(filled_model(6, 10, 4, 0x80c02020));
  const CountCase cases[] = {
      {1, 1, "Attempting to occupy 1 of 1 space\nPlaced 1 car\n"},
      {1, 2, "Attempting to occupy 1 of 2 spaces\nPlaced 1 car\n"},
      {2, 2, "Attempting to occupy 2 of 2 spaces\nPlaced 2 cars\n"},
  };
  for (const CountCase& c : cases) {
    GarageLists lists = flat_row(c.spaces);
    RandomState random;
    random_seed(random, 7);
    const PlacementRun run = run_placement(world, lists, random, models, {1}, c.count, 0.4f, 0);
    EXPECT_EQ(run.text, c.text);
  }
}

TEST(PlaceVehicles, TooTallModelIsDrawnAgainAtMostTenTimes) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::vector<VehicleModel> models;
  models.push_back(filled_model(2, 2, 3, 0x80c02020));
  // One attempt on a space at z 58 fits: shuffle seed, model, flip, group test.
  {
    GarageLists lists;
    lists.parking_spaces.push_back({100, 100, 58, 0});
    RandomState random;
    random_seed(random, 11);
    const RandomState expected = advanced(random, 4);
    const PlacementRun run = run_placement(world, lists, random, models, {0}, 1, 0.4f, 0);
    EXPECT_TRUE(same_stream_position(random, expected));
    EXPECT_EQ(run.result.placed, 1);
    EXPECT_EQ(is_solid(world, 100, 100, 61), 1);
  }
  // At z 59 it is too tall: the model is drawn 11 times in all, then placed anyway with
  // its layers above z 62 cut off. With recolor the three factors follow the flip.
  {
    GarageLists lists;
    lists.parking_spaces.push_back({200, 100, 59, 0});
    RandomState random;
    random_seed(random, 11);
    const RandomState expected = advanced(random, 1 + 11 + 1 + 3 + 1);
    const PlacementRun run = run_placement(world, lists, random, models, {0}, 1, 0.4f, 1);
    EXPECT_TRUE(same_stream_position(random, expected));
    EXPECT_EQ(run.result.placed, 1);
    EXPECT_EQ(is_solid(world, 200, 100, 62), 1);
    EXPECT_EQ(is_solid(world, 200, 100, 63), 0);
  }
}

TEST(PlaceVehicles, BlockedFootprintUsesUpTheSpaceAndDrawsNothing) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::vector<VehicleModel> models;
  models.push_back(filled_model(4, 2, 2, 0x80c02020));
  GarageLists lists;
  lists.parking_spaces.push_back({100, 200, 9, 0});
  // Facing 0 or 2 (flip) covers x 98..101 or 99..102: a box from x 101 touches the
  // first, overlaps the second. The footprint's z range 10..11 touches a box from z 11.
  lists.blocked_boxes.push_back({101, 0, 11, 110, 511, 40});
  RandomState random;
  random_seed(random, 5);
  const PlacementRun run = run_placement(world, lists, random, models, {0}, 1, 0.4f, 0);
  EXPECT_EQ(run.text, "Attempting to occupy 1 of 1 space\nPlaced 0 cars\n");
  ASSERT_EQ(run.result.records.size(), 1u);
  EXPECT_EQ(run.result.records[0].blocked_by, 0);
  EXPECT_TRUE(lists.parking_spaces.empty());
  for (int x = 95; x <= 105; ++x) EXPECT_EQ(is_solid(world, x, 200, 10), 0);
}

TEST(PlaceVehicles, FirstAttemptFollowsTheStreamAfterSeed1) {
  // After random_seed(1) the stream gives 1782649530, 1357951247, 3775162501 (the
  // random stream's own reference values): the shuffle seed, then the model
  // 1357951247 mod 3 = 2, then the flip 3775162501 mod 128 = 5 < 100, so half a turn.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  GarageLists lists = flat_row(20);
  std::vector<ParkingSpace> shuffled = lists.parking_spaces;
  RandomState scratch;
  shuffle_array(scratch, shuffled.data(), 20, sizeof(ParkingSpace), 1782649530u);
  std::vector<VehicleModel> models;
  for (int m = 0; m < 3; ++m) models.push_back(filled_model(4 + m, 8, 3, 0x80c02020));
  RandomState random;
  random_seed(random, 1);
  const PlacementRun run = run_placement(world, lists, random, models, {0, 1, 3}, 1, 0.4f, 0);
  ASSERT_EQ(run.result.records.size(), 1u);
  const PlacementRecord& r = run.result.records[0];
  EXPECT_EQ(r.space.x, shuffled[0].x);
  EXPECT_EQ(r.space.y, shuffled[0].y);
  EXPECT_EQ(r.model, 2);
  EXPECT_EQ(r.facing, (3 + 2 + 3) % 4);  // space facing + flip + rotation code of model 2
}

TEST(PlaceVehicles, GroupingZeroStartsANewGroupEveryAttempt) {
  // With grouping 0 a group goes on only when random_unit gives exactly 0, so each
  // attempt takes the first space of its own shuffle. Replays the draws on a copy of
  // the stream: shuffle seed, model (one model: still one draw), flip, group test.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  GarageLists lists = flat_row(30);
  std::vector<ParkingSpace> expected_list = lists.parking_spaces;
  std::vector<VehicleModel> models;
  models.push_back(filled_model(3, 5, 2, 0x80c02020));
  RandomState random;
  random_seed(random, 99);
  RandomState replay = random;
  const PlacementRun run = run_placement(world, lists, random, models, {0}, 10, 0.0f, 0);
  ASSERT_EQ(run.result.records.size(), 10u);
  for (const PlacementRecord& r : run.result.records) {
    const uint32_t seed = random_u32(replay);
    shuffle_array(replay, expected_list.data(), static_cast<int32_t>(expected_list.size()), sizeof(ParkingSpace),
                  seed);
    EXPECT_EQ(r.space.x, expected_list[0].x);
    EXPECT_EQ(r.space.y, expected_list[0].y);
    random_u32(replay);
    random_u32(replay);
    EXPECT_GT(random_unit(replay), 0.0);
    expected_list[0] = expected_list.back();
    expected_list.pop_back();
  }
  EXPECT_TRUE(same_stream_position(random, replay));
}

// Pins the whole sequence of a small run: any change in the order or number of draws,
// the group choice or the removal order shows here.

// A model of many colours with holes: colour number (i * 7 + j * 13 + k * 29) mod colours,
// empty where i + j + k is a multiple of 5.
VehicleModel patterned_model(int32_t xsize, int32_t ysize, int32_t zsize, int32_t colours, VoxelColor base) {
  VehicleModel model = empty_model(xsize, ysize, zsize);
  for (int32_t i = 0; i < xsize; ++i)
    for (int32_t j = 0; j < ysize; ++j)
      for (int32_t k = 0; k < zsize; ++k)
        if ((i + j + k) % 5 != 0) cell(model, i, j, k) = base + static_cast<VoxelColor>((i * 7 + j * 13 + k * 29) % colours);
  return model;
}

// A floor of a few heights, so that the vehicles' bottom layers fill down to it.
void draw_uneven_floor(VoxelWorld& world) {
  for (int x = 0; x < 512; x += 32) fill_box(world, x, x + 31, 0, 511, 0, (x / 32) % 4, 0x80405060u + x);
}

void expect_same_worlds(const VoxelWorld& a, const VoxelWorld& b, const char* what) {
  int differences = 0;
  for (int x = 0; x < 512; ++x) {
    for (int y = 0; y < 512; ++y) {
      ASSERT_EQ(solid_column(a, x, y), solid_column(b, x, y)) << what << " at " << x << "," << y;
      for (int z = 0; z < 64; ++z) differences += voxel_color(a, x, y, z) != voxel_color(b, x, y, z);
    }
  }
  EXPECT_EQ(differences, 0) << what;
}

TEST(PlaceVehicles, StampsAreTheVehiclesOneAfterAnotherInTheirOrder) {
  // Spaces closer together than the vehicles are long, so that vehicles overlap and the
  // later one's voxels must win; along the world's edges, across every block of rows, on
  // floors of several heights. Few colours (stamped on threads) and very many (stamped on
  // the caller's thread) give the same as stamping each placed vehicle in turn.
  struct Case {
    const char* what;
    int32_t colours;
  };
  for (const Case c : {Case{"few colours", 40}, Case{"many colours", 400}}) {
    std::vector<VehicleModel> models;
    models.push_back(patterned_model(9, 20, 6, c.colours, 0x80102030u));
    models.push_back(patterned_model(14, 6, 5, c.colours, 0x80603010u));
    models.push_back(patterned_model(5, 5, 9, c.colours, 0x80206040u));
    GarageLists lists;
    for (int32_t y = 1; y < 512; y += 7) {
      for (int32_t x : {1, 60, 66, 200, 207, 300, 510}) {
        lists.parking_spaces.push_back({x, y, (x + y) % 5 + (y % 3) * 10, (x / 7 + y) % 4});
      }
    }
    lists.blocked_boxes.push_back({150, 150, 0, 170, 170, 63});
    VoxelWorld world = make_voxel_world();
    VoxelWorld plain = make_voxel_world();
    ASSERT_TRUE(world_allocated(world) && world_allocated(plain));
    draw_uneven_floor(world);
    draw_uneven_floor(plain);
    RandomState random;
    random_seed(random, 8);
    const PlacementRun run = run_placement(world, lists, random, models, {0, 1, 2}, 400, 0.6f, 0);
    ASSERT_GT(run.result.placed, 200) << c.what;
    for (const PlacementRecord& r : run.result.records) {
      if (r.blocked_by >= 0) continue;
      stamp_vehicle(plain, models[static_cast<size_t>(r.model)], r.space.x, r.space.y, r.space.z + 1, r.facing,
                    r.space.z, nullptr);
    }
    expect_same_worlds(world, plain, c.what);
  }
}

TEST(PlaceVehicles, PinnedSequenceForSeed1) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  GarageLists lists;
  for (int k = 0; k < 20; ++k)
    lists.parking_spaces.push_back({30 + 18 * (k % 10), 40 + 60 * (k / 10), 2 + 8 * (k % 3), k % 4});
  lists.blocked_boxes.push_back({100, 0, 0, 110, 511, 63});
  std::vector<VehicleModel> models;
  models.push_back(filled_model(8, 14, 5, 0x80c02020));
  models.push_back(filled_model(7, 12, 9, 0x8020c020));
  models.push_back(filled_model(6, 16, 4, 0x802020c0));
  RandomState random;
  random_seed(random, 1);
  const PlacementRun run = run_placement(world, lists, random, models, {1, 0, 2}, 12, 0.5f, 1);
  std::string sequence;
  for (const PlacementRecord& r : run.result.records) {
    sequence += std::to_string(r.space.x) + "," + std::to_string(r.space.y) + "," + std::to_string(r.space.z) +
                " m" + std::to_string(r.model) + " f" + std::to_string(r.facing) + " b" +
                std::to_string(r.blocked_by) + "\n";
  }
  // Recorded from this implementation once its parts above were checked.
  EXPECT_EQ(sequence,
            "66,100,2 m2 f0 b-1\n"
            "48,100,18 m2 f3 b-1\n"
            "192,100,10 m1 f1 b-1\n"
            "138,40,2 m1 f2 b-1\n"
            "120,100,2 m2 f3 b-1\n"
            "138,100,10 m2 f0 b-1\n"
            "102,100,18 m0 f1 b0\n"
            "156,100,18 m2 f3 b-1\n"
            "84,100,10 m0 f0 b-1\n"
            "174,100,2 m0 f1 b-1\n"
            "174,40,18 m1 f2 b-1\n"
            "30,100,10 m0 f1 b-1\n");
  EXPECT_EQ(run.text, "Attempting to occupy 12 of 20 spaces\nPlaced 11 cars\n");
  EXPECT_EQ(lists.parking_spaces.size(), 8u);
  RandomState next = random;
  EXPECT_EQ(random_u32(next), 2215628103u);  // the stream has moved on by exactly the run's draws
}

}  // namespace
}  // namespace garagegen
