// The garage through the map file: encode it, read it back into a second world, and compare
// the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "world/map_reader.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

// One encode and read, kept with its input so that the tests can compare the two worlds without
// repeating the work.
struct GarageRoundTrip {
  VoxelWorld drawn;    // the garage as build_garage left it
  VoxelWorld decoded;  // the world read_map made of the bytes
  std::vector<uint8_t> bytes;
  bool read_ok = false;
  std::string reason;
};

// SetUpTestSuite runs once and the tests share trip_, so they must only read it. A null trip_
// means that a world was missing, and SetUp then fails each test before it dereferences the
// pointer.
class GarageMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<SeededGarage> garage = make_seeded_garage(1);
    auto trip = std::make_unique<GarageRoundTrip>();
    trip->decoded = make_voxel_world();
    if (!garage || !world_allocated(trip->decoded)) return;
    trip_ = std::move(trip);
    trip_->bytes = encode_map(garage->world);
    // A failed read is stored, not asserted, so each test can report the reason itself. Encoding
    // comes before the move below, which gives garage->world away.
    trip_->read_ok = read_map(trip_->bytes, trip_->decoded, &trip_->reason);
    trip_->drawn = std::move(garage->world);
  }
  static void TearDownTestSuite() { trip_.reset(); }
  void SetUp() override { ASSERT_TRUE(trip_) << "no memory for the worlds"; }
  static inline std::unique_ptr<GarageRoundTrip> trip_;
};

TEST_F(GarageMap, ReadsBackEverySolidVoxelAndEverySurfaceColour) {
  ASSERT_TRUE(trip_->read_ok) << trip_->reason;
  const VoxelWorld& drawn = trip_->drawn;
  const VoxelWorld& decoded = trip_->decoded;
  EXPECT_EQ(count_solid(decoded), 3828422);
  // Equal solids come first: the loop below walks the surface of drawn and expects the same voxels
  // in decoded.
  ASSERT_TRUE(std::ranges::equal(solid_columns(drawn), solid_columns(decoded)));
  long long surface = 0, wrong = 0;
  for (int x = 0; x < 512; ++x)
    for (int y = 0; y < 512; ++y)
      for (int z = 0; z < 64; ++z) {
        // Colours inside the solid are not compared, so a difference there does not fail the test.
        if (!is_surface_voxel(drawn, x, y, z)) continue;
        ++surface;
        if (voxel_color(drawn, x, y, z) != voxel_color(decoded, x, y, z)) {
          if (++wrong <= 5) ADD_FAILURE() << "colour differs at (" << x << ", " << y << ", " << z << ")";
        }
      }
  EXPECT_EQ(wrong, 0);
  // Without this, a world with no surface voxels would pass with wrong at 0.
  EXPECT_GT(surface, 0);
}

// Fixed coordinates catch a fault that both worlds share, which comparing them cannot show.
TEST_F(GarageMap, KeepsThePointChecksAtTheirDrawnCoordinates) {
  ASSERT_TRUE(trip_->read_ok) << trip_->reason;
  const VoxelWorld& w = trip_->decoded;
  struct Point {
    int x, y, z;
    bool solid;
  };
  // Most pairs bracket a top: at (300, 100) z 2 is solid and 3 clear, as ground_top is 2. At y 300
  // the ramp's top climbs from 3 at x 174 to 18 at x 338.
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
    EXPECT_EQ(is_solid(w, p.x, p.y, p.z) != 0, p.solid) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  }
  // Seen from outside, these keep their colours in the file.
  EXPECT_EQ(voxel_color(w, 1, 100, 3), 0x80808080u);
  EXPECT_EQ(voxel_color(w, 5, 5, 59), 0x80202020u);
  EXPECT_EQ(voxel_color(w, 40, 58, 27), 0x80604040u);
}

}  // namespace
}  // namespace garagegen
