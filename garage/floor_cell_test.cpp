#include "garage/floor_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace garagegen {
namespace {

FloorShadeField constant_field(float value) {
  FloorShadeField field;
  std::fill(field.values.begin(), field.values.end(), value);
  return field;
}

TEST(FloorCellIsMarked, PaintsTheGroundDeckBayLines) {
  struct Case {
    int32_t x, y;
    bool painted;
  };
  // The ground deck: L = 3, R = 508, level 0, slab from -1 (taken as 0) to 2.
  const Case cases[] = {
      {10, 38, false}, {10, 39, true}, {10, 56, true}, {10, 471, true}, {10, 472, false},  // rail-side edge bays
      {29, 20, true},   {47, 20, true},   {31, 20, false},   // bays along the y = 0 wall
      {482, 500, true}, {481, 500, true}, {480, 500, false},  // bays along the y = 511 wall
      {200, 95, true},  {200, 100, false}, {192, 100, true},  // central block, around the line y 94..96
      {192, 250, false},                                      // no markings on the ground under the ramps
      {93, 300, true},  {94, 300, true},  {95, 300, false},   // left double row, g = 94
      {100, 62, true},  {100, 63, true},  {100, 61, false}, {100, 64, false},
      {416, 300, true}, {417, 300, true}, {418, 300, false},  // right double row, g = 417
      {391, 80, true},  {443, 80, true},  {390, 80, false}, {444, 80, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floor_cell_is_marked(c.x, c.y, 0, 3, 508, 0), c.painted) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST(FloorCellIsMarked, MarksRampCellsAsTheCentralBlock) {
  // The same cell as on the ground under the ramps, on a ramp strip starting at z 5 and
  // measured from the edges of level 0.
  EXPECT_FALSE(floor_cell_is_marked(192, 250, 0, 0, 511, 0));
  EXPECT_TRUE(floor_cell_is_marked(192, 250, 5, 0, 511, 0));
  EXPECT_FALSE(floor_cell_is_marked(194, 250, 5, 0, 511, 0));
  EXPECT_FALSE(floor_cell_is_marked(192, 210, 5, 0, 511, 0));  // between the bands 151..201 and 231..281
}

TEST(FloorCellIsMarked, LeavesTheAislesBareFromLevelTwoUp) {
  int painted_level0 = 0;
  for (int level = 0; level <= 4; ++level) {
    for (int y = 38; y <= 474; ++y) {
      for (int x = 29; x <= 482; ++x) {
        if (x >= 174 && x <= 338) continue;  // the central block is not an aisle
        bool painted = floor_cell_is_marked(x, y, 0, 3, 508, level);
        if (level >= 2) {
          ASSERT_FALSE(painted) << x << "," << y << " level " << level;
        }
        if (level == 0 && painted) ++painted_level0;
      }
    }
  }
  EXPECT_GT(painted_level0, 0);
}

TEST(FloorSlabColor, TintsEachLevel) {
  // Shade 10 on levels 0 to 4: grey, magenta, yellow, cyan, grey.
  const VoxelColor expected[5] = {0x804A4A4Au, 0x80544A54u, 0x8054544Au, 0x804A5454u, 0x804A4A4Au};
  for (int level = 0; level < 5; ++level) EXPECT_EQ(floor_slab_color(10, level), expected[level]) << level;
  EXPECT_EQ(floor_line_color(10), 0x80F5F5F5u);
  EXPECT_EQ(floor_slab_color(95, 1), 0x80FE9FFEu);  // the largest shade that never carries
}

TEST(DrawFloorCell, DrawsTheSlabAndPaintsItsTopVoxel) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  const FloorShadeField field = constant_field(12.9f);  // counts as shade 12
  const VoxelColor slab = floor_slab_color(12, 0), line = floor_line_color(12);
  ASSERT_EQ(line, 0x80F3F3F3u);
  draw_floor_cell(world, field, 10, 39, -1, 2, 3, 508, 0);  // painted
  draw_floor_cell(world, field, 10, 38, -1, 2, 3, 508, 0);  // not painted
  const struct {
    int y, z;
    uint8_t solid;
    VoxelColor color;
  } expected[] = {
      {39, 0, 1, slab}, {39, 1, 1, slab}, {39, 2, 1, line}, {39, 3, 0, 0},
      {38, 0, 1, slab}, {38, 1, 1, slab}, {38, 2, 1, slab}, {38, 3, 0, 0},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(is_solid(world, 10, e.y, e.z), e.solid != 0) << e.y << "," << e.z;
    EXPECT_EQ(voxel_color(world, 10, e.y, e.z), e.color) << e.y << "," << e.z;
  }
  // z0 = -1 draws from 0, and the marking rule then sees 0: the ground under the ramps.
  draw_floor_cell(world, field, 192, 250, -1, 2, 3, 508, 0);
  EXPECT_EQ(voxel_color(world, 192, 250, 2), slab);
  // Drawn on a ramp from 5 the same cell is painted, with the tint of its level.
  draw_floor_cell(world, field, 192, 250, 5, 8, 0, 511, 2);
  EXPECT_EQ(voxel_color(world, 192, 250, 5), floor_slab_color(12, 2));
  EXPECT_EQ(voxel_color(world, 192, 250, 8), line);
  EXPECT_EQ(voxel_color(world, 192, 250, 2), slab);  // the ground slab stays below
  EXPECT_EQ(is_solid(world, 192, 250, 3), 0);
  EXPECT_EQ(is_solid(world, 192, 250, 4), 0);
}

TEST(DrawFloorArea, CoversExactlyItsRectangleAndNeverReorders) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  const FloorShadeField field = constant_field(10.0f);
  draw_floor_area(world, field, 5, 4, 0, 511, 0, 2, 3, 508, 0);  // x0 > x1
  draw_floor_area(world, field, 0, 511, 9, 8, 0, 2, 3, 508, 0);  // y0 > y1
  EXPECT_EQ(count_solid(world), 0);
  draw_floor_area(world, field, 20, 22, 100, 101, 4, 6, 3, 508, 1);
  EXPECT_EQ(count_solid(world), 3 * 2 * 3);
  for (int x = 20; x <= 22; ++x)
    for (int y = 100; y <= 101; ++y) EXPECT_EQ(voxel_color(world, x, y, 4), 0x80544A54u);
  // (20..22, 100..101) lies in the left edge bays (x < L + 26), between lines: unpainted.
  EXPECT_EQ(voxel_color(world, 21, 101, 6), 0x80544A54u);
}

// Every voxel of two worlds, compared column by column.
void expect_same_worlds(const VoxelWorld& got, const VoxelWorld& want, const char* what) {
  int differing = 0;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      bool same = solid_column(got, x, y) == solid_column(want, x, y);
      for (int z = 0; z < kWorldZ && same; ++z) same = voxel_color(got, x, y, z) == voxel_color(want, x, y, z);
      if (!same && ++differing <= 3) ADD_FAILURE() << what << ": column (" << x << ", " << y << ") differs";
    }
  }
  EXPECT_EQ(differing, 0) << what;
}

