#include "driver/generation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "garage/floor_shade.h"
#include "garage/garage_builder.h"
#include "garage/seeded_garage_test_support.h"
#include "support/output_capture_test_support.h"
#include "support/scoped_temp_dir.h"
#include "vehicles/kv6_test_support.h"
#include "vehicles/placement.h"
#include "world/start_areas.h"

namespace garagegen {
namespace {

OptionTable table(std::initializer_list<std::pair<char, const char*>> set) {
  OptionTable options;
  for (const auto& [c, text] : set) options.entries[static_cast<unsigned char>(c)] = std::string(text);
  return options;
}

// A small KV6 file: xs x ys columns, each one red voxel at file z 0 (the top), in a model
// zs high.
std::vector<uint8_t> tiny_kv6(int xs, int ys, int zs) {
  const Kv6Record red{0x00, 0x00, 0xff, 0x80, 0, 0, 0x3f};
  return kv6_file(xs, ys, zs, std::vector<std::vector<Kv6Record>>(static_cast<size_t>(xs * ys), {red}));
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Captured {
  VehicleLibrary library;
  std::string text;
};
Captured load_captured(const GeneratorSettings& settings) {
  Captured c;
  c.text = capture_output([&](FILE* out) { c.library = load_vehicle_library(settings, out); });
  return c;
}

TEST(DeriveSettings, DefaultsWithoutOptions) {
  const GeneratorSettings s = derive_settings(OptionTable{});
  EXPECT_EQ(s.vehicle_dir, "pg_cars/1337101_rot90");
  EXPECT_EQ(s.scale, 1.0f);
  EXPECT_EQ(s.recolor, 0);
  EXPECT_EQ(s.grouping, 0.4f);
  EXPECT_EQ(s.vehicle_count, 300);
}

TEST(DeriveSettings, ScaleIsPercentTimesFloatConstantClamped) {
  struct Case {
    const char* text;
    float scale;
  };
  const Case cases[] = {
      {"100", 1.0f},          // exactly 1: no model is rescaled
      {"50", 0.5f},
      {"13", 0.13f},
      // 15 times the float 0.01f (0x1.47ae14p-7) rounds to 0.149999991, one float below
      // 0.15f: the product is taken in single precision, not 0.15 rounded once.
      {"15", 0x1.333332p-3f},
      {"12", 0.125f},         // clamped at the low end
      {"0", 0.125f},
      {"abc", 0.125f},        // no number reads as 0
      {"300", 3.0f},
      {"1000", 3.0f},
      {"99999999999", 3.0f},  // saturates rather than wrapping to a negative percent
      {"-99999999999", 0.125f},
  };
  for (const Case& c : cases) EXPECT_EQ(derive_settings(table({{'r', c.text}})).scale, c.scale) << c.text;
}

TEST(DeriveSettings, GroupingAndCount) {
  struct Case {
    const char* text;
    float grouping;
  };
  const Case groupings[] = {
      {"0", 0.0f}, {"-4", 0.0f}, {"x", 0.0f}, {"1", 0.0f}, {"2", 0.5f},
      // 1 - 1/3 in double precision, stored: 0.666666687 (0x1.555556p-1). Worked out in
      // single precision it would be 0.666666627 (0x1.555554p-1).
      {"3", 0x1.555556p-1f},
      {"100", 0.99f}, {"1000", 0.99f}, {"99999999999", 0.99f},
  };
  for (const Case& c : groupings) EXPECT_EQ(derive_settings(table({{'g', c.text}})).grouping, c.grouping) << c.text;
  struct CountCase {
    const char* text;
    int32_t count;
  };
  const CountCase counts[] = {
      {"0", 0}, {"-7", -7}, {"5000", 5000}, {"99999999999", INT32_MAX}, {"abc", 0},
  };
  for (const CountCase& c : counts)
    EXPECT_EQ(derive_settings(table({{'n', c.text}})).vehicle_count, c.count) << c.text;
  const GeneratorSettings s = derive_settings(table({{'c', ""}, {'v', "my/cars"}}));
  EXPECT_EQ(s.recolor, 1);
  EXPECT_EQ(s.vehicle_dir, "my/cars");
}

TEST(RotationCode, LaterWordWins) {
  struct Case {
    const char* path;
    int32_t code;
  };
  const Case cases[] = {
      {"pg_cars/1337101_rot90/van.kv6", 1},
      {"cars/van_rot180.kv6", 2},
      {"a_rot90/b_rot270.kv6", 3},
      {"x_rot270/y_rot90.kv6", 3},  // the order of the tests decides, not the place in the path
      {"rot180_rot90.kv6", 2},
      {"cars/van.kv6", 0},
      {"cars/ROT90.kv6", 0},  // case counts
  };
  for (const Case& c : cases) EXPECT_EQ(rotation_code(c.path), c.code) << c.path;
}

TEST(LoadVehicleLibrary, UnreadableFileIsWarnedAndTheRestStayInStep) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path + "/a_rot180");
  write_bytes(dir.path + "/a_rot180/first_rot270.kv6", tiny_kv6(2, 3, 4));
  ASSERT_EQ(symlink("nowhere.kv6", (dir.path + "/a_rot180/second.kv6").c_str()), 0);  // dangling link
  write_bytes(dir.path + "/a_rot180/third.kv6", tiny_kv6(5, 1, 2));
  write_bytes(dir.path + "/a_rot180/notes.txt", {'h', 'i'});  // not matched by the mask
  GeneratorSettings settings;
  settings.vehicle_dir = dir.path;
  const Captured c = load_captured(settings);
  EXPECT_EQ(c.text, "Found 3 vehicles in directory '" + dir.path + "'\n" + "Warning: couldn't read '" + dir.path +
                        "/a_rot180/second.kv6'\n");
  ASSERT_EQ(c.library.models.size(), 2u);
  EXPECT_EQ(c.library.models[0].xsize, 2);
  EXPECT_EQ(c.library.models[1].xsize, 5);
  EXPECT_EQ(c.library.rotations, (std::vector<int32_t>{3, 2}));
}

TEST(LoadVehicleLibrary, ScalesAndWarnsForModelsScalingRefuses) {
  ScopedTempDir dir;
  write_bytes(dir.path + "/a.kv6", tiny_kv6(5, 5, 3));
  write_bytes(dir.path + "/b.kv6", tiny_kv6(400, 1, 1));   // 1198 long at scale 3: past the side limit
  write_bytes(dir.path + "/c.kv6", {'K', 'v', 'x', 'L'});  // wrong magic
  ASSERT_EQ(mkfifo((dir.path + "/d.kv6").c_str(), 0600), 0);  // no regular file; must not block
  GeneratorSettings settings;
  settings.vehicle_dir = dir.path;
  settings.scale = 3.0f;
  const Captured c = load_captured(settings);
  EXPECT_EQ(c.text, "Found 4 vehicles in directory '" + dir.path + "'\n" + "Warning: couldn't read '" + dir.path +
                        "/b.kv6'\n" + "Warning: couldn't read '" + dir.path + "/c.kv6'\n" +
                        "Warning: couldn't read '" + dir.path + "/d.kv6'\n");
  ASSERT_EQ(c.library.models.size(), 1u);
  EXPECT_EQ(c.library.models[0].xsize, 13);  // trunc(4 * 3) + 1
  EXPECT_EQ(c.library.models[0].zsize, 7);
  EXPECT_EQ(c.library.rotations, std::vector<int32_t>{0});
}

TEST(LoadVehicleLibrary, MissingDirectoryFindsNothing) {
  GeneratorSettings settings;
  settings.vehicle_dir = "/nonexistent/garagegen/cars";
  const Captured c = load_captured(settings);
  EXPECT_EQ(c.text, "Found 0 vehicles in directory '/nonexistent/garagegen/cars'\n");
  EXPECT_TRUE(c.library.models.empty());
}

// Each start area is the box that its team's debug outline encloses: the outline's
// columns span exactly the area's bounds.
TEST(DefaultStartAreas, AreTheBoxesTheDebugOutlinesEnclose) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  paint_debug_regions(world);
  const std::vector<StartArea> areas = default_start_areas();
  ASSERT_EQ(areas.size(), 2u);
  const VoxelColor colours[] = {0x806060ff, 0x8030d030};
  for (size_t i = 0; i < areas.size(); ++i) {
    int x0 = kWorldX, y0 = kWorldY, x1 = -1, y1 = -1;
    for (int x = 0; x < kWorldX; ++x) {
      for (int y = 0; y < kWorldY; ++y) {
        if (voxel_color(world, x, y, 0) != colours[i]) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    EXPECT_EQ(std::vector<int>({areas[i].x0, areas[i].y0, areas[i].x1, areas[i].y1}),
              std::vector<int>({x0, y0, x1, y1}))
        << areas[i].name;
  }
  EXPECT_EQ(areas[0].name, "blue");
  EXPECT_EQ(areas[1].name, "green");
}

TEST(PaintDebugRegions, OutlinesOnlyTheListedColumnsColourOnly) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  fill_column(world, 100, 128, 0, 2, 0x80111111);
  paint_debug_regions(world);
  struct Case {
    int x, y;
    VoxelColor colour;  // 0: untouched
  };
  const Case cases[] = {
      {16, 128, 0x806060ff},  {127, 384, 0x806060ff}, {128, 128, 0x806060ff}, {128, 383, 0x806060ff},
      {128, 384, 0},          // the blue outline leaves this corner
      {15, 128, 0},           {129, 200, 0},
      {384, 128, 0x8030d030}, {495, 384, 0x8030d030}, {384, 384, 0x8030d030}, {384, 250, 0x8030d030},
      {496, 128, 0},          {383, 250, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(voxel_color(world, c.x, c.y, 0), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(voxel_color(world, c.x, c.y, 63), c.colour) << c.x << "," << c.y;
  }
  EXPECT_EQ(is_solid(world, 100, 128, 2), 1);
  EXPECT_EQ(is_solid(world, 100, 128, 3), 0);  // painted but still air
  EXPECT_EQ(voxel_color(world, 100, 128, 1), 0x806060ffu);
}

// The sample vehicles carry their length along the model's y axis, which rotation code 1
// turns along the depth of every bay: on a full default map each placed vehicle's
// footprint lies inside its bay (18 along the row, 26 deep from the row's line).
TEST(RunGeneration, SampleVehiclesStandInsideTheirBays) {
  GeneratorSettings settings;
  settings.vehicle_dir = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";
  const Captured c = load_captured(settings);
  ASSERT_GE(c.library.models.size(), 10u);
  const std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  ASSERT_TRUE(garage);
  PlacementResult result;
  capture_output([&](FILE* out) {
    result = place_vehicles(garage->world, garage->lists, garage->random, c.library.models, c.library.rotations, 300,
                            0.4f, 0, out);
  });
  ASSERT_GT(result.placed, 100);
  for (const PlacementRecord& r : result.records) {
    const ParkingSpace& s = r.space;
    // Along the row the bay holds the middle - 9 .. middle + 8; across it the row's line
    // lies 13 from the middle, so the bay's far cells are within 12 of the middle.
    const bool row_along_x = s.facing == 1 || s.facing == 3;
    const int32_t along0 = row_along_x ? r.box.x0 : r.box.y0, along1 = row_along_x ? r.box.x1 : r.box.y1;
    const int32_t deep0 = row_along_x ? r.box.y0 : r.box.x0, deep1 = row_along_x ? r.box.y1 : r.box.x1;
    const int32_t along = row_along_x ? s.x : s.y, deep = row_along_x ? s.y : s.x;
    EXPECT_GE(along0, along - 9) << s.x << "," << s.y << " facing " << s.facing;
    EXPECT_LE(along1, along + 8) << s.x << "," << s.y << " facing " << s.facing;
    EXPECT_GE(deep0, deep - 12) << s.x << "," << s.y << " facing " << s.facing;
    EXPECT_LE(deep1, deep + 12) << s.x << "," << s.y << " facing " << s.facing;
  }
}

}  // namespace
}  // namespace garagegen
