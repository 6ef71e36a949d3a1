#include "tools/preview/top_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/map_reader.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

constexpr VoxelColor kBlockColour = 0x80806040;   // the two low and high blocks
constexpr VoxelColor kTowerColour = 0x802060A0;   // the tower's body
constexpr VoxelColor kCapColour = 0x80C0C020;     // the tower's cap, z 41 to 45

int red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(Rgb c) { return static_cast<int>(c & 0xFF); }

// A small hand-made map, written and read back so that, as in any map file, only the
// visible voxels carry a colour: a low block, a high block, and a capped tower; every
// other column is empty.
class SmallMapPictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = std::make_unique<VoxelWorld>(make_voxel_world());
    fill_box(*world_, 10, 19, 10, 19, 0, 5, kBlockColour);
    fill_box(*world_, 40, 49, 10, 19, 0, 40, kBlockColour);
    fill_box(*world_, 100, 109, 200, 209, 0, 40, kTowerColour);
    fill_box(*world_, 100, 109, 200, 209, 41, 45, kCapColour);
    std::vector<uint8_t> bytes = encode_map(*world_);
    std::string reason;
    ASSERT_TRUE(read_map(bytes, *world_, &reason)) << reason;
  }
  static void TearDownTestSuite() {
    world_.reset();
  }
  static inline std::unique_ptr<VoxelWorld> world_;
};


TEST_F(SmallMapPictures, EmptyColumnShowsTheBackground) {
  Image top = render_top_view(*world_);
  ASSERT_EQ(top.width, 512);
  ASSERT_EQ(top.height, 512);
  EXPECT_EQ(pixel_at(top, 300, 300), kBackgroundColour);
  EXPECT_EQ(pixel_at(top, 0, 0), kBackgroundColour);
  EXPECT_EQ(pixel_at(top, 511, 511), kBackgroundColour);
  EXPECT_EQ(pixel_at(render_cut_view(*world_, 0), 300, 300), kBackgroundColour);
}

TEST_F(SmallMapPictures, HigherTopsShowBrighterInTheirOwnColour) {
  Image top = render_top_view(*world_);
  Rgb low = pixel_at(top, 15, 15);
  Rgb high = pixel_at(top, 45, 15);
  EXPECT_GT(red(high), red(low));
  EXPECT_GT(green(high), green(low));
  // The block's colour 0x806040 keeps its order of channels.
  EXPECT_GT(red(low), green(low));
  EXPECT_GT(green(low), blue(low));
  EXPECT_GT(red(high), green(high));
  EXPECT_GT(green(high), blue(high));
}

TEST_F(SmallMapPictures, EdgesFacingLowXCatchTheLight) {
  Image top = render_top_view(*world_);
  // x = 40 and y = 10 are the high block's -x and -y edges, above empty columns.
  EXPECT_GT(red(pixel_at(top, 40, 15)), red(pixel_at(top, 45, 15)));
  EXPECT_GT(red(pixel_at(top, 45, 10)), red(pixel_at(top, 45, 15)));
  // Its +x edge at x = 49 is lit like its inside.
  EXPECT_EQ(pixel_at(top, 49, 15), pixel_at(top, 45, 15));
}

TEST_F(SmallMapPictures, CutRemovesEverythingAboveIt) {
  Rgb top = pixel_at(render_top_view(*world_), 104, 204);
  Rgb at_45 = pixel_at(render_cut_view(*world_, 45), 104, 204);
  Rgb at_30 = pixel_at(render_cut_view(*world_, 30), 104, 204);
  // The cap (yellow) shows from above and with the cut at its top, brighter the nearer
  // it lies to the cut ...
  EXPECT_GT(red(top), 2 * blue(top));
  EXPECT_GT(red(at_45), 2 * blue(at_45));
  EXPECT_GT(red(at_45), red(top));
  // ... and with the cut through the tower, its blue body.
  EXPECT_GT(blue(at_30), 2 * red(at_30));
  // The low block stands below every cut, the high block's top is cut off at 30.
  EXPECT_NE(pixel_at(render_cut_view(*world_, 30), 45, 15), kBackgroundColour);
  EXPECT_EQ(pixel_at(render_cut_view(*world_, 3), 300, 300), kBackgroundColour);
}

// The file stores no colour for the tower's inside; a cut lays it open, and it must not
// come out black.
TEST_F(SmallMapPictures, HiddenVoxelsLaidOpenByACutTakeTheirRunsColour) {
  ASSERT_EQ(voxel_color(*world_, 104, 204, 30), 0u);
  EXPECT_EQ(visible_colour(*world_, 104, 204, 30), kTowerColour);
  EXPECT_EQ(visible_colour(*world_, 104, 204, 43), kCapColour);
  Rgb at_30 = pixel_at(render_cut_view(*world_, 30), 104, 204);
  EXPECT_GT(blue(at_30), 0x60);
}

}  // namespace
}  // namespace garagegen