// A large area is drawn on threads, a small one on the caller's; either way it must be
// what drawing each cell in turn gives, on shades from the garage's own noise and on a
// field with more shades than the threads count colours for.
TEST(DrawFloorArea, LargeAreasDrawAsCellByCell) {
  FloorShadeField noise;
  generate_floor_shade(noise, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, 77.0f);
  FloorShadeField many_shades;
  for (size_t i = 0; i < many_shades.values.size(); ++i) many_shades.values[i] = static_cast<float>(i % 509);
  struct Case {
    const char* what;
    const FloorShadeField* field;
    int32_t x0, x1, y0, y1, z0, z1, level;
  };
  const Case cases[] = {
      {"a ground deck", &noise, 3, 508, 0, 511, -1, 2, 0},
      {"an upper deck", &noise, 45, 466, 0, 511, 17, 20, 2},
      {"a slab of one voxel, the marked cells only painted", &noise, 0, 511, 0, 511, 9, 9, 3},
      {"no slab, only the marked top voxels", &noise, 0, 511, 100, 300, 30, 29, 1},
      {"a narrow tall area", &noise, 200, 231, 0, 511, 5, 8, 1},
      {"more shades than are counted", &many_shades, 3, 508, 0, 511, 0, 2, 0},
      {"a small area", &noise, 100, 110, 100, 110, 4, 7, 4},
  };
  for (const Case& c : cases) {
    VoxelWorld drawn = make_voxel_world();
    VoxelWorld plain = make_voxel_world();
    ASSERT_TRUE(world_allocated(drawn) && world_allocated(plain));
    // Something under the area first, which the area's slabs partly cover.
    fill_box(drawn, 0, 511, 0, 511, 0, 30, 0x80112233u);
    fill_box(plain, 0, 511, 0, 511, 0, 30, 0x80112233u);
    draw_floor_area(drawn, *c.field, c.x0, c.x1, c.y0, c.y1, c.z0, c.z1, 3, 508, c.level);
    for (int32_t y = c.y0; y <= c.y1; ++y)
      for (int32_t x = c.x0; x <= c.x1; ++x) draw_floor_cell(plain, *c.field, x, y, c.z0, c.z1, 3, 508, c.level);
    expect_same_worlds(drawn, plain, c.what);
  }
}

