#include "tools/map_analysis/standing_places.h"

#include <gtest/gtest.h>

#include <memory>
namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

AreaPlaces places_in(const VoxelWorld& world, const StartArea& area) {
  ColumnMasks masks = make_column_masks(world);
  EXPECT_TRUE(masks.bits);
  return find_standing_places(masks, area);
}

// A 10 x 10 area with a ground floor, a deck at z 10 over its x 0..4 half, and a roof two
// air cells above part of the ground.
class StandingPlacesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = std::make_unique<VoxelWorld>(make_voxel_world());
    ASSERT_TRUE(world_allocated(*world_));
    VoxelWorld& w = *world_;
    fill_box(w, 100, 109, 200, 209, 0, 0, kGrey);   // ground: 100 columns
    fill_box(w, 100, 104, 200, 209, 10, 10, kGrey);  // deck over 50 of them
    fill_box(w, 105, 109, 200, 201, 3, 3, kGrey);    // low roof: two air cells above the ground
    fill_box(w, 105, 105, 209, 209, 5, 5, kGrey);    // a block: three air cells below, one place on it
    // Elsewhere: 99 ground places and one on a block, exactly 1% of 100.
    fill_box(w, 300, 309, 300, 309, 0, 0, kGrey);
    fill_column(w, 309, 309, 0, 0, 0);
    fill_column(w, 300, 300, 5, 5, kGrey);
  }
  static void TearDownTestSuite() {
    world_.reset();
  }
  static inline std::unique_ptr<VoxelWorld> world_;
  const StartArea area_{"test", 100, 200, 109, 209};
};


TEST_F(StandingPlacesTest, CountsOnlyPlacesWithRoomAbove) {
  AreaPlaces result = places_in(*world_, area_);
  // Ground: 50 under the deck + 50 in the open - 10 under the low roof; the roof's top:
  // 10; the deck: 50; the block: 1.
  EXPECT_EQ(result.places, 90 + 10 + 50 + 1);
  ASSERT_EQ(result.groups.size(), 4u);
  const PlaceGroup& ground = result.groups[0];
  EXPECT_FALSE(ground.other);
  EXPECT_EQ(ground.height, 0);
  EXPECT_EQ(ground.places, 90);
  EXPECT_EQ(ground.open_to_sky, 39);  // the open half, less the roof and the block's column
  EXPECT_EQ(ground.under_cover, 51);
  EXPECT_EQ(std::vector<int>({ground.box.x0, ground.box.y0, ground.box.z0, ground.box.x1, ground.box.y1,
                              ground.box.z1}),
            std::vector<int>({100, 200, 0, 109, 209, 0}));
  // The middle of x 100..109, y 200..209 is (104.5, 204.5): four places at equal distance,
  // the smaller x and then the smaller y wins.
  EXPECT_EQ(ground.centre.x, 104);
  EXPECT_EQ(ground.centre.y, 204);
  EXPECT_EQ(ground.centre.z, 0);

  const PlaceGroup& roof = result.groups[1];
  EXPECT_EQ(roof.height, 3);
  EXPECT_EQ(roof.places, 10);
  EXPECT_EQ(roof.open_to_sky, 10);
  const PlaceGroup& deck = result.groups[2];
  EXPECT_EQ(deck.height, 10);
  EXPECT_EQ(deck.places, 50);
  EXPECT_EQ(deck.open_to_sky, 50);
  EXPECT_EQ(deck.centre.x, 102);  // x 100..104: the middle is a whole column
  EXPECT_EQ(deck.centre.y, 204);
}

TEST_F(StandingPlacesTest, SmallHeightsShareTheOtherGroup) {
  // The block's one place is under 1% of 151 and forms the other group; the roof's 10 are
  // over it.
  AreaPlaces result = places_in(*world_, area_);
  ASSERT_EQ(result.groups.size(), 4u);
  const PlaceGroup& other = result.groups[3];
  EXPECT_TRUE(other.other);
  EXPECT_EQ(other.height, 5);
  EXPECT_EQ(other.places, 1);
  EXPECT_EQ(other.open_to_sky, 1);
  EXPECT_EQ(other.centre.x, 105);
  EXPECT_EQ(other.centre.y, 209);
  EXPECT_EQ(other.centre.z, 5);
}

TEST_F(StandingPlacesTest, ExactlyOnePercentIsAGroupOfItsOwn) {
  AreaPlaces result = places_in(*world_, StartArea{"edge", 300, 300, 309, 309});
  EXPECT_EQ(result.places, 100);
  ASSERT_EQ(result.groups.size(), 2u);
  EXPECT_EQ(result.groups[0].places, 99);
  EXPECT_EQ(result.groups[0].under_cover, 1);
  EXPECT_FALSE(result.groups[1].other);
  EXPECT_EQ(result.groups[1].height, 5);
  EXPECT_EQ(result.groups[1].places, 1);
}

TEST_F(StandingPlacesTest, AreaOutsideTheShapesIsEmpty) {
  AreaPlaces result = places_in(*world_, StartArea{"none", 0, 0, 20, 20});
  EXPECT_EQ(result.places, 0);
  EXPECT_TRUE(result.groups.empty());
}

}  // namespace
}  // namespace garagegen
