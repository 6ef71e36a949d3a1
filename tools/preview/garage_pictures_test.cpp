// Pictures of a generated garage, read back from PNG, checked at places whose contents
// the garage's layout fixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/png_test_util.h"
#include "tools/preview/reach_view.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/map_reader.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

constexpr VoxelColor kCarColour = 0x80C82828;

int red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(Rgb c) { return static_cast<int>(c & 0xFF); }

Image through_png(const Image& image) {
  std::string reason;
  std::vector<uint8_t> png = encode_png(image, &reason);
  EXPECT_FALSE(png.empty()) << reason;
  return decode_png_for_test(png);
}

// One garage for all tests: built, with a block standing in for a car in the first
// parking space (16, 47) on the ground deck (top z = 2), written as a map and read back.
class GaragePictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
    ASSERT_TRUE(garage);
    VoxelWorld& world = garage->world;
    ASSERT_FALSE(garage->lists.parking_spaces.empty());
    const ParkingSpace& space = garage->lists.parking_spaces[0];
    ASSERT_EQ(space.x, 16);
    ASSERT_EQ(space.y, 47);
    ASSERT_EQ(space.z, 2);
    // A car 6 wide, 10 long and 4 high, standing on the deck.
    fill_box(world, space.x - 3, space.x + 2, space.y - 5, space.y + 4, space.z + 1, space.z + 4, kCarColour);
    std::vector<uint8_t> map = encode_map(world);
    std::string reason;
    ASSERT_TRUE(read_map(map, world, &reason)) << reason;
    top_ = through_png(render_top_view(world));
    storeys_ = through_png(render_storeys_view(world));
    reach_ = through_png(render_reach_view(world));
  }
  static void TearDownTestSuite() {
    top_.reset();
    storeys_.reset();
    reach_.reset();
  }
  void SetUp() override { ASSERT_TRUE(top_ && storeys_ && reach_) << "the pictures were not made"; }
  // Pixel (x, y) of the storey-0 cutaway, cut at z = 13.
  static Rgb storey0(int x, int y) { return pixel_at(*storeys_, storey_panel_left(0) + x, kStoreyPanelTop + y); }
  // Pixel (x, y) of panel storey of the reach view.
  static Rgb reach(int storey, int x, int y) {
    return pixel_at(*reach_, storey_panel_left(storey) + x, kStoreyPanelTop + y);
  }
  static inline std::optional<Image> top_;
  static inline std::optional<Image> storeys_;
  static inline std::optional<Image> reach_;
};

TEST_F(GaragePictures, TopViewShowsTheDarkOuterWall) {
  ASSERT_EQ(top_->width, 512);
  // (5, 5, 59) is the top of the outer wall along y = 0 (colour 0x202020).
  Rgb wall = pixel_at(*top_, 5, 5);
  EXPECT_EQ(red(wall), green(wall));
  EXPECT_EQ(green(wall), blue(wall));
  EXPECT_LT(red(wall), 0x40);
  // The top deck (level 3, tinted cyan: green and blue doubled) at (200, 100, 53).
  Rgb roof = pixel_at(*top_, 200, 130);
  EXPECT_GT(green(roof), red(roof));
  EXPECT_GT(blue(roof), red(roof));
}

TEST_F(GaragePictures, StoreyZeroShowsPaintedAndUnpaintedFloor) {
  // On the ground deck, x < 29 lies in the edge bays: y = 57 is on a bay line
  // ((57 - 38) mod 18 < 2), y = 100 is not ((100 - 38) mod 18 = 8).
  Rgb line = storey0(10, 57);
  Rgb floor = storey0(10, 100);
  EXPECT_EQ(red(line), green(line));
  EXPECT_EQ(green(line), blue(line));
  EXPECT_GT(red(line), 180);
  EXPECT_EQ(red(floor), green(floor));  // level 0 is neutral grey
  EXPECT_EQ(green(floor), blue(floor));
  EXPECT_LT(red(floor), 120);
  EXPECT_GT(red(floor), 30);
  // The central block's separator at (300, 100) is painted too.
  EXPECT_GT(red(storey0(300, 100)), 180);
}

TEST_F(GaragePictures, StoreyZeroShowsTheCarInItsBay) {
  Rgb car = storey0(16, 47);
  EXPECT_GT(red(car), 150);
  EXPECT_LT(green(car), 80);
  EXPECT_LT(blue(car), 80);
  // The ground deck's edge bays at x < 43 lie open to the sky: the top view shows it too.
  EXPECT_GT(red(pixel_at(*top_, 16, 47)), 2 * green(pixel_at(*top_, 16, 47)));
}

// The reach view has the storeys' panels at the same cuts; a deck that both teams walk
// shows near-white, the tops of the car and the outer wall, which nobody walks onto, red.
TEST_F(GaragePictures, ReachViewTintsDecksWalkedByBothAndTopsNobodyReaches) {
  ASSERT_EQ(reach_->width, storeys_->width);
  EXPECT_EQ(reach(0, 10, 100), reach_tint(storey0(10, 100), Reached::kBoth));
  EXPECT_EQ(reach(0, 16, 47), reach_tint(storey0(16, 47), Reached::kNeither));
  Rgb wall = reach(3, 5, 5);  // the outer wall's top at z 59, in the top storey's panel
  EXPECT_GT(red(wall), 2 * green(wall));
  EXPECT_GT(red(wall), 2 * blue(wall));
  // The top deck at (200, 130), in no start area: walked by both.
  Rgb deck = reach(3, 200, 130);
  EXPECT_LT(std::abs(red(deck) - blue(deck)), 0x20);
  EXPECT_GT(red(deck), 0x90);
}

TEST_F(GaragePictures, NoColumnOfTheGarageIsEmpty) {
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) ASSERT_NE(pixel_at(*top_, x, y), kBackgroundColour) << x << "," << y;
  }
}

}  // namespace
}  // namespace garagegen
