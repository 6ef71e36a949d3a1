/*
 * Checks the balance first on hand-made distances, then through find_map_balance on a flat floor
 * where each walk can be worked out by hand. open_floor_teams fixes the flags and bases and each
 * test supplies the spawns, so the expected numbers follow from those coordinates; moving a flag
 * or base changes them in both map tests. The last test takes a base and then a flag away to see
 * the figures fall back to kNoWalk.
 */
#include "tools/map_analysis/balance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tools/map_analysis/column_masks.h"

namespace garagegen {
namespace {

TEST(SumUpWalks, MinLowerMedianMaxOfTheSpawnsThatReach) {
  struct Case {
    const char* what;
    std::vector<int> distances;
    int64_t unreached;
    int min, median, max;
  };
  // Each row gives the distances, then the unreached count, the fewest moves, the lower median and
  // the most. The unsorted rows show that the input need not be in order.
  const Case cases[] = {
      {"no spawn", {}, 0, 0, 0, 0},
      {"one", {7}, 0, 7, 7, 7},
      {"an odd count: the middle one", {9, 1, 5}, 0, 1, 5, 9},
      {"an even count: the lower of the two middle ones", {4, 1, 3, 2}, 0, 1, 2, 4},
      {"two: the smaller", {10, 20}, 0, 10, 10, 20},
      {"spawns that reach nothing are counted, not summed up", {kNoWalk, 3, kNoWalk, 1, 8}, 2, 1, 3, 8},
      {"none reaches", {kNoWalk, kNoWalk}, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SpawnWalks walks = sum_up_walks(c.distances);
    EXPECT_EQ(walks.spawns, static_cast<int64_t>(c.distances.size())) << c.what;
    EXPECT_EQ(walks.unreached, c.unreached) << c.what;
    EXPECT_EQ(walks.min, c.min) << c.what;
    EXPECT_EQ(walks.median, c.median) << c.what;
    EXPECT_EQ(walks.max, c.max) << c.what;
  }
}

TEST(BalanceRatio, LargerOverSmaller) {
  EXPECT_DOUBLE_EQ(*balance_ratio(413, 412), 413.0 / 412);
  // The larger figure comes second here and first in the line above: the order of the arguments
  // does not matter.
  EXPECT_DOUBLE_EQ(*balance_ratio(376, 383), 383.0 / 376);
  EXPECT_DOUBLE_EQ(*balance_ratio(5, 5), 1.0);
  EXPECT_DOUBLE_EQ(*balance_ratio(0, 0), 1.0);
  // 3 over 0 has no value, unlike 0 and 0 above, which count as even.
  EXPECT_FALSE(balance_ratio(0, 3));
  EXPECT_FALSE(balance_ratio(kNoWalk, 3));
  EXPECT_FALSE(balance_ratio(3, kNoWalk));
}

// Blue and green with the flags and bases that an open floor gives them, and spawns.
MapMetadata open_floor_teams(std::vector<MetaPlace> blue_spawns, std::vector<MetaPlace> green_spawns) {
  MapMetadata metadata;
  metadata.teams.resize(2);
  TeamMetadata &blue = metadata.teams[0], &green = metadata.teams[1];
  blue.name = "blue";
  green.name = "green";
  blue.spawns = std::move(blue_spawns);
  green.spawns = std::move(green_spawns);
  blue.flag = MetaPlace{72, 256, 2};
  // Each base lies 16 moves from its own flag, blue's along y and green's along x.
  blue.base = MetaPlace{72, 240, 2};
  green.flag = MetaPlace{439, 256, 2};
  green.base = MetaPlace{455, 256, 2};
  return metadata;
}

// An open floor over the whole map (every place at z 2): every walk is as long as the
// distance along x plus the distance along y.
TEST(FindMapBalance, OnAnOpenFloorWalksAreManhattanDistances) {
  // Bits 0 to 2 are set in every column, so the topmost solid voxel is at z 2, the z of all the
  // places used here.
  const std::vector<uint64_t> solid(kColumnCount, 0b111);
  const MapMetadata metadata = open_floor_teams({{20, 200, 2}, {30, 250, 2}, {40, 260, 2}, {100, 300, 2}},
                                                {{400, 256, 2}, {450, 200, 2}, {490, 380, 2}});
  const std::optional<MapBalance> balance = find_map_balance(solid, metadata, true);
  ASSERT_TRUE(balance);
  ASSERT_EQ(balance->teams.size(), 2u);
  const TeamBalance &b = balance->teams[0], &g = balance->teams[1];
  EXPECT_EQ(b.name, "blue");
  // Blue's spawns to (439, 256): 419 + 56, 409 + 6, 399 + 4, 339 + 44.
  EXPECT_EQ(b.to_enemy_flag.spawns, 4);
  EXPECT_EQ(b.to_enemy_flag.unreached, 0);
  EXPECT_EQ(b.to_enemy_flag.min, 383);
  EXPECT_EQ(b.to_enemy_flag.median, 403);  // 383, 403, 415, 475: the lower of the middle two
  EXPECT_EQ(b.to_enemy_flag.max, 475);
  // To (72, 256): 52 + 56, 42 + 6, 32 + 4, 28 + 44.
  EXPECT_EQ(b.to_own_flag.min, 36);
  // Sorted, the four are 36, 48, 72 and 108; index (4 - 1) / 2 = 1 gives 48.
  EXPECT_EQ(b.to_own_flag.median, 48);
  EXPECT_EQ(b.to_own_flag.max, 108);
  // Green's spawns to (72, 256): 328 + 0, 378 + 56, 418 + 124; to (439, 256): 39, 11 + 56, 51 + 124.
  EXPECT_EQ(g.to_enemy_flag.min, 328);
  // Of 328, 434 and 542 the middle one.
  EXPECT_EQ(g.to_enemy_flag.median, 434);
  EXPECT_EQ(g.to_enemy_flag.max, 542);
  EXPECT_EQ(g.to_own_flag.median, 67);
  // Capture runs: (439, 256) to (72, 240), 367 + 16; (72, 256) to (455, 256), 383.
  EXPECT_EQ(b.capture, 383);
  EXPECT_EQ(g.capture, 383);
  EXPECT_DOUBLE_EQ(*balance->attack_ratio, 434.0 / 403);
  // Green is the farther team here, about 1.40 times, while the attack ratio is only about 1.08.
  EXPECT_DOUBLE_EQ(*balance->defence_ratio, 67.0 / 48);
  EXPECT_DOUBLE_EQ(*balance->capture_ratio, 1.0);
  EXPECT_TRUE(is_winnable(*balance));
  // Blue's median spawn is (40, 260): its walk has 404 places from it to the green flag.
  ASSERT_EQ(b.attack_route.size(), 404u);
  EXPECT_EQ(b.attack_route.front().x, 40);
  EXPECT_EQ(b.attack_route.front().y, 260);
  EXPECT_EQ(b.attack_route.back().x, 439);
  // 383 moves pass through 384 places, both ends included. The loop below then checks that each
  // step moves by one along x or along y, never both.
  ASSERT_EQ(b.capture_route.size(), 384u);
  EXPECT_EQ(b.capture_route.front().x, 439);
  EXPECT_EQ(b.capture_route.back().y, 240);
  for (size_t i = 0; i + 1 < b.capture_route.size(); ++i) {
    const MetaPlace &p = b.capture_route[i], &q = b.capture_route[i + 1];
    EXPECT_EQ(std::abs(p.x - q.x) + std::abs(p.y - q.y), 1) << i;
  }
  // Without routes, the same figures and no routes.
  const std::optional<MapBalance> plain = find_map_balance(solid, metadata, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->teams[0].to_enemy_flag.median, 403);
  // Only the routes depend on the last argument; the searches for the figures run either way.
  EXPECT_TRUE(plain->teams[0].attack_route.empty());
}

TEST(FindMapBalance, AMissingBaseOrFlagCannotBeWon) {
  const std::vector<uint64_t> solid(kColumnCount, 0b111);
  MapMetadata metadata = open_floor_teams({{20, 200, 2}}, {{400, 256, 2}});
  metadata.teams[0].base.reset();
  const std::optional<MapBalance> balance = find_map_balance(solid, metadata, true);
  ASSERT_TRUE(balance);
  EXPECT_EQ(balance->teams[0].capture, kNoWalk);  // blue has no base
  // Green's run needs only blue's flag and green's own base, so the loss of blue's base does not
  // touch it.
  EXPECT_EQ(balance->teams[1].capture, 383);
  // One run is kNoWalk, so there is nothing to divide.
  EXPECT_FALSE(balance->capture_ratio);
  EXPECT_FALSE(is_winnable(*balance));
  // Blue's base is still missing, so from here on blue has neither a flag to take nor a base to
  // bring it to.
  metadata.teams[1].flag.reset();
  const std::optional<MapBalance> flagless = find_map_balance(solid, metadata, true);
  ASSERT_TRUE(flagless);
  // No search is made for a missing flag, yet blue's one spawn is still counted, as unreached.
  EXPECT_EQ(flagless->teams[0].to_enemy_flag.unreached, 1);
  EXPECT_TRUE(flagless->teams[0].attack_route.empty());
  // Ten words are not a whole map, which gives no balance at all, unlike a missing flag or base.
  EXPECT_FALSE(find_map_balance(std::vector<uint64_t>(10), metadata, false));
}

}  // namespace
}  // namespace garagegen
