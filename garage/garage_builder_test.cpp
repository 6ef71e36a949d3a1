#include "garage/garage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "garage/floor_cell.h"
#include "garage/seeded_garage_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080u;
constexpr VoxelColor kWhite = 0x80FFFFFFu;
constexpr VoxelColor kDark = 0x80202020u;
constexpr VoxelColor kRedBrown = 0x80604040u;

// The garage is 80 MiB: build it once for the whole suite (seed 1).
class BuildGarage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { garage_ = make_seeded_garage(1); }
  static void TearDownTestSuite() { garage_.reset(); }
  void SetUp() override { ASSERT_TRUE(garage_) << "no memory for the world"; }
  static bool solid(int x, int y, int z) { return is_solid(garage_->world, x, y, z) != 0; }
  static VoxelColor color(int x, int y, int z) { return voxel_color(garage_->world, x, y, z); }
  static int shade(int x, int y) { return static_cast<int>(garage_->field.values[x * 512 + y]); }

  static inline std::unique_ptr<SeededGarage> garage_;
};

bool same_space(const ParkingSpace& a, const ParkingSpace& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.facing == b.facing;
}

TEST_F(BuildGarage, RecordsTheSpacesRowByRowInDrawingOrder) {
  const std::vector<ParkingSpace>& spaces = garage_->lists.parking_spaces;
  ASSERT_EQ(spaces.size(), 828u);
  EXPECT_TRUE(same_space(spaces.front(), ParkingSpace{16, 47, 2, 0}));
  EXPECT_TRUE(same_space(spaces.back(), ParkingSpace{327, 430, 53, 3}));

  // Cut the list into rows: a row is a run of one facing on one line.
  struct Row {
    int32_t facing;
    size_t count;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < spaces.size(); ++i) {
    const ParkingSpace& s = spaces[i];
    bool continues = i > 0 && spaces[i - 1].facing == s.facing &&
                     (s.facing % 2 == 0 ? spaces[i - 1].x == s.x : spaces[i - 1].y == s.y);
    if (continues) {
      ++rows.back().count;
    } else {
      rows.push_back(Row{s.facing, 1});
    }
  }
  std::vector<Row> expected = {
      {0, 24}, {2, 24}, {3, 25}, {1, 25}, {2, 21}, {0, 21}, {2, 21}, {0, 21},  // level 0: rails, walls, aisles
      {0, 24}, {2, 24}, {3, 20}, {1, 20}, {2, 21}, {0, 21}, {2, 21}, {0, 21},  // level 1
      {0, 24}, {2, 24}, {3, 16}, {1, 16},                                      // level 2
      {0, 24}, {2, 24}, {3, 11}, {1, 11},                                      // level 3
  };
  for (int i = 0; i < 4; ++i) {
    if (i < 3) expected.insert(expected.end(), {{3, 9}, {1, 9}, {3, 9}, {1, 9}});  // the ramps from deck i
    expected.insert(expected.end(), {{1, 9}, {3, 9}, {1, 9}, {3, 9}, {1, 9}, {3, 9}});  // its central block
  }
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].facing, expected[i].facing) << "row " << i;
    EXPECT_EQ(rows[i].count, expected[i].count) << "row " << i;
  }
}

TEST_F(BuildGarage, GivesTheRampBaysTheRampTopUnderTheirMiddles) {
  // The ramps of deck 0 follow its 504 deck spaces: rows along y = 189, 242, 269, 322.
  const std::vector<ParkingSpace>& spaces = garage_->lists.parking_spaces;
  const int32_t falling[9] = {18, 16, 14, 12, 11, 9, 7, 5, 4};
  const int32_t rising[9] = {3, 5, 7, 9, 10, 12, 14, 16, 17};
  for (int k = 0; k < 9; ++k) {
    const ParkingSpace& a = spaces[504 + k];
    const ParkingSpace& b = spaces[504 + 18 + k];
    EXPECT_TRUE(same_space(a, ParkingSpace{183 + 18 * k, 189, falling[k], 3})) << k;
    EXPECT_TRUE(same_space(b, ParkingSpace{183 + 18 * k, 269, rising[k], 3})) << k;
    // Each bay stands on the ramp's top voxel: solid there, air above.
    EXPECT_TRUE(solid(a.x, a.y, a.z)) << k;
    EXPECT_FALSE(solid(a.x, a.y, a.z + 1)) << k;
    EXPECT_TRUE(solid(b.x, b.y, b.z)) << k;
    EXPECT_FALSE(solid(b.x, b.y, b.z + 1)) << k;
  }
}

