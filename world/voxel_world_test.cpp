#include "world/voxel_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace garagegen {
namespace {

constexpr VoxelColor kColour = 0x80123456;

// A fresh world for each test (the system hands its pages out zeroed, so this is cheap).
class VoxelWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_allocated(world_)); }
  static int solid_count(const VoxelWorld& world) { return static_cast<int>(count_solid(world)); }
  int solid_count() const { return solid_count(world_); }
  VoxelWorld world_ = make_voxel_world();
};

TEST(VoxelIndex, ZRunsFastestThenYThenX) {
  EXPECT_EQ(voxel_index(0, 0, 1), 1);
  EXPECT_EQ(voxel_index(0, 1, 0), 64);
  EXPECT_EQ(voxel_index(1, 0, 0), 32768);
  EXPECT_EQ(voxel_index(511, 511, 63), kVoxelCount - 1);
  EXPECT_EQ(column_index(0, 1), 1);
  EXPECT_EQ(column_index(1, 0), 512);
  EXPECT_EQ(column_index(511, 511), kColumnCount - 1);
}

TEST_F(VoxelWorldTest, FreshWorldIsEmpty) {
  VoxelWorld fresh = make_voxel_world();
  ASSERT_TRUE(world_allocated(fresh));
  for (uint64_t column : solid_columns(fresh)) ASSERT_EQ(column, 0u);
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y)
      for (int z = 0; z < kWorldZ; ++z) ASSERT_EQ(voxel_color(fresh, x, y, z), 0u);
  for (int x : {0, 255, 511})
    for (int y : {0, 100, 511})
      for (int z : {0, 31, 63}) EXPECT_EQ(is_surface_voxel(fresh, x, y, z), 0);
}

// A world touched ahead (small pages taken at once) holds what one left to its first touches
// holds: zeroed at first, then what was drawn, colours and all; a world touched ahead for
// its solid flags alone still takes colours where it is drawn.
TEST(TouchWorldAhead, HoldsTheSameWorldAsOneLeftAlone) {
  for (const int ahead : {0, 1, 2}) {  // left alone, ahead with colours, ahead for solid flags
    SCOPED_TRACE(ahead);
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    if (ahead > 0) touch_world_ahead(world, ahead == 1);
    EXPECT_EQ(count_solid(world), 0);
    for (int x : {0, 300, 511})
      for (int y : {0, 200, 511}) EXPECT_EQ(voxel_color(world, x, y, 40), 0u);
    fill_box(world, 0, 511, 0, 511, 0, 2, 0x80405060);
    fill_box(world, 100, 399, 256, 511, 30, 33, kColour);
    EXPECT_EQ(count_solid(world), 3 * kColumnCount + 4 * 300 * 256);
    EXPECT_EQ(voxel_color(world, 511, 511, 2), 0x80405060u);
    EXPECT_EQ(voxel_color(world, 399, 511, 33), kColour);
    EXPECT_EQ(voxel_color(world, 399, 255, 33), 0u);
    EXPECT_FALSE(is_solid(world, 400, 300, 30));
  }
}

TEST_F(VoxelWorldTest, FillColumn) {
  struct Case {
    const char* what;
    int z0, z1;
    VoxelColor colour;
    int solid_voxels;  // in the whole world afterwards, over a column solid from 0 to 9
  } cases[] = {
      {"one voxel above the run", 12, 12, kColour, 11},
      {"one voxel inside the run keeps the count", 5, 5, kColour, 10},
      {"z1 < z0 changes nothing", 6, 5, kColour, 10},
      {"colour 0 empties voxels", 3, 5, 0, 7},
      {"the whole column", 0, 63, kColour, 64},
  };
  for (const Case& t : cases) {
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    fill_column(world, 10, 20, 0, 9, 0x80FFFFFF);
    fill_column(world, 10, 20, t.z0, t.z1, t.colour);
    EXPECT_EQ(solid_count(world), t.solid_voxels) << t.what;
    for (int z = t.z0; z <= t.z1; ++z) {
      EXPECT_EQ(is_solid(world, 10, 20, z), t.colour ? 1 : 0) << t.what;
      EXPECT_EQ(voxel_color(world, 10, 20, z), t.colour) << t.what;
    }
  }
}

TEST_F(VoxelWorldTest, FillBoxReordersXAndYButNotZ) {
  fill_box(world_, 5, 3, 10, 8, 0, 0, kColour);
  EXPECT_EQ(solid_count(), 9);
  for (int x = 3; x <= 5; ++x)
    for (int y = 8; y <= 10; ++y) EXPECT_EQ(is_solid(world_, x, y, 0), 1);
  fill_box(world_, 3, 5, 8, 10, 0, 0, 0x80ABCDEF);  // the same box, ranges in order
  EXPECT_EQ(solid_count(), 9);
  EXPECT_EQ(voxel_color(world_, 5, 10, 0), 0x80ABCDEFu);
  fill_box(world_, 0, 1, 0, 1, 7, 2, kColour);  // z1 < z0: nothing
  EXPECT_EQ(solid_count(), 9);
}

