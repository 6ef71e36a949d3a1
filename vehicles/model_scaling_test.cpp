#include "vehicles/model_scaling.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vehicles/kv6_reader.h"
#include "vehicles/kv6_test_support.h"

namespace garagegen {
namespace {

// Source cell x of a model n x 1 x 1 coloured 1 + x; the first target x each colour
// reaches (when enlarged, the cell the forward mapping sends it to).
std::vector<int> target_of_each_x(int32_t xsize, float factor) {
  VehicleModel model = empty_model(xsize, 1, 1);
  for (int x = 0; x < xsize; ++x) cell(model, x, 0, 0) = 0x80000001u + static_cast<uint32_t>(x);
  const auto scaled = scale_model(model, factor);
  std::vector<int> targets(static_cast<size_t>(xsize), -1);
  if (!scaled) return targets;
  for (int tx = 0; tx < scaled->xsize; ++tx) {
    const VoxelColor c = cell(*scaled, tx, 0, 0);
    if (c != 0 && targets[c - 0x80000001u] < 0) targets[c - 0x80000001u] = tx;
  }
  return targets;
}

// The source x whose colour each target x of that model takes; -1 for an empty target.
std::vector<int> source_of_each_x(int32_t xsize, float factor) {
  VehicleModel model = empty_model(xsize, 1, 1);
  for (int x = 0; x < xsize; ++x) cell(model, x, 0, 0) = 0x80000001u + static_cast<uint32_t>(x);
  const auto scaled = scale_model(model, factor);
  std::vector<int> sources;
  if (!scaled) return sources;
  for (int tx = 0; tx < scaled->xsize; ++tx) {
    const VoxelColor c = cell(*scaled, tx, 0, 0);
    sources.push_back(c == 0 ? -1 : static_cast<int>(c - 0x80000001u));
  }
  return sources;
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

TEST(ScaleModel, EnlargedTargetTakesTheNearestSourceAtOrBelow) {
  struct Case {
    int32_t xsize;
    float factor;
    std::vector<int> sources;  // source x of target x = 0, 1, ...
  };
  const Case cases[] = {
      {5, 1.5f, {0, 1, 1, 2, 3, 3, 4}},  // forward 0, 1, 3, 4, 6: targets 2 and 5 take 1 and 3
      {3, 2.0f, {0, 0, 1, 1, 2}},        // forward 0, 2, 4
      {2, 3.0f, {0, 0, 0, 1}},           // forward 0, 3; the last source stops the model
      {1, 3.0f, {0}},                    // a size of 1 stays 1
      // 1.13f is 1.12999999523...: 8 * 1.13f is 9.03999996..., so source 8 goes to 9 and
      // target 8 takes 7 (7 * 1.13f = 7.90999996...).
      {9, static_cast<float>(113) * 0.01f, {0, 1, 2, 3, 4, 5, 6, 7, 7, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(source_of_each_x(c.xsize, c.factor), c.sources) << c.xsize << " x " << c.factor;
  }
}

TEST(ScaleModel, EnlargedModelHasNoEmptyPlanes) {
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
        // Target 2k and 2k + 1 both take source k; target 4, the last, takes source 2.
        EXPECT_EQ(cell(*scaled, x, y, z), cell(model, x / 2, y / 2, z / 2)) << x << "," << y << "," << z;
      }
    }
  }
}

TEST(ScaleModel, EnlargedEmptySourceCellsStayEmpty) {
  // One solid cell in the middle of a 3 x 3 x 3 model: at factor 2 it covers target 2..3
  // on each axis, and everything else stays empty.
  VehicleModel model = empty_model(3, 3, 3);
  cell(model, 1, 1, 1) = 0x80123456;
  const auto scaled = scale_model(model, 2.0f);
  ASSERT_TRUE(scaled);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      for (int z = 0; z < 5; ++z) {
        const bool inside = x >= 2 && x <= 3 && y >= 2 && y <= 3 && z >= 2 && z <= 3;
        EXPECT_EQ(cell(*scaled, x, y, z), inside ? 0x80123456u : 0u) << x << "," << y << "," << z;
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


// The filled cells of a model split into parts joined through shared faces.
int count_face_joined_parts(const VehicleModel& model) {
  std::vector<uint8_t> seen(model_cell_count(model), 0);
  std::vector<std::array<int, 3>> stack;
  int parts = 0;
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y) {
      for (int z = 0; z < model.zsize; ++z) {
        const size_t start = model_cell_index(model, x, y, z);
        if (model.voxels[start] == 0 || seen[start]) continue;
        ++parts;
        seen[start] = 1;
        stack.push_back({x, y, z});
        while (!stack.empty()) {
          const std::array<int, 3> c = stack.back();
          stack.pop_back();
          static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
          for (const auto& d : kSteps) {
            const int nx = c[0] + d[0], ny = c[1] + d[1], nz = c[2] + d[2];
            if (nx < 0 || ny < 0 || nz < 0 || nx >= model.xsize || ny >= model.ysize || nz >= model.zsize) continue;
            const size_t i = model_cell_index(model, nx, ny, nz);
            if (model.voxels[i] == 0 || seen[i]) continue;
            seen[i] = 1;
            stack.push_back({nx, ny, nz});
          }
        }
      }
    }
  }
  return parts;
}

uint64_t fnv1a64_of_cells(const VehicleModel& model) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < model_cell_count(model); ++i) {
    for (int b = 0; b < 4; ++b) {
      h ^= (model.voxels[i] >> (8 * b)) & 0xff;
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

const char* const kRealModels[] = {"block.kv6", "flagpost.kv6", "figure_lying.kv6", "desk_lamp.kv6",
                                   "snake.kv6", "wood_board.kv6"};
// The factors of -r 113, 150, 200 and 300 as the generation pass forms them.
const float kEnlargingFactors[] = {113 * 0.01f, 150 * 0.01f, 200 * 0.01f, 300 * 0.01f};

TEST(ScaleModel, EnlargedRealModelsHoldTogetherAndKeepTheirForwardCells) {
  if (!real_kv6_folder_present()) GTEST_SKIP() << kRealKv6Absent;
  for (const char* name : kRealModels) {
    const auto model = load_kv6_model(kRealKv6Folder + "/" + name);
    ASSERT_TRUE(model) << name;
    const int parts = count_face_joined_parts(*model);
    for (float factor : kEnlargingFactors) {
      const auto scaled = scale_model(*model, factor);
      ASSERT_TRUE(scaled) << name << " x " << factor;
      // Each source cell becomes a box of target cells, and boxes of face neighbours
      // share a face: enlarging neither joins nor splits parts.
      EXPECT_EQ(count_face_joined_parts(*scaled), parts) << name << " x " << factor;
      bool forward_kept = true;
      for (int x = 0; x < model->xsize; ++x) {
        for (int y = 0; y < model->ysize; ++y) {
          for (int z = 0; z < model->zsize; ++z) {
            const int tx = static_cast<int>(x * double{factor});
            const int ty = static_cast<int>(y * double{factor});
            const int tz = static_cast<int>(z * double{factor});
            forward_kept = forward_kept && cell(*scaled, tx, ty, tz) == cell(*model, x, y, z);
          }
        }
      }
      EXPECT_TRUE(forward_kept) << name << " x " << factor;
    }
  }
}

TEST(ScaleModel, ShrunkRealModelsAreWhatTheForwardMappingMade) {
  if (!real_kv6_folder_present()) GTEST_SKIP() << kRealKv6Absent;
  struct Case {
    const char* name;
    float factor;
    uint64_t hash;  // FNV-1a of the cells, from the forward mapping before enlarging changed
  };
  const Case cases[] = {
      {"snake.kv6", 50 * 0.01f, 0x0b204731aa2962d5},
      {"snake.kv6", 13 * 0.01f, 0xe4cabbe886dd31d5},
      {"desk_lamp.kv6", 70 * 0.01f, 0x354fda4d80e479a5},
      {"wood_board.kv6", 99 * 0.01f, 0x26bd6673a500bffd},
      {"figure_lying.kv6", 0.125f, 0x7cb374a2a84934a5},
  };
  for (const Case& c : cases) {
    const auto model = load_kv6_model(kRealKv6Folder + "/" + c.name);
    ASSERT_TRUE(model) << c.name;
    const auto scaled = scale_model(*model, c.factor);
    ASSERT_TRUE(scaled) << c.name;
    EXPECT_EQ(fnv1a64_of_cells(*scaled), c.hash) << c.name << " x " << c.factor;
  }
}

}  // namespace
}  // namespace garagegen
