#include "tools/map_analysis/solid_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <random>
#include <vector>

#include "world/map_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

void expect_box(const VoxelBox& box, VoxelBox want) {
  EXPECT_EQ(box.x0, want.x0);
  EXPECT_EQ(box.y0, want.y0);
  EXPECT_EQ(box.z0, want.z0);
  EXPECT_EQ(box.x1, want.x1);
  EXPECT_EQ(box.y1, want.y1);
  EXPECT_EQ(box.z1, want.z1);
}

SolidParts parts_of(const VoxelWorld& world, int max_listed = 100) {
  ColumnMasks masks = make_column_masks(world);
  EXPECT_TRUE(masks.bits);
  std::optional<SolidParts> parts = find_solid_parts(masks, max_listed);
  EXPECT_TRUE(parts.has_value());
  return parts.value_or(SolidParts{});
}

// One world, written as a map and read back, holding every shape of these tests in places
// of its own; one 80 MiB round trip instead of one per case.
class SolidPartsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = std::make_unique<VoxelWorld>(make_voxel_world());
    ASSERT_TRUE(world_allocated(*world_));
    VoxelWorld& w = *world_;
    // The ground slab with an arch: two legs and a bridge, and a block hanging from the bridge.
    fill_box(w, 0, 99, 0, 99, 0, 1, kGrey);
    fill_box(w, 10, 11, 10, 11, 2, 20, kGrey);
    fill_box(w, 30, 31, 10, 11, 2, 20, kGrey);
    fill_box(w, 10, 31, 10, 11, 21, 21, kGrey);
    fill_box(w, 20, 20, 10, 10, 15, 20, kGrey);
    // A floating cube 3 x 4 x 5.
    fill_box(w, 200, 202, 300, 303, 40, 44, kGrey);
    // Two floating cubes that share only an edge along z.
    fill_box(w, 300, 301, 300, 301, 30, 31, kGrey);
    fill_box(w, 302, 303, 302, 303, 30, 31, kGrey);
    // Two floating voxels that share only a corner.
    fill_column(w, 400, 400, 50, 50, kGrey);
    fill_column(w, 401, 401, 51, 51, kGrey);
    // A floating bar that touches the world's top.
    fill_box(w, 450, 460, 450, 450, 63, 63, kGrey);
    encode_and_reload(w);
  }
  static void TearDownTestSuite() {
    world_.reset();
  }
  static inline std::unique_ptr<VoxelWorld> world_;
};


TEST_F(SolidPartsTest, FindsEachFloatingPartWithItsExactBox) {
  SolidParts parts = parts_of(*world_);
  // Ground with arch and hanging block; the cube; two edge-touching cubes; two
  // corner-touching voxels; the top bar.
  EXPECT_EQ(parts.part_count, 7);
  EXPECT_EQ(parts.largest.voxels, 100 * 100 * 2 + 2 * 4 * 19 + 22 * 2 + 6);
  EXPECT_TRUE(parts.largest.reaches_ground);
  expect_box(parts.largest.box, {0, 0, 0, 99, 99, 21});

  EXPECT_EQ(parts.floating_count, 6);
  EXPECT_EQ(parts.floating_voxels, 60 + 8 + 8 + 1 + 1 + 11);
  ASSERT_EQ(parts.floating.size(), 6u);
  EXPECT_EQ(parts.floating[0].voxels, 60);
  expect_box(parts.floating[0].box, {200, 300, 40, 202, 303, 44});
  EXPECT_FALSE(parts.floating[0].reaches_ground);
  EXPECT_EQ(parts.floating[1].voxels, 11);
  expect_box(parts.floating[1].box, {450, 450, 63, 460, 450, 63});
  // Equal sizes keep column order: the cube at x 300 before the one at x 302.
  EXPECT_EQ(parts.floating[2].voxels, 8);
  expect_box(parts.floating[2].box, {300, 300, 30, 301, 301, 31});
  EXPECT_EQ(parts.floating[3].voxels, 8);
  expect_box(parts.floating[3].box, {302, 302, 30, 303, 303, 31});
  expect_box(parts.floating[4].box, {400, 400, 50, 400, 400, 50});
  expect_box(parts.floating[5].box, {401, 401, 51, 401, 401, 51});
}

TEST_F(SolidPartsTest, ListsOnlyTheLargestFloatingParts) {
  SolidParts parts = parts_of(*world_, 2);
  EXPECT_EQ(parts.floating_count, 6);
  EXPECT_EQ(parts.floating_voxels, 89);
  ASSERT_EQ(parts.floating.size(), 2u);
  EXPECT_EQ(parts.floating[0].voxels, 60);
  EXPECT_EQ(parts.floating[1].voxels, 11);
}

TEST(FindSolidParts, EmptyWorldHasNoParts) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  SolidParts parts = parts_of(world);
  EXPECT_EQ(parts.part_count, 0);
  EXPECT_EQ(parts.largest.voxels, 0);
  EXPECT_EQ(parts.floating_count, 0);
  EXPECT_TRUE(parts.floating.empty());
}