TEST_F(BuildGarage, RecordsOneBlockedBoxPerColumn) {
  const std::vector<BlockedBox>& boxes = garage_->lists.blocked_boxes;
  ASSERT_EQ(boxes.size(), 81u);
  const BlockedBox& first = boxes.front();
  const BlockedBox& last = boxes.back();
  EXPECT_EQ((std::vector<int32_t>{first.x0, first.y0, first.z0, first.x1, first.y1, first.z1}),
            (std::vector<int32_t>{36, 12, 0, 43, 19, 27}));
  EXPECT_EQ((std::vector<int32_t>{last.x0, last.y0, last.z0, last.x1, last.y1, last.z1}),
            (std::vector<int32_t>{467, 491, 0, 474, 498, 27}));
  // Every column is red-brown through its whole box.
  for (const BlockedBox& b : boxes) {
    EXPECT_EQ(color(b.x0, b.y0, b.z1), kRedBrown);
    EXPECT_EQ(color(b.x1, b.y1, b.z0), kRedBrown);
    EXPECT_FALSE(solid(b.x0, b.y0, b.z1 + 1));
  }
}

TEST_F(BuildGarage, HoldsTheKnownVoxelsByColourAndLevelTint) {
  long long total = 0, dark = 0, red_brown = 0, grey = 0, white = 0, painted = 0, other = 0;
  long long tint[4] = {};
  for (int x = 0; x < 512; ++x) {
    for (int y = 0; y < 512; ++y) {
      const int s = shade(x, y);
      const VoxelColor line = floor_line_color(s);
      for (int z = 0; z < 64; ++z) {
        if (!solid(x, y, z)) continue;
        ++total;
        const VoxelColor c = color(x, y, z);
        if (c == kDark) {
          ++dark;
        } else if (c == kRedBrown) {
          ++red_brown;
        } else if (c == kGrey) {
          ++grey;
        } else if (c == kWhite) {
          ++white;
        } else if (c == line) {
          ++painted;
        } else {
          // A slab voxel: the shade of its column and one of the four tints decide it
          // (level 4's tint equals level 0's, and the garage has no level 4).
          int level = -1;
          for (int l = 0; l < 4; ++l)
            if (c == floor_slab_color(s, l)) level = l;
          if (level >= 0) {
            ++tint[level];
          } else {
            ++other;
          }
        }
      }
    }
  }
  EXPECT_EQ(total, 3828422);
  EXPECT_EQ(dark, 734506);
  EXPECT_EQ(red_brown, 262656);
  EXPECT_EQ(grey, 120190);
  EXPECT_EQ(white, 20384);
  EXPECT_EQ(painted, 50407);
  EXPECT_EQ(tint[0] + tint[1] + tint[2] + tint[3], 2640279);
  EXPECT_EQ(tint[0], 802329);
  EXPECT_EQ(tint[1], 792747);
  EXPECT_EQ(tint[2], 648458);
  EXPECT_EQ(tint[3], 396745);
  EXPECT_EQ(other, 0);
}

TEST_F(BuildGarage, DrawsTheKnownPoints) {
  struct Point {
    int x, y, z;
    bool solid;
  };
  const Point points[] = {
      {1, 100, 2, false}, {1, 100, 3, true}, {1, 100, 5, true}, {1, 100, 6, false},  // ground deck's near rail
      {5, 5, 59, true},   {5, 5, 60, false},                                         // top of the y = 0 wall
      {256, 200, 19, false},                                                         // the well
      {256, 200, 6, false}, {256, 200, 7, true}, {256, 200, 10, true}, {256, 200, 11, false},  // -x ramp, n = 82
      {300, 200, 10, false},
      {174, 300, 3, true},  {174, 300, 4, false},   // low end of the +x-rising ramp of level 0
      {338, 300, 18, true}, {338, 300, 19, false},  // its high end, h = 15
      {300, 100, 2, true},  {300, 100, 3, false},   // a bay separator on the central block
      {40, 58, 27, true},   {40, 58, 28, false},    // top of the column at (40, 58)
  };
  for (const Point& p : points) {
    EXPECT_EQ(solid(p.x, p.y, p.z), p.solid) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  }
  for (int z = 3; z <= 5; ++z) EXPECT_EQ(color(1, 100, z), kGrey);
  EXPECT_EQ(color(5, 5, 59), kDark);
  for (int z = 7; z <= 10; ++z) EXPECT_EQ(color(256, 200, z), floor_slab_color(shade(256, 200), 0)) << z;
  EXPECT_EQ(color(300, 100, 2), floor_line_color(shade(300, 100)));
  for (int z = 0; z <= 27; ++z) EXPECT_EQ(color(40, 58, z), kRedBrown) << z;
}

