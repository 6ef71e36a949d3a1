#include "vehicles/kv6_writer.h"

#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/random.h"
#include "support/scoped_temp_dir.h"
#include "vehicles/kv6_reader.h"
#include "vehicles/kv6_test_support.h"

namespace garagegen {
namespace {

bool solid_at(const VehicleModel& model, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= model.xsize || y >= model.ysize || z >= model.zsize) return false;
  return cell(model, x, y, z) != 0;
}

bool is_surface(const VehicleModel& model, int x, int y, int z) {
  return solid_at(model, x, y, z) && (!solid_at(model, x - 1, y, z) || !solid_at(model, x + 1, y, z) ||
                                      !solid_at(model, x, y - 1, z) || !solid_at(model, x, y + 1, z) ||
                                      !solid_at(model, x, y, z - 1) || !solid_at(model, x, y, z + 1));
}

VoxelColor random_colour(RandomState& random) { return 0x80000000u | (random_u32(random) & 0xffffff) | 1; }

void expect_same_model(const VehicleModel& a, const VehicleModel& b) {
  ASSERT_EQ(a.xsize, b.xsize);
  ASSERT_EQ(a.ysize, b.ysize);
  ASSERT_EQ(a.zsize, b.zsize);
  EXPECT_EQ(std::bit_cast<uint32_t>(a.xpivot), std::bit_cast<uint32_t>(b.xpivot));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.ypivot), std::bit_cast<uint32_t>(b.ypivot));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.zpivot), std::bit_cast<uint32_t>(b.zpivot));
  size_t differ = 0;
  for (size_t i = 0; i < model_cell_count(a); ++i) differ += a.voxels[i] != b.voxels[i];
  EXPECT_EQ(differ, 0u);
}

TEST(EncodeKv6Model, WritesTheKnownBytesOfATinyModel) {
  VehicleModel model = empty_model(1, 1, 2);
  model.xpivot = 0.5f;
  model.ypivot = 0.5f;
  model.zpivot = 1.0f;
  cell(model, 0, 0, 1) = 0x80445566;  // top
  cell(model, 0, 0, 0) = 0x80112233;  // bottom
  // The layout of kv6_reader.h, worked out by hand.
  const std::vector<uint8_t> expected = {
      'K', 'v', 'x', 'l', 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,  // magic, sizes
      0, 0, 0, 0x3f, 0, 0, 0, 0x3f, 0, 0, 0x80, 0x3f,          // pivots 0.5, 0.5, 1
      2, 0, 0, 0,                                              // N
      0x66, 0x55, 0x44, 128, 0, 0, 1 | 2 | 4 | 8 | 16, 0,      // the top cell, file z 0
      0x33, 0x22, 0x11, 128, 1, 0, 1 | 2 | 4 | 8 | 32, 0,      // the bottom cell, file z 1
      2, 0, 0, 0,                                              // the x slice
      2, 0,                                                    // the column
  };
  EXPECT_EQ(encode_kv6_model(model), expected);
}

TEST(EncodeKv6Model, ListsOnlySurfaceCellsWithTheirVisibleFaces) {
  VehicleModel model = empty_model(3, 3, 3);
  for (size_t i = 0; i < model_cell_count(model); ++i) model.voxels[i] = 0x80000001;
  const std::vector<uint8_t> bytes = encode_kv6_model(model);
  // 27 cells of which the centre is hidden.
  ASSERT_EQ(bytes.size(), 32u + 26 * 8 + 3 * 4 + 9 * 2);
  EXPECT_EQ(bytes[28], 26);
  // x-slice counts 9, 8, 9; the centre column (1, 1) holds its top and bottom cells only.
  const size_t slices = 32 + 26 * 8;
  EXPECT_EQ(bytes[slices], 9);
  EXPECT_EQ(bytes[slices + 4], 8);
  EXPECT_EQ(bytes[slices + 8], 9);
  const size_t columns = slices + 12;
  const int expected_counts[9] = {3, 3, 3, 3, 2, 3, 3, 3, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes[columns + 2 * i], expected_counts[i]) << i;
  // Records of the centre column: after the 3 columns of x = 0 and the column (1, 0).
  const size_t centre = 32 + (9 + 3) * 8;
  EXPECT_EQ(bytes[centre + 4], 0);   // file z 0: the top
  EXPECT_EQ(bytes[centre + 6], 16);  // air above only
  EXPECT_EQ(bytes[centre + 8 + 4], 2);
  EXPECT_EQ(bytes[centre + 8 + 6], 32);  // air below only
  // The corner column (0, 0): its top cell has -x, -y and air above.
  EXPECT_EQ(bytes[32 + 6], 1 | 4 | 16);
  // Its middle cell (file z 1): -x and -y.
  EXPECT_EQ(bytes[32 + 8 + 6], 1 | 4);
}