TEST(FindSolidParts, JoinsAcrossTheWholeWorld) {
  // A serpentine wall: rows along x joined at alternating ends, so the last row meets the
  // first only through every other row; with the whole world solid at z = 63 as a second,
  // floating part.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  for (int y = 0; y < 512; y += 2) {
    fill_box(world, 0, 511, y, y, 5, 6, kGrey);
    int end = (y / 2) % 2 == 0 ? 511 : 0;
    if (y + 2 < 512) fill_box(world, end, end, y, y + 2, 5, 6, kGrey);
  }
  fill_column(world, 0, 0, 0, 4, kGrey);
  fill_box(world, 0, 511, 0, 511, 63, 63, kGrey);
  SolidParts parts = parts_of(world);
  EXPECT_EQ(parts.part_count, 2);
  // 256 rows of 512 x 2, 255 joints of 2 voxels each, and the post at (0, 0).
  EXPECT_EQ(parts.largest.voxels, 256 * 512 * 2 + 255 * 2 + 5);
  EXPECT_TRUE(parts.largest.reaches_ground);
  expect_box(parts.largest.box, {0, 0, 0, 511, 510, 6});
  EXPECT_EQ(parts.floating_count, 1);
  ASSERT_EQ(parts.floating.size(), 1u);
  EXPECT_EQ(parts.floating[0].voxels, 512 * 512);
  expect_box(parts.floating[0].box, {0, 0, 63, 511, 511, 63});
}

TEST(FindSolidParts, AgreesWithAPlainFloodFillOnPartsStrewnOverTheWorld) {
  // Boxes strewn at random, some on the ground, and bars along x across the whole world, so
  // that parts cross every place where the rows of x may be split: each part against a
  // flood fill one voxel at a time, numbered by its first voxel in column order (x, y, z).
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::mt19937 random(11);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 600; ++i) {
    const int x = pick(508), y = pick(508), z = i % 4 == 0 ? 0 : pick(60);
    fill_box(world, x, x + pick(4), y, y + pick(4), z, z + pick(3), kGrey);
  }
  for (int i = 0; i < 6; ++i) {
    const int y = pick(512), z = pick(64);
    fill_box(world, pick(40), 511 - pick(40), y, y, z, z, kGrey);
  }
  ColumnMasks masks = make_column_masks(world);
  ASSERT_TRUE(masks.bits);
  std::vector<uint64_t> left(masks.bits.get(), masks.bits.get() + kColumnCount);
  std::vector<SolidPart> plain;  // in the order of their first voxels
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y)
      while (left[static_cast<size_t>(column_mask_index(x, y))] != 0) {
        const int z = std::countr_zero(left[static_cast<size_t>(column_mask_index(x, y))]);
        SolidPart part{0, VoxelBox{x, y, z, x, y, z}, false};
        std::vector<std::array<int, 3>> queue{{x, y, z}};
        left[static_cast<size_t>(column_mask_index(x, y))] &= ~(uint64_t{1} << z);
        while (!queue.empty()) {
          const auto [vx, vy, vz] = queue.back();
          queue.pop_back();
          ++part.voxels;
          part.reaches_ground |= vz == 0;
          VoxelBox& b = part.box;
          b.x0 = std::min(b.x0, vx), b.x1 = std::max(b.x1, vx), b.y0 = std::min(b.y0, vy);
          b.y1 = std::max(b.y1, vy), b.z0 = std::min(b.z0, vz), b.z1 = std::max(b.z1, vz);
          const int step[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
          for (const auto& d : step) {
            const int nx = vx + d[0], ny = vy + d[1], nz = vz + d[2];
            if (nx < 0 || nx >= kWorldX || ny < 0 || ny >= kWorldY || nz < 0 || nz >= kWorldZ) continue;
            uint64_t& word = left[static_cast<size_t>(column_mask_index(nx, ny))];
            if (((word >> nz) & 1) == 0) continue;
            word &= ~(uint64_t{1} << nz);
            queue.push_back({nx, ny, nz});
          }
        }
        plain.push_back(part);
      }
  std::optional<SolidParts> parts = find_solid_parts(masks, 100000);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->part_count, static_cast<int64_t>(plain.size()));
  EXPECT_GT(plain.size(), 300u);
  // The largest, first of equals; then the floating ones, largest first, ties in order.
  size_t largest = 0;
  for (size_t i = 1; i < plain.size(); ++i)
    if (plain[i].voxels > plain[largest].voxels) largest = i;
  EXPECT_EQ(parts->largest.voxels, plain[largest].voxels);
  expect_box(parts->largest.box, plain[largest].box);
  std::vector<SolidPart> floating;
  for (const SolidPart& part : plain)
    if (!part.reaches_ground) floating.push_back(part);
  std::stable_sort(floating.begin(), floating.end(),
                   [](const SolidPart& a, const SolidPart& b) { return a.voxels > b.voxels; });
  EXPECT_EQ(parts->floating_count, static_cast<int64_t>(floating.size()));
  ASSERT_EQ(parts->floating.size(), floating.size());
  for (size_t i = 0; i < floating.size(); ++i) {
    EXPECT_EQ(parts->floating[i].voxels, floating[i].voxels) << "floating part " << i;
    expect_box(parts->floating[i].box, floating[i].box);
  }
}

}  // namespace
}  // namespace garagegen