// is_surface_voxel on one voxel whose six neighbours inside the world are solid, except
// the ones a case empties again.
TEST_F(VoxelWorldTest, SurfaceVoxelCases) {
  struct Case {
    const char* what;
    int x, y, z;
    int empty_dx, empty_dy, empty_dz;  // one neighbour emptied; all 0: none
    int surface;
  } cases[] = {
      {"x = 0, every neighbour inside solid", 0, 100, 30, 0, 0, 0, 0},
      {"x = 511", 511, 100, 30, 0, 0, 0, 0},
      {"y = 0", 100, 0, 30, 0, 0, 0, 0},
      {"y = 511", 100, 511, 30, 0, 0, 0, 0},
      {"z = 0", 100, 100, 0, 0, 0, 0, 0},
      {"z = 63", 100, 100, 63, 0, 0, 0, 0},
      {"corner (0, 0, 0)", 0, 0, 0, 0, 0, 0, 0},
      {"inside, all six solid", 100, 100, 30, 0, 0, 0, 0},
      {"only z + 1 empty", 100, 100, 30, 0, 0, 1, 1},
      {"only z - 1 empty", 100, 100, 30, 0, 0, -1, 1},
      {"only x - 1 empty", 100, 100, 30, -1, 0, 0, 1},
      {"only x + 1 empty", 100, 100, 30, 1, 0, 0, 1},
      {"only y - 1 empty", 100, 100, 30, 0, -1, 0, 1},
      {"only y + 1 empty", 100, 100, 30, 0, 1, 0, 1},
  };
  const int offsets[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (const Case& t : cases) {
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    for (const auto& o : offsets) {
      int x = t.x + o[0], y = t.y + o[1], z = t.z + o[2];
      if (x >= 0 && x < 512 && y >= 0 && y < 512 && z >= 0 && z < 64) fill_column(world, x, y, z, z, kColour);
    }
    if (t.empty_dx || t.empty_dy || t.empty_dz)
      fill_column(world, t.x + t.empty_dx, t.y + t.empty_dy, t.z + t.empty_dz, t.z + t.empty_dz, 0);
    EXPECT_EQ(is_surface_voxel(world, t.x, t.y, t.z), t.surface) << t.what;
  }
  EXPECT_EQ(is_surface_voxel(world_, 100, 100, 30), 0);  // an empty voxel
}

TEST_F(VoxelWorldTest, SolidCubeInAirShowsAllButItsCentre) {
  fill_box(world_, 40, 42, 50, 52, 10, 12, kColour);
  for (int x = 40; x <= 42; ++x)
    for (int y = 50; y <= 52; ++y)
      for (int z = 10; z <= 12; ++z) {
        bool centre = x == 41 && y == 51 && z == 11;
        EXPECT_EQ(is_surface_voxel(world_, x, y, z), centre ? 0 : 1) << x << " " << y << " " << z;
      }
}

// Single voxels, whole columns and colours without solid flags, against a plain record
// of what each voxel should hold.
TEST_F(VoxelWorldTest, PaintSetColumnAndColumnColours) {
  fill_column(world_, 3, 4, 0, 9, kColour);
  paint_voxel(world_, 3, 4, 5, 0x80000001);   // solid: the colour changes
  paint_voxel(world_, 3, 4, 20, 0x80000002);  // air: it stays air
  EXPECT_EQ(solid_count(), 10);
  EXPECT_EQ(voxel_color(world_, 3, 4, 5), 0x80000001u);
  EXPECT_EQ(voxel_color(world_, 3, 4, 4), kColour);
  EXPECT_FALSE(is_solid(world_, 3, 4, 20));
  EXPECT_EQ(solid_column(world_, 3, 4), 0x3FFull);

  VoxelColor colours[kWorldZ] = {};
  colours[0] = 0x80AAAAAA;
  colours[63] = 0x80BBBBBB;  // voxel 1 is solid with colour 0, as a map's hidden voxels are
  colours[2] = 0x80CCCCCC;   // not marked as coloured: not read
  set_column(world_, 3, 4, (uint64_t{1} << 63) | 3, (uint64_t{1} << 63) | 1, colours);
  EXPECT_EQ(solid_column(world_, 3, 4), (uint64_t{1} << 63) | 3);
  EXPECT_EQ(voxel_color(world_, 3, 4, 1), 0u);
  EXPECT_EQ(voxel_color(world_, 3, 4, 2), 0u);
  EXPECT_EQ(voxel_color(world_, 3, 4, 5), 0u);  // set_column sets every colour
  VoxelColor got[kWorldZ] = {};
  got[10] = 7;
  column_colors(world_, 3, 4, (uint64_t{1} << 63) | 1, got);
  EXPECT_EQ(got[0], 0x80AAAAAAu);
  EXPECT_EQ(got[63], 0x80BBBBBBu);
  EXPECT_EQ(got[10], 7u);  // not asked for: left alone
}

// fill_voxels is fill_column voxel by voxel: the bits asked for take their colours (0
// empties), the others stay, also when a call brings the colours past 255.
TEST_F(VoxelWorldTest, FillVoxelsIsFillColumnVoxelByVoxel) {
  VoxelWorld plain = make_voxel_world();
  ASSERT_TRUE(world_allocated(plain));
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  for (int round = 0; round < 40; ++round) {
    const int x = static_cast<int>(next() % 512), y = static_cast<int>(next() % 512);
    const uint64_t which = next() | (next() << 40);
    VoxelColor colours[kWorldZ];
    for (int z = 0; z < kWorldZ; ++z) {
      const uint64_t pick = next() % 10;
      colours[z] = pick == 0 ? 0 : 0x80000000u + static_cast<VoxelColor>(round * 64 + z) * (pick < 5 ? 1u : 7u);
    }
    fill_voxels(world_, x, y, which, colours);
    for (int z = 0; z < kWorldZ; ++z)
      if ((which >> z) & 1) fill_column(plain, x, y, z, z, colours[z]);
    ASSERT_EQ(solid_column(world_, x, y), solid_column(plain, x, y)) << round;
    for (int z = 0; z < kWorldZ; ++z) ASSERT_EQ(voxel_color(world_, x, y, z), voxel_color(plain, x, y, z)) << round;
  }
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y) ASSERT_EQ(solid_column(world_, x, y), solid_column(plain, x, y));
}