TEST_F(BuildGarage, WindsTheStairAroundTheColumn) {
  // The column at X = 40, Y = 58 (H = 27): first step at z 3 over x 34..35, y 56..58,
  // last at z 20 over x 44..45, y 56..58, each with five voxels of headroom (where the
  // next steps, one up and one along, do not stand in it).
  for (int x = 34; x <= 35; ++x) {
    for (int y = 56; y <= 58; ++y) EXPECT_EQ(color(x, y, 3), kGrey) << x << "," << y;
    for (int z = 4; z <= 8; ++z) EXPECT_FALSE(solid(x, 56, z)) << x << "," << z;
    EXPECT_EQ(color(x, 57, 4), kGrey);  // the second step
    EXPECT_EQ(color(x, 58, 5), kGrey);  // the third
  }
  for (int x = 44; x <= 45; ++x)
    for (int y = 56; y <= 58; ++y) {
      EXPECT_EQ(color(x, y, 20), kGrey) << x << "," << y;
      for (int z = 21; z <= 25; ++z) EXPECT_FALSE(solid(x, y, z)) << x << "," << y << "," << z;
    }
  // The patches beside the first step are the deck's, not the stair's.
  EXPECT_NE(color(34, 55, 2), kGrey);
  EXPECT_FALSE(solid(34, 55, 3));
}

TEST_F(BuildGarage, DrawsOneRandomValueForTheFloorShade) {
  RandomState expected;
  random_seed(expected, 1);
  random_u32(expected);
  EXPECT_EQ(random_u32(garage_->random), random_u32(expected));
  // The field is seed 1's: z = 106.25418853759766, so 12.439373 and 17.560627 among its values.
  FloorShadeField field;
  generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, 106.25418853759766f);
  EXPECT_EQ(garage_->field.values, field.values);
}

TEST_F(BuildGarage, DependsOnTheSeedOnlyThroughTheFloorShade) {
  const std::unique_ptr<SeededGarage> other = make_seeded_garage(20261222);
  ASSERT_TRUE(other);
  const VoxelWorld& world = other->world;
  const GarageLists& lists = other->lists;
  ASSERT_NE(other->field.values, garage_->field.values);
  // The same solid voxels, spaces and boxes; the fixed colours where they were.
  EXPECT_TRUE(std::ranges::equal(solid_columns(world), solid_columns(garage_->world)));
  ASSERT_EQ(lists.parking_spaces.size(), garage_->lists.parking_spaces.size());
  for (size_t i = 0; i < lists.parking_spaces.size(); ++i) {
    EXPECT_TRUE(same_space(lists.parking_spaces[i], garage_->lists.parking_spaces[i])) << i;
  }
  EXPECT_EQ(std::memcmp(lists.blocked_boxes.data(), garage_->lists.blocked_boxes.data(),
                        sizeof(BlockedBox) * garage_->lists.blocked_boxes.size()),
            0);
  long long differing_fixed = 0;
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y)
      for (int z = 0; z < kWorldZ; ++z) {
        VoxelColor c = voxel_color(garage_->world, x, y, z);
        bool fixed = c == kGrey || c == kWhite || c == kDark || c == kRedBrown;
        if (fixed && voxel_color(world, x, y, z) != c) ++differing_fixed;
      }
  EXPECT_EQ(differing_fixed, 0);
}

}  // namespace
}  // namespace garagegen
