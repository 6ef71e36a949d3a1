#include "vehicles/model_scaling.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "vehicles/kv6_reader.h"

namespace garagegen {
namespace {

VehicleModel empty_model(int32_t xsize, int32_t ysize, int32_t zsize) {
  VehicleModel model;
  model.xsize = xsize;
  model.ysize = ysize;
  model.zsize = zsize;
  model.voxels.reset(new VoxelColor[model_cell_count(model)]());
  return model;
}

VoxelColor& cell(VehicleModel& model, int x, int y, int z) { return model.voxels[model_cell_index(model, x, y, z)]; }

VoxelColor cell(const VehicleModel& model, int x, int y, int z) { return model.voxels[model_cell_index(model, x, y, z)]; }

// Source cell x of a model n x 1 x 1 coloured 1 + x; which target x each colour reaches.
std::vector<int> target_of_each_x(int32_t xsize, float factor) {
  VehicleModel model = empty_model(xsize, 1, 1);
  for (int x = 0; x < xsize; ++x) cell(model, x, 0, 0) = 0x80000001u + static_cast<uint32_t>(x);
  const auto scaled = scale_model(model, factor);
  std::vector<int> targets(static_cast<size_t>(xsize), -1);
  if (!scaled) return targets;
  for (int tx = 0; tx < scaled->xsize; ++tx) {
    const VoxelColor c = cell(*scaled, tx, 0, 0);
    if (c != 0) targets[c - 0x80000001u] = tx;
  }
  return targets;
}

TEST(ScaledSize, Table) {
  struct Case {
    int32_t size;
    float factor;
    int32_t expected;
  };
  const Case cases[] = {
      {5, 0.5f, 3},      // trunc(4 * 0.5) + 1
      {3, 2.0f, 5},      // trunc(2 * 2) + 1
      {8, 0.125f, 1},    // trunc(7 * 0.125) = 0
      {9, 0.125f, 2},    // trunc(8 * 0.125) = 1
      {1, 0.125f, 1},    // a size of 1 stays 1 for every factor
      {1, 3.0f, 1},
      {5, 1.5f, 7},      // trunc(4 * 1.5) + 1
      {1024, 3.0f, 3070},
      // 0.7f is 0.699999988...: 10 * 0.7f is 6.99999988 exactly, though it rounds to 7.0
      // in float. The exact product decides.
      {11, 0.7f, 7},
      {10, 0.0f, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaled_size(c.size, c.factor), c.expected) << c.size << " x " << c.factor;
  }
  // Far outside what scaling meets, the answer stays defined.
  EXPECT_EQ(scaled_size(1 << 30, 1e30f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(scaled_size(5, std::nanf("")), 0);
}

TEST(ScaleModel, SendsEachSourceCellToTruncatedProduct) {
  struct Case {
    int32_t xsize;
    float factor;
    std::vector<int> targets;  // target x of source x = 0, 1, ...; -1 when a later cell overwrote it
  };
  const Case cases[] = {
      {5, 0.5f, {-1, 0, -1, 1, 2}},   // 0 and 1 meet at 0, 2 and 3 at 1 (the later wins), 4 goes to 2
      {3, 2.0f, {0, 2, 4}},           // spread out to even cells
      {5, 1.5f, {0, 1, 3, 4, 6}},     // 2 and 5 stay empty
      {9, 0.125f, {-1, -1, -1, -1, -1, -1, -1, 0, 1}},  // x = 8 alone reaches 1
      {4, 1.0f, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(target_of_each_x(c.xsize, c.factor), c.targets) << c.xsize << " x " << c.factor;
  }
}

TEST(ScaleModel, SizesAndEmptyCellsOfAnEnlargedModel) {
  VehicleModel model = empty_model(3, 3, 3);
  for (size_t i = 0; i < model_cell_count(model); ++i) model.voxels[i] = 0x80000000u + static_cast<uint32_t>(i) + 1;
  const auto scaled = scale_model(model, 2.0f);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->xsize, 5);
  EXPECT_EQ(scaled->ysize, 5);
  EXPECT_EQ(scaled->zsize, 5);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      for (int z = 0; z < 5; ++z) {
        const bool even = x % 2 == 0 && y % 2 == 0 && z % 2 == 0;
        const VoxelColor expected = even ? cell(model, x / 2, y / 2, z / 2) : 0;
        EXPECT_EQ(cell(*scaled, x, y, z), expected) << x << "," << y << "," << z;
      }
    }
  }
}

TEST(ScaleModel, LastSourceCellInVisitingOrderWins) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> cells;  // source cells (x, y, z) of a 2 x 2 x 2 model, coloured 1, 2, ...
    VoxelColor expected;                  // the target (0, 0, 0) at factor 0.5
  };
  const Case cases[] = {
      {"a then b: b", {{0, 0, 0}, {1, 0, 0}}, 0x80000002},
      {"b empty: a stays", {{0, 0, 0}}, 0x80000001},
      {"larger x wins over larger y and z", {{1, 0, 0}, {0, 1, 1}}, 0x80000001},
      {"larger y wins over larger z", {{0, 1, 0}, {0, 0, 1}}, 0x80000001},
      {"larger z wins within a column", {{0, 0, 0}, {0, 0, 1}}, 0x80000002},
      {"nothing solid", {}, 0},
  };
  for (const Case& c : cases) {
    VehicleModel model = empty_model(2, 2, 2);
    uint32_t colour = 1;
    for (const auto& xyz : c.cells) cell(model, xyz[0], xyz[1], xyz[2]) = 0x80000000u + colour++;
    const auto scaled = scale_model(model, 0.5f);
    ASSERT_TRUE(scaled) << c.what;
    ASSERT_EQ(model_cell_count(*scaled), 1u) << c.what;
    EXPECT_EQ(scaled->voxels[0], c.expected) << c.what;
  }
}

