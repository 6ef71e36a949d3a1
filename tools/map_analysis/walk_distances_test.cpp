#include "tools/map_analysis/walk_distances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_test_support.h"

namespace garagegen {
namespace {

// The plain graph's places, in its numbering, as the searches name places.
std::vector<MetaPlace> places_of(const PlainWalkGraph& graph) {
  std::vector<MetaPlace> all;
  for (const Place& p : graph.places) all.push_back({p.x, p.y, p.z});
  return all;
}

// A corridor one column wide along y = 100, x 0-30, floor at 0: a step up of one at x 10,
// then a block standing 5 higher at x 20-24 that no move climbs but a fall leaves on either
// side (5 down to x 19, 6 down to x 25).
MaskWorld corridor() {
  MaskWorld world;
  fill(world, 0, 9, 100, 100, 0, 0);
  fill(world, 10, 19, 100, 100, 0, 1);   // one step up at x 10
  fill(world, 20, 24, 100, 100, 0, 6);   // 5 higher: not climbed from x 19
  fill(world, 25, 30, 100, 100, 0, 0);   // the floor again, 6 below the block's top
  return world;
}

TEST(WalkingDistances, CountOneForEachMoveAlongACorridor) {
  const MaskWorld world = corridor();
  const std::vector<MetaPlace> targets = {
      {0, 100, 0}, {9, 100, 0}, {10, 100, 1}, {19, 100, 1}, {20, 100, 6}, {25, 100, 0}, {30, 100, 0},
      {5, 100, 3},  // no place
      {-1, 100, 0},  // outside the world
  };
  // From the west end: nine walks, a step, nine walks; the wall is never reached.
  EXPECT_EQ(walking_distances_from(world.solid, {0, 100, 0}, targets),
            (std::vector<int>{0, 9, 10, 19, kNoWalk, kNoWalk, kNoWalk, kNoWalk, kNoWalk}));
  // From the block's west end: a fall of 5 west, then nine walks, a step down, nine walks;
  // east four walks, a fall of 6 onto x 25, five walks.
  EXPECT_EQ(walking_distances_from(world.solid, {20, 100, 6}, targets),
            (std::vector<int>{20, 11, 10, 1, 0, 5, 10, kNoWalk, kNoWalk}));
  // Backward: the moves into (19, 100, 1) from each target.
  EXPECT_EQ(walking_distances_to(world.solid, {19, 100, 1}, targets),
            (std::vector<int>{19, 10, 9, 0, 1, kNoWalk, kNoWalk, kNoWalk, kNoWalk}));
  // A start that is no place reaches nothing; a map part gives no result.
  EXPECT_EQ(walking_distances_from(world.solid, {5, 100, 3}, targets), std::vector<int>(targets.size(), kNoWalk));
  EXPECT_TRUE(walking_distances_from(std::span<const uint64_t>(world.solid.data(), 10), {0, 100, 0}, targets).empty());
}

TEST(ShortestWalk, FollowsTheCorridorAndRefusesWhatNoWalkReaches) {
  const MaskWorld world = corridor();
  const std::vector<MetaPlace> walk = shortest_walk(world.solid, {20, 100, 6}, {27, 100, 0});
  ASSERT_EQ(walk.size(), 8u);
  const int heights[] = {6, 6, 6, 6, 6, 0, 0, 0};
  for (size_t i = 0; i < walk.size(); ++i) {
    EXPECT_EQ(walk[i].x, 20 + static_cast<int>(i));
    EXPECT_EQ(walk[i].y, 100);
    EXPECT_EQ(walk[i].z, heights[i]) << i;
  }
  EXPECT_TRUE(shortest_walk(world.solid, {27, 100, 0}, {20, 100, 6}).empty()) << "a fall is no climb";
  EXPECT_TRUE(shortest_walk(world.solid, {5, 100, 3}, {5, 100, 0}).empty()) << "no place";
  const std::vector<MetaPlace> still = shortest_walk(world.solid, {3, 100, 0}, {3, 100, 0});
  ASSERT_EQ(still.size(), 1u);
  EXPECT_EQ(still[0].x, 3);
}

TEST(ShortestWalk, TakesTheFirstNeighbourOfEqualWalks) {
  // An open floor: from (10, 10) to (12, 12) every walk of four moves is shortest. Taken
  // back from the end, x - 1 comes first each time while it is on a shortest walk.
  MaskWorld world;
  fill(world, 0, 20, 0, 20, 0, 0);
  const std::vector<MetaPlace> walk = shortest_walk(world.solid, {10, 10, 0}, {12, 12, 0});
  ASSERT_EQ(walk.size(), 5u);
  const int xs[] = {10, 10, 10, 11, 12}, ys[] = {10, 11, 12, 12, 12};
  for (size_t i = 0; i < walk.size(); ++i) {
    EXPECT_EQ(walk[i].x, xs[i]) << i;
    EXPECT_EQ(walk[i].y, ys[i]) << i;
  }
}

// Two neighbours lead into one column at once, each at its own height: the column stands
// twice in that level of the search, and both of its places, and the places beyond them,
// get their distances.
TEST(WalkingDistances, AColumnEnteredAtTwoHeightsAtOnceGivesBoth) {
  MaskWorld world;
  fill(world, 4, 4, 5, 5, 0, 0);    // a floor at 0 west of the column
  fill(world, 6, 6, 5, 5, 0, 10);   // a block up to 10 east of it
  for (int y = 5; y <= 6; ++y) {    // the column and the one beyond it: places at 0 and at 10
    fill(world, 5, 5, y, y, 0, 0);
    fill(world, 5, 5, y, y, 10, 10);
  }
  PlaceSet from;
  from.words.resize(kColumnCount);
  from.words[static_cast<size_t>(column_mask_index(4, 5))] = uint64_t{1} << 0;
  from.words[static_cast<size_t>(column_mask_index(6, 5))] = uint64_t{1} << 10;
  const std::vector<MetaPlace> targets = {{5, 5, 0}, {5, 5, 10}, {5, 6, 0}, {5, 6, 10}, {4, 5, 0}};
  EXPECT_EQ(walking_distances(world.solid, from, targets, false), (std::vector<int>{1, 1, 2, 2, 0}));
  EXPECT_EQ(walking_distances(world.solid, from, targets, true), (std::vector<int>{1, 1, 2, 2, 0}));
}

// The searches on whole column words against a plain breadth-first search over numbered
// places, on rough worlds (random_world) that hold steps, ledges, pits, ceilings and long
// falls.
TEST(WalkingDistances, AgreeWithAPlainBreadthFirstSearch) {
  WalkSearchSpace space;  // one for all the searches, as a caller with many searches keeps it
  for (unsigned seed = 1; seed <= 16; ++seed) {
    const MaskWorld world = random_world(seed, seed > 8);
    const PlainWalkGraph graph = plain_walk_graph(world, kCorner);
    const std::vector<MetaPlace> all = places_of(graph);
    for (size_t start = seed % 7; start < all.size(); start += 7) {
      const std::vector<int> forward = plain_distances(graph, static_cast<int>(start), false);
      const std::vector<int> backward = plain_distances(graph, static_cast<int>(start), true);
      EXPECT_EQ(walking_distances_from(world.solid, all[start], all, &space), forward) << "seed " << seed << " from " << start;
      EXPECT_EQ(walking_distances_to(world.solid, all[start], all, &space), backward) << "seed " << seed << " to " << start;
      for (size_t end = start % 3; end < all.size(); end += 9) {
        const std::vector<MetaPlace> walk = shortest_walk(world.solid, all[start], all[end], &space);
        if (forward[end] < 0) {
          EXPECT_TRUE(walk.empty()) << "seed " << seed;
          continue;
        }
        ASSERT_EQ(walk.size(), static_cast<size_t>(forward[end]) + 1) << "seed " << seed;
        EXPECT_TRUE(walk.front().x == all[start].x && walk.front().y == all[start].y && walk.front().z == all[start].z);
        EXPECT_TRUE(walk.back().x == all[end].x && walk.back().y == all[end].y && walk.back().z == all[end].z);
        EXPECT_TRUE(is_walk(world, walk)) << "seed " << seed << " from " << start << " to " << end;
      }
    }
  }
}

// Targets listed more than once, in no order, beside ones that are no place: each entry
// gets the plain search's distance of its place, however often and wherever it stands.
TEST(WalkingDistances, TargetsGivenTwiceOrOutOfOrderEachGetTheirDistance) {
  const MaskWorld world = random_world(9, true);
  const PlainWalkGraph graph = plain_walk_graph(world, kCorner);
  const std::vector<MetaPlace> all = places_of(graph);
  std::vector<MetaPlace> targets;
  std::vector<size_t> place_of;  // per target, its place in all; all.size() for no place
  for (size_t k = 0; k < 3 * all.size(); ++k) {
    const size_t i = (k * 7919) % all.size();  // each place three times, scattered
    targets.push_back(all[i]);
    place_of.push_back(i);
    if (k % 5 == 0) {
      targets.push_back(MetaPlace{all[i].x, all[i].y, 63});  // nothing stands on the top voxel here
      place_of.push_back(all.size());
    }
  }
  const std::vector<int> plain = plain_distances(graph, 0, false);
  const std::vector<int> found = walking_distances_from(world.solid, all[0], targets);
  ASSERT_EQ(found.size(), targets.size());
  for (size_t t = 0; t < targets.size(); ++t)
    EXPECT_EQ(found[t], place_of[t] < all.size() ? plain[place_of[t]] : kNoWalk) << "target " << t;
}

// Many searches at once, forward and backward, on threads: each gives what the plain
// search gives, whatever the thread it ran on; a search from no place reaches nothing, one
// without targets gives no distance.
TEST(RunWalkSearches, EachGivesThePlainSearchesDistances) {
  for (unsigned seed = 17; seed <= 20; ++seed) {
    const MaskWorld world = random_world(seed, seed % 2 == 0);
    const PlainWalkGraph graph = plain_walk_graph(world, kCorner);
    const std::vector<MetaPlace> all = places_of(graph);
    std::vector<WalkSearch> searches;
    std::vector<std::vector<int>> expected;
    for (size_t start = seed % 5; start < all.size() && searches.size() < 11; start += all.size() / 11 + 1) {
      const bool backward = searches.size() % 2 == 1;
      searches.push_back(WalkSearch{all[start], all, backward, {}});
      expected.push_back(plain_distances(graph, static_cast<int>(start), backward));
    }
    searches.push_back(WalkSearch{MetaPlace{kCorner + 5, kCorner + 5, 70}, all, false, {}});
    expected.push_back(std::vector<int>(all.size(), kNoWalk));
    searches.push_back(WalkSearch{all[0], {}, true, {}});
    expected.push_back({});
    ASSERT_TRUE(run_walk_searches(world.solid, searches));
    for (size_t i = 0; i < searches.size(); ++i) EXPECT_EQ(searches[i].distances, expected[i]) << "seed " << seed << " search " << i;
  }
  std::vector<WalkSearch> none;
  EXPECT_FALSE(run_walk_searches(std::vector<uint64_t>(5), none));
}

// Shortest walks found at the same time on threads are the walks shortest_walk finds
// alone: the same places in the same order, none where no walk leads or an end is no place.
TEST(RunRouteSearches, EachGivesTheWalkThatShortestWalkGives) {
  for (unsigned seed = 21; seed <= 24; ++seed) {
    const MaskWorld world = random_world(seed, seed % 2 == 0);
    const PlainWalkGraph graph = plain_walk_graph(world, kCorner);
    const std::vector<MetaPlace> all = places_of(graph);
    std::vector<WalkRoute> routes;
    for (size_t k = 0; k < 13; ++k) {
      // From a place to the farthest it reaches, or to some place it may not reach.
      const size_t start = (k * 37 + seed) % all.size();
      const std::vector<int> plain = plain_distances(graph, static_cast<int>(start), false);
      size_t end = (k * 101 + 3 * seed) % all.size();
      if (k % 3 != 0) end = static_cast<size_t>(std::max_element(plain.begin(), plain.end()) - plain.begin());
      routes.push_back(WalkRoute{all[start], all[end], {}});
    }
    routes.push_back(WalkRoute{all[0], MetaPlace{kCorner + 5, kCorner + 5, 70}, {}});
    ASSERT_TRUE(run_route_searches(world.solid, routes));
    size_t walks = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
      const std::vector<MetaPlace> alone = shortest_walk(world.solid, routes[i].from, routes[i].to);
      ASSERT_EQ(routes[i].walk.size(), alone.size()) << "seed " << seed << " route " << i;
      for (size_t p = 0; p < alone.size(); ++p)
        EXPECT_TRUE(routes[i].walk[p].x == alone[p].x && routes[i].walk[p].y == alone[p].y &&
                    routes[i].walk[p].z == alone[p].z) << "seed " << seed << " route " << i << " place " << p;
      walks += alone.empty() ? 0 : 1;
    }
    EXPECT_GE(walks, 8u) << "seed " << seed;
    EXPECT_TRUE(routes.back().walk.empty());
  }
  std::vector<WalkRoute> none;
  EXPECT_FALSE(run_route_searches(std::vector<uint64_t>(5), none));
}

// A walk across the whole world, off a deck over half of it and on along the ground: the
// search's levels hold a few hundred thousand entries before it ends, in several of the
// chunks that keep them, and the walk taken back through them is a shortest one, on the
// threads as alone.
TEST(ShortestWalk, AcrossTheWholeWorldThroughLevelsOfManyChunks) {
  MaskWorld world;
  fill(world, 0, 511, 0, 511, 0, 0);    // the ground, its places at z 0
  fill(world, 0, 255, 0, 511, 10, 10);  // a deck over x 0-255, its places at z 10: a fall of 10 off its edge
  const MetaPlace from{0, 0, 10}, to{511, 511, 0};
  std::vector<WalkRoute> routes = {WalkRoute{from, to, {}}, WalkRoute{to, from, {}}};
  ASSERT_TRUE(run_route_searches(world.solid, routes));
  const std::vector<MetaPlace> alone = shortest_walk(world.solid, from, to);
  ASSERT_FALSE(alone.empty());
  const std::vector<int> plain = walking_distances_from(world.solid, from, std::vector<MetaPlace>{to});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], 511 + 511) << "one move a column, the fall off the deck's edge included";
  EXPECT_EQ(alone.size(), static_cast<size_t>(plain[0]) + 1);
  EXPECT_TRUE(is_walk(world, alone));
  ASSERT_EQ(routes[0].walk.size(), alone.size());
  for (size_t p = 0; p < alone.size(); ++p)
    EXPECT_TRUE(routes[0].walk[p].x == alone[p].x && routes[0].walk[p].y == alone[p].y && routes[0].walk[p].z == alone[p].z);
  EXPECT_TRUE(routes[1].walk.empty()) << "no move climbs from the ground onto the deck";
}

}  // namespace
}  // namespace garagegen
