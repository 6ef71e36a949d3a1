#include "tools/map_analysis/column_masks.h"

#include <gtest/gtest.h>

namespace garagegen {
namespace {

TEST(SurfaceBits, AgreesWithIsSurfaceVoxel) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  // A solid block with a hidden core, a block against the world's corner and top, and a
  // lone voxel on the ground.
  fill_box(world, 10, 14, 20, 24, 3, 9, 0x80808080);
  fill_box(world, 0, 2, 0, 2, 60, 63, 0x80808080);
  fill_box(world, 509, 511, 509, 511, 0, 3, 0x80808080);
  fill_column(world, 30, 30, 0, 0, 0x80808080);
  ColumnMasks masks = make_column_masks(world);
  ASSERT_TRUE(masks.bits);
  const int xs[] = {0, 1, 2, 3, 9, 10, 12, 14, 15, 29, 30, 31, 508, 509, 510, 511};
  for (int x : xs) {
    for (int y : xs) {
      uint64_t expected = 0;
      for (int z = 0; z < kWorldZ; ++z)
        expected |= static_cast<uint64_t>(is_surface_voxel(world, x, y, z)) << z;
      EXPECT_EQ(surface_bits(masks, x, y), expected) << "column (" << x << ", " << y << ")";
    }
  }
  // The core of the first block is hidden: only its top and bottom layers are surface there.
  EXPECT_EQ(surface_bits(masks, 12, 22), (uint64_t{1} << 3) | (uint64_t{1} << 9));
}

TEST(StandingBits, NeedsAFloorAndThreeAirCells) {
  struct Case {
    uint64_t column;
    uint64_t places;
  };
  const Case cases[] = {
      {0, 0},                                     // nothing to stand on
      {0b1, 0b10},                                // the ground voxel: stand at z 1
      {0b1001, 0b10000},                          // ceiling at z 3 leaves two air cells: only its top
      {0b10001, 0b100010},                        // ceiling at z 4 leaves three: room below and on it
      {0b10001 | (uint64_t{1} << 62), (uint64_t{1} << 63) | 0b10 | (uint64_t{1} << 5)},  // cells above z 63 are air
      {uint64_t{1} << 63, 0},                     // the top voxel: the cell above is outside the world
      {~uint64_t{0}, 0},                          // all solid
  };
  for (const Case& c : cases) EXPECT_EQ(standing_bits(c.column), c.places) << std::hex << c.column;
}

}  // namespace
}  // namespace garagegen