TEST(ScaleModel, ScalesPivotsInFloat) {
  VehicleModel model = empty_model(2, 2, 2);
  model.xpivot = 4;
  model.ypivot = 2;
  model.zpivot = 1;
  const auto half = scale_model(model, 0.5f);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->xpivot, 2.0f);
  EXPECT_EQ(half->ypivot, 1.0f);
  EXPECT_EQ(half->zpivot, 0.5f);
  model.xpivot = 23.5001221f;
  const auto odd = scale_model(model, 0.13f);
  ASSERT_TRUE(odd);
  EXPECT_EQ(std::bit_cast<uint32_t>(odd->xpivot), std::bit_cast<uint32_t>(23.5001221f * 0.13f));
}

TEST(ScaleModel, LeavesTheSourceUnchanged) {
  VehicleModel model = empty_model(4, 3, 2);
  for (size_t i = 0; i < model_cell_count(model); ++i) model.voxels[i] = i % 3 ? 0x80000000u + uint32_t(i) : 0;
  model.xpivot = 1.5f;
  std::vector<VoxelColor> before(model.voxels.get(), model.voxels.get() + model_cell_count(model));
  const VoxelColor* grid = model.voxels.get();
  ASSERT_TRUE(scale_model(model, 0.5f));
  ASSERT_TRUE(scale_model(model, 3.0f));
  EXPECT_EQ(model.voxels.get(), grid);
  EXPECT_EQ(std::vector<VoxelColor>(model.voxels.get(), model.voxels.get() + model_cell_count(model)), before);
  EXPECT_EQ(model.xsize, 4);
  EXPECT_EQ(model.xpivot, 1.5f);
}

TEST(ScaleModel, GivesNothingPastTheReadersLimits) {
  struct Case {
    const char* what;
    int32_t xsize, ysize, zsize;
    float factor;
    bool builds;
  };
  const Case cases[] = {
      {"1024 cells along x exactly", 342, 1, 1, 3.0f, true},       // 341 * 3 + 1
      {"1027 cells along x", 343, 1, 1, 3.0f, false},
      {"1024 x 1024 x 67 cells, past 2^26", 342, 342, 23, 3.0f, false},
      {"a factor that is no number", 2, 2, 2, std::nanf(""), false},
      {"a negative factor", 2, 2, 2, -0.5f, false},
      {"an infinite factor", 2, 2, 2, std::numeric_limits<float>::infinity(), false},
      {"factor 0: one cell", 5, 5, 5, 0.0f, true},
  };
  for (const Case& c : cases) {
    VehicleModel model = empty_model(c.xsize, c.ysize, c.zsize);
    model.voxels[0] = 0x80000001;
    EXPECT_EQ(scale_model(model, c.factor).has_value(), c.builds) << c.what;
  }
  EXPECT_FALSE(scale_model(VehicleModel{}, 0.5f));  // no grid
}

}  // namespace
}  // namespace garagegen