// Numbering colours ahead changes no voxel, passes colour 0 over, and may widen the
// storage: what was drawn before reads back, and so do the colours numbered.
TEST_F(VoxelWorldTest, NumberColoursAheadKeepsWhatIsDrawn) {
  fill_column(world_, 7, 8, 3, 5, kColour);
  std::vector<VoxelColor> colours = {0};
  for (int i = 0; i < 300; ++i) colours.push_back(0x80000000u + static_cast<VoxelColor>(i) * 31u);
  number_colours(world_, colours);
  EXPECT_EQ(solid_count(), 3);
  EXPECT_EQ(voxel_color(world_, 7, 8, 4), kColour);
  for (int i = 0; i < 300; ++i) fill_column(world_, i, 9, 1, 1, colours[static_cast<size_t>(i) + 1]);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(voxel_color(world_, i, 9, 1), colours[static_cast<size_t>(i) + 1]) << i;
  EXPECT_EQ(voxel_color(world_, 7, 8, 5), kColour);
  EXPECT_EQ(solid_count(), 303);
}

// A world keeps every colour whatever their number: past 255 and past 65,535 colours the
// storage widens, and every voxel drawn before keeps its colour through both steps.
TEST_F(VoxelWorldTest, KeepsEveryColourPastTheNarrowStorage) {
  struct Drawn {
    int x, y, z;
    VoxelColor colour;
  };
  std::vector<Drawn> drawn;
  const int kColours = 70000;
  for (int i = 0; i < kColours; ++i) {
    const Drawn d{i % 512, (i / 512) * 3 % 512, i % 64, 0x80000000u + static_cast<VoxelColor>(i) * 97u};
    fill_column(world_, d.x, d.y, d.z, d.z, d.colour);
    drawn.push_back(d);
    if (i == 254 || i == 255 || i == 65534 || i == 65535 || i == kColours - 1) {
      // Just below, at and beyond each widening: everything drawn so far still reads back.
      for (const Drawn& e : drawn) ASSERT_EQ(voxel_color(world_, e.x, e.y, e.z), e.colour) << i;
    }
  }
  // A colour first seen before a widening is still found as the same colour after it.
  fill_column(world_, 100, 100, 40, 41, 0x80000000u + 3u * 97u);
  EXPECT_EQ(voxel_color(world_, 100, 100, 41), 0x80000000u + 3u * 97u);
  EXPECT_EQ(voxel_color(world_, 3, 0, 3), 0x80000000u + 3u * 97u);
  EXPECT_EQ(voxel_color(world_, 511, 511, 0), 0u);
}

}  // namespace
}  // namespace garagegen
