// Every picture view's pixels, pinned: the FNV-1a hash of the RGB bytes of each
// view of a few worlds (the classic garage, a varied design, ground with no
// garage). A change to how a view is drawn or made faster must leave every
// pixel as it was; a hash that moves means it did not.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/png_test_util.h"
#include "tools/preview/reach_view.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"

namespace garagegen {
namespace {

uint64_t fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

struct PinnedViews {
  uint64_t top, cut20, storeys, iso, reach;
};

void expect_views(const VoxelWorld& world, const PinnedViews& pinned, const std::string& name) {
  EXPECT_EQ(fnv1a64(render_top_view(world).rgb), pinned.top) << name << " --top";
  EXPECT_EQ(fnv1a64(render_cut_view(world, 20).rgb), pinned.cut20) << name << " --cut 20";
  EXPECT_EQ(fnv1a64(render_storeys_view(world).rgb), pinned.storeys) << name << " --storeys";
  EXPECT_EQ(fnv1a64(render_iso_view(world).rgb), pinned.iso) << name << " --iso";
  EXPECT_EQ(fnv1a64(render_reach_view(world).rgb), pinned.reach) << name << " --reach";
}

TEST(ViewPixels, TheClassicGarageDrawsAsItDid) {
  std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  ASSERT_TRUE(garage);
  expect_views(garage->world,
               {0x6662fa4cbdc8e364ull, 0x28e743295ada91bbull, 0x598e9d0b45880a5cull, 0x441a7e01c6a3cef7ull,
                0x4afa2fea01446124ull},
               "classic 1337");
}

TEST(ViewPixels, AVariedGarageDrawsAsItDid) {
  std::unique_ptr<SeededGarage> garage = make_seeded_garage(7, choose_varied_design(7));
  ASSERT_TRUE(garage);
  expect_views(garage->world,
               {0x5570fe547dc715d1ull, 0x5ade64a13620e544ull, 0x7f6a446cb5ac20edull, 0x6dcb0d094ea9c3bbull,
                0x67087e4729bde07aull},
               "varied 7");
}

// Ground of rolling heights with a few blocks on it: no garage, cut columns
// with no colour below their tops, walls at the world's edge.
TEST(ViewPixels, GroundWithoutAGarageDrawsAsItDid) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      const int top = 4 + (x * 7 + y * 3) % 23 / 3 + (x / 64 + y / 64) % 5;
      VoxelColor colours[kWorldZ] = {};
      colours[top] = 0x80000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x030201);
      // Solid from the ground to top, only the top voxel coloured.
      set_column(world, x, y, (uint64_t{2} << top) - 1, uint64_t{1} << top, colours);
    }
  }
  fill_box(world, 100, 140, 200, 260, 10, 40, 0x80A04030);
  fill_box(world, 0, 511, 0, 3, 0, 50, 0x80303030);
  expect_views(world,
               {0xfda72b710e57f9e0ull, 0x01c503408a79f192ull, 0x7af0ed70e0592d48ull, 0xab4cc362d76f509bull,
                0x6941206f653aad04ull},
               "ground");
}

// The pixels survive the trip through the PNG file unchanged (decoded by
// libpng's reader).
TEST(ViewPixels, TheStoreysPictureReadsBackFromItsFile) {
  std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  ASSERT_TRUE(garage);
  const Image picture = render_storeys_view(garage->world);
  std::string reason;
  const std::vector<uint8_t> png = encode_png(picture, &reason);
  ASSERT_FALSE(png.empty()) << reason;
  const Image decoded = decode_png_for_test(png);
  EXPECT_EQ(decoded.width, picture.width);
  EXPECT_EQ(decoded.height, picture.height);
  EXPECT_EQ(decoded.rgb, picture.rgb);
}

}  // namespace
}  // namespace garagegen