TEST(EncodeKv6Model, EmptyModelIsAValidFileOfNoRecords) {
  const VehicleModel model = empty_model(2, 3, 4);
  const auto back = parse_kv6_model(encode_kv6_model(model));
  ASSERT_TRUE(back);
  expect_same_model(model, *back);
}

TEST(EncodeKv6Model, SolidRunsWithHiddenCellsColouredFromAboveReadBackExactly) {
  RandomState random;
  random_seed(random, 4);
  VehicleModel model = empty_model(9, 7, 12);
  model.xpivot = 4.25f;
  model.ypivot = -3.5f;
  model.zpivot = 23.5001221f;
  // One run per column (some columns empty), every cell its own colour at first.
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y) {
      const int bottom = static_cast<int>(random_u32(random) % 12);
      const int top = static_cast<int>(random_u32(random) % 14) - 1;
      for (int z = bottom; z <= top && z < model.zsize; ++z) cell(model, x, y, z) = random_colour(random);
    }
  }
  // Hidden cells take the colour of the surface cell above them.
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y) {
      VoxelColor above = 0;
      for (int z = model.zsize - 1; z >= 0; --z) {
        if (cell(model, x, y, z) == 0) continue;
        if (is_surface(model, x, y, z)) {
          above = cell(model, x, y, z);
        } else {
          cell(model, x, y, z) = above;
        }
      }
    }
  }
  const auto back = parse_kv6_model(encode_kv6_model(model));
  ASSERT_TRUE(back);
  expect_same_model(model, *back);
}

TEST(EncodeKv6Model, AnyModelReadsBackAsItsSurfaceFilledDown) {
  RandomState random;
  random_seed(random, 9);
  VehicleModel model = empty_model(8, 6, 20);
  for (size_t i = 0; i < model_cell_count(model); ++i) {
    if (random_unit(random) < 0.45) model.voxels[i] = random_colour(random);
  }
  // What the reader must make of it: each surface cell's colour from its cell down to the
  // cell above the next surface cell of the column; the last covers only its own cell.
  VehicleModel expected = empty_model(model.xsize, model.ysize, model.zsize);
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y) {
      std::vector<int> surface;
      for (int z = model.zsize - 1; z >= 0; --z) {
        if (is_surface(model, x, y, z)) surface.push_back(z);
      }
      for (size_t k = 0; k < surface.size(); ++k) {
        const int stop = k + 1 < surface.size() ? surface[k + 1] + 1 : surface[k];
        for (int z = surface[k]; z >= stop; --z) cell(expected, x, y, z) = cell(model, x, y, surface[k]);
      }
    }
  }
  const auto back = parse_kv6_model(encode_kv6_model(model));
  ASSERT_TRUE(back);
  expect_same_model(expected, *back);
}

TEST(SaveKv6Model, WritesAFileThatLoads) {
  ScopedTempDir scoped;
  ASSERT_FALSE(scoped.path.empty());
  const std::string& dir = scoped.path;
  VehicleModel model = empty_model(2, 2, 2);
  cell(model, 1, 0, 1) = 0x80abcdef;
  std::string reason;
  ASSERT_TRUE(save_kv6_model(model, dir + "/car.kv6", &reason)) << reason;
  const auto back = load_kv6_model(dir + "/car.kv6");
  ASSERT_TRUE(back);
  expect_same_model(model, *back);
  EXPECT_FALSE(save_kv6_model(model, dir + "/missing/car.kv6", &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace garagegen