// Areas drawn in one pass are what drawing them one after another gives, also where they
// overlap (a later area's voxels over an earlier one's), past the areas one pass takes, and
// with empty areas among them; on threads (large areas) and without (small ones).
TEST(DrawFloorAreas, OnePassIsTheAreasOneAfterAnother) {
  FloorShadeField noise;
  generate_floor_shade(noise, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, 3.0f);
  const std::vector<FloorArea> decks = {
      {3, 508, 0, 511, -1, 2, 3, 508, 0},
      {43, 468, 0, 511, 16, 19, 43, 468, 1},
      {83, 428, 0, 511, 33, 36, 83, 428, 2},
      {123, 388, 0, 511, 50, 53, 123, 388, 3},
  };
  std::vector<FloorArea> overlapping;
  for (int i = 0; i < 11; ++i) {
    // Each over the one before it: the same voxels, other levels' tints and marks.
    overlapping.push_back({20 + 30 * i, 200 + 25 * i, 10 * i, 300 + 15 * i, 4 + (i % 3), 8, 3, 508, i % 5});
  }
  overlapping.insert(overlapping.begin() + 5, FloorArea{9, 8, 0, 511, 0, 2, 3, 508, 0});  // empty
  const std::vector<FloorArea> small = {{10, 20, 30, 40, 5, 7, 3, 508, 1}, {15, 25, 35, 45, 6, 6, 3, 508, 2}};
  // Ramps: hundreds of strips one column wide, rising and falling, that meet on a shared row
  // and lie over the strips of the level below.
  std::vector<FloorArea> strips;
  for (int level = 0; level < 3; ++level) {
    for (int32_t x = 180; x <= 340; ++x) {
      const int32_t rising = 3 + 16 * level + (x - 180) / 10, falling = 19 + 16 * level - (x - 180) / 10;
      strips.push_back({x, x, 250, 400, rising, rising + 3, 3, 508, level});
      strips.push_back({x, x, 100, 250, falling, falling + 3, 3, 508, level});
    }
  }
  struct Case {
    const char* what;
    const std::vector<FloorArea>* areas;
  };
  for (const Case c : {Case{"decks", &decks}, Case{"overlapping", &overlapping}, Case{"small", &small},
                       Case{"ramp strips", &strips}}) {
    const std::vector<FloorArea>* areas = c.areas;
    VoxelWorld together = make_voxel_world();
    VoxelWorld apart = make_voxel_world();
    ASSERT_TRUE(world_allocated(together) && world_allocated(apart));
    draw_floor_areas(together, noise, *areas);
    for (const FloorArea& a : *areas)
      draw_floor_area(apart, noise, a.x0, a.x1, a.y0, a.y1, a.z0, a.z1, a.x_left, a.x_right, a.level);
    expect_same_worlds(together, apart, c.what);
  }
}

}  // namespace
}  // namespace garagegen
