// The garage through the map file: encode it, read it back, and compare with a copy of
// the world taken before writing (the writer turns the world over in place).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "world/map_reader.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

struct GarageRoundTrip {
  VoxelWorld drawn;    // the garage as build_garage left it
  VoxelWorld decoded;  // the world encode_map turned over, then overwritten by read_map
  std::vector<uint8_t> bytes;
  bool read_ok = false;
  std::string reason;
};

class GarageMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<SeededGarage> garage = make_seeded_garage(1);
    auto trip = std::make_unique<GarageRoundTrip>();
    trip->drawn = make_voxel_world();
    if (!garage || !trip->drawn.solid) return;
    trip_ = std::move(trip);
    VoxelWorld& world = garage->world;
    std::memcpy(trip_->drawn.solid.get(), world.solid.get(), kVoxelCount);
    std::memcpy(trip_->drawn.color.get(), world.color.get(), sizeof(VoxelColor) * kVoxelCount);
    trip_->bytes = encode_map(world);
    trip_->read_ok = read_map(trip_->bytes, world, &trip_->reason);
    trip_->decoded = std::move(world);
  }
  static void TearDownTestSuite() { trip_.reset(); }
  void SetUp() override { ASSERT_TRUE(trip_) << "no memory for the worlds"; }
  static inline std::unique_ptr<GarageRoundTrip> trip_;
};

TEST_F(GarageMap, ReadsBackEverySolidVoxelAndEverySurfaceColour) {
  ASSERT_TRUE(trip_->read_ok) << trip_->reason;
  const VoxelWorld& drawn = trip_->drawn;
  const VoxelWorld& decoded = trip_->decoded;
  EXPECT_EQ(std::count(decoded.solid.get(), decoded.solid.get() + kVoxelCount, 1), 3828422);
  ASSERT_EQ(std::memcmp(drawn.solid.get(), decoded.solid.get(), kVoxelCount), 0);
  long long surface = 0, wrong = 0;
  for (int x = 0; x < 512; ++x)
    for (int y = 0; y < 512; ++y)
      for (int z = 0; z < 64; ++z) {
        if (!is_surface_voxel(drawn, x, y, z)) continue;
        ++surface;
        int i = voxel_index(x, y, z);
        if (drawn.color[i] != decoded.color[i]) {
          if (++wrong <= 5) ADD_FAILURE() << "colour differs at (" << x << ", " << y << ", " << z << ")";
        }
      }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(surface, 0);
}

TEST_F(GarageMap, KeepsThePointChecksAtTheirDrawnCoordinates) {
  ASSERT_TRUE(trip_->read_ok) << trip_->reason;
  const VoxelWorld& w = trip_->decoded;
  struct Point {
    int x, y, z;
    bool solid;
  };
  const Point points[] = {
      {1, 100, 2, false}, {1, 100, 3, true}, {1, 100, 5, true}, {1, 100, 6, false},
      {5, 5, 59, true},   {5, 5, 60, false},
      {256, 200, 19, false}, {256, 200, 7, true}, {256, 200, 10, true}, {256, 200, 11, false},
      {300, 200, 10, false},
      {174, 300, 3, true},  {174, 300, 4, false}, {338, 300, 18, true}, {338, 300, 19, false},
      {300, 100, 2, true},  {300, 100, 3, false},
      {40, 58, 27, true},   {40, 58, 28, false},
  };
  for (const Point& p : points) {
    EXPECT_EQ(w.solid[voxel_index(p.x, p.y, p.z)] != 0, p.solid) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  }
  // Seen from outside, these keep their colours in the file.
  EXPECT_EQ(w.color[voxel_index(1, 100, 3)], 0x80808080u);
  EXPECT_EQ(w.color[voxel_index(5, 5, 59)], 0x80202020u);
  EXPECT_EQ(w.color[voxel_index(40, 58, 27)], 0x80604040u);
}

}  // namespace
}  // namespace garagegen
