/*
 * Builds small place sets by hand and checks how the flood fill in find_place_islands groups,
 * counts, orders and bounds them. Each test starts from an all-zero set, marks single places in
 * it, and compares the result with counts and boxes worked out by hand.
 */
#include "tools/map_analysis/place_islands.h"

#include <gtest/gtest.h>

#include "tools/map_analysis/walk_test_support.h"

namespace garagegen {
namespace {

// The search returns nothing unless there is one word per column, so even a set without places
// needs the full length.
PlaceSet empty_set() { return PlaceSet{std::vector<uint64_t>(kColumnCount)}; }

// z must lie in 0..63, as a larger shift of a 64-bit word is undefined.
void add(PlaceSet& set, int x, int y, int z) { set.words[column_mask_index(x, y)] |= uint64_t{1} << z; }

TEST(FindPlaceIslands, JoinsNeighbouringColumnsWithinOneOfHeight) {
  struct Case {
    const char* what;
    int x, y, z;         // a second place beside the first at (100, 100, 10)
    int64_t islands;
  };
  // From z = 10 the fill reaches bits 9 to 11 of the four adjacent columns, so 12 stays apart, and
  // so does 14 in its own column.
  const Case cases[] = {
      {"same height, next in x", 101, 100, 10, 1},
      {"one higher, next in y", 100, 101, 11, 1},
      {"one lower, the column before in x", 99, 100, 9, 1},
      {"two higher", 101, 100, 12, 2},
      {"diagonal neighbours do not join", 101, 101, 10, 2},
      {"the same column, four higher", 100, 100, 14, 2},
  };
  for (const Case& c : cases) {
    PlaceSet set = empty_set();
    add(set, 100, 100, 10);
    add(set, c.x, c.y, c.z);
    std::optional<PlaceIslands> islands = find_place_islands(set, 10);
    ASSERT_TRUE(islands) << c.what;
    EXPECT_EQ(islands->count, c.islands) << c.what;
  }
}

TEST(FindPlaceIslands, ListsTheLargestFirstAndTiesByTheirFirstPlace) {
  PlaceSet set = empty_set();
  // A stair of three places climbing along x, its first place (10, 50, 4).
  add(set, 10, 50, 4), add(set, 11, 50, 5), add(set, 12, 50, 6);
  // Two pairs: one whose first place is (300, 20, 9) (smaller y), one at (5, 40, 0).
  add(set, 5, 40, 0), add(set, 5, 41, 0);
  add(set, 300, 20, 9), add(set, 300, 21, 8);
  // Two lone places in one column, (7, 7, 30) below (7, 7, 40): the lower comes first.
  add(set, 7, 7, 40), add(set, 7, 7, 30);
  // One fewer than the five islands, so (7, 7, 40) drops off the list while count still includes
  // it.
  std::optional<PlaceIslands> islands = find_place_islands(set, 4);
  ASSERT_TRUE(islands);
  EXPECT_EQ(islands->count, 5);
  ASSERT_EQ(islands->largest.size(), 4u);
  struct Expected {
    int64_t places;
    VoxelBox box;
  };
  const Expected expected[] = {
      {3, {10, 50, 4, 12, 50, 6}},
      {2, {300, 20, 8, 300, 21, 9}},
      {2, {5, 40, 0, 5, 41, 0}},
      {1, {7, 7, 30, 7, 7, 30}},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(islands->largest[i].places, expected[i].places) << i;
    EXPECT_EQ(box_corners(islands->largest[i].box), box_corners(expected[i].box)) << i;
  }
}

TEST(FindPlaceIslands, CrossesNoWorldEdge) {
  PlaceSet set = empty_set();
  // All share height 1, so a neighbour step that wrapped from 0 to 511 would join them.
  add(set, 0, 0, 1), add(set, 511, 0, 1), add(set, 0, 511, 1);
  std::optional<PlaceIslands> islands = find_place_islands(set, 0);
  ASSERT_TRUE(islands);
  EXPECT_EQ(islands->count, 3);
  EXPECT_TRUE(islands->largest.empty());
  EXPECT_FALSE(find_place_islands(PlaceSet{}, 10));
}

}  // namespace
}  // namespace garagegen
