/*
 * Checks the generated vehicles in three ways: as files against the committed set, as bytes passed
 * through the KV6 encoder and parser, and as voxel grids that must meet size and shape rules. The
 * file comparison goes through write_sample_vehicles and a temporary directory, while the other
 * two tests call make_sample_vehicles and stay in memory. A change to a shape or to the writer's
 * output therefore needs the committed files regenerated.
 */
#include "tools/sample_vehicles/sample_vehicles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/scoped_temp_dir.h"
#include "vehicles/kv6_reader.h"
#include "vehicles/kv6_writer.h"

namespace garagegen {
namespace {

// Adjacent literals are joined at compile time, so GARAGEGEN_SOURCE_DIR must expand to a quoted
// string.
const std::string kCommitted = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";

// Stream-buffer iterators take the raw bytes, with no whitespace skipped. A file that cannot be
// opened reads as empty.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Red and green are each compared with blue only: 0x9a9a9a is grey, while 0xa6c4e6 is not, its red
// lying 64 below its blue.
bool is_grey(VoxelColor c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return std::abs(r - b) <= 7 && std::abs(g - b) <= 7;
}

TEST(WriteSampleVehicles, WritesTheCommittedFilesByteForByte) {
  ScopedTempDir dir;
  std::string reason;
  ASSERT_TRUE(write_sample_vehicles(dir.path, &reason)) << reason;
  std::set<std::string> written, committed;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) written.insert(e.path().filename());
  for (const auto& e : std::filesystem::directory_iterator(kCommitted)) committed.insert(e.path().filename());
  EXPECT_EQ(written, committed) << "regenerate with build/make_sample_vehicles and commit the files";
  for (const std::string& name : written)
    EXPECT_EQ(read_file(dir.path + "/" + name), read_file(kCommitted + "/" + name)) << name;
}

TEST(MakeSampleVehicles, ModelsComeBackExactlyThroughTheReader) {
  for (const SampleVehicle& v : make_sample_vehicles()) {
    const std::vector<uint8_t> bytes = encode_kv6_model(v.model);
    const std::optional<VehicleModel> back = parse_kv6_model(bytes);
    ASSERT_TRUE(back) << v.name;
    // The sizes must match before the cell loop, which indexes both voxel arrays by the original's
    // cell count.
    ASSERT_EQ(back->xsize, v.model.xsize) << v.name;
    ASSERT_EQ(back->ysize, v.model.ysize) << v.name;
    ASSERT_EQ(back->zsize, v.model.zsize) << v.name;
    size_t differing = 0;
    for (size_t n = 0; n < model_cell_count(v.model); ++n) differing += back->voxels[n] != v.model.voxels[n];
    EXPECT_EQ(differing, 0u) << v.name;
  }
}

TEST(MakeSampleVehicles, FitTheBaysAndShowWhatTheyAre) {
  const std::vector<SampleVehicle> vehicles = make_sample_vehicles();
  ASSERT_GE(vehicles.size(), 10u);
  int low = 0;
  std::set<std::string> names;
  for (const SampleVehicle& v : vehicles) {
    const VehicleModel& m = v.model;
    names.insert(v.name);
    EXPECT_LE(m.xsize, kSampleMaxWidth) << v.name;
    EXPECT_LE(m.ysize, kSampleMaxLength) << v.name;
    EXPECT_LE(m.zsize, kSampleMaxHeight) << v.name;
    EXPECT_LT(m.xsize, m.ysize) << v.name << ": the length lies along y";
    low += m.zsize <= 8;
    // Each column is one solid run; the bottom layer holds the tyres and nothing else
    // at the middle (ground clearance between the wheels).
    int bottom_cells = 0;
    for (int x = 0; x < m.xsize; ++x) {
      for (int y = 0; y < m.ysize; ++y) {
        int runs = 0;
        bool previous = false;
        for (int z = 0; z < m.zsize; ++z) {
          const bool solid = m.voxels[model_cell_index(m, x, y, z)] != 0;
          // A run begins where a solid cell follows an empty one, so a gap inside a column would
          // count 2.
          runs += solid && !previous;
          previous = solid;
        }
        EXPECT_LE(runs, 1) << v.name << " column " << x << "," << y;
        bottom_cells += m.voxels[model_cell_index(m, x, y, 0)] != 0;
      }
    }
    EXPECT_EQ(bottom_cells, 4 * 2 * 3) << v.name << ": four tyres, 2 wide and 3 long, touch the ground";
    // The body colour (the roof's middle) is no grey, so recolouring shows.
    int top = m.zsize - 1;
    while (top > 0 && m.voxels[model_cell_index(m, m.xsize / 2, m.ysize / 2, top)] == 0) --top;
    // On the taxi the scan starts at z = 7, finds no sign at y = 11, and stops at the yellow roof,
    // z = 6.
    EXPECT_FALSE(is_grey(m.voxels[model_cell_index(m, m.xsize / 2, m.ysize / 2, top)])) << v.name;
  }
  // Doubling avoids the rounding of an integer half: 13 vehicles would need 7 low ones, not 6.
  EXPECT_GE(low * 2, static_cast<int>(vehicles.size())) << "at least half at most 8 high";
  for (const char* kind : {"hatchback", "saloon", "estate", "coupe", "suv", "pickup", "van", "minibus", "small_lorry",
                           "taxi"})
    EXPECT_EQ(names.count(kind), 1u) << kind;
}

}  // namespace
}  // namespace garagegen
