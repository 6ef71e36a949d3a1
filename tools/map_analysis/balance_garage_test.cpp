// The balance of the default map (seed 1337, the sample vehicles), against a plain
// breadth-first search over its places one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "driver/default_map_test_support.h"
#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/walk_test_support.h"

namespace garagegen {
namespace {

// Returns null when the world or its masks cannot be had. The words are copied, so the result does
// not depend on masks, which is freed on return.
std::unique_ptr<MaskWorld> default_map() {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world) || !make_default_map(world)) return nullptr;
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) return nullptr;
  auto map = std::make_unique<MaskWorld>();
  map->solid.assign(masks.bits.get(), masks.bits.get() + kColumnCount);
  return map;
}

// The plain figures of a team's spawns: the plain distances at each spawn's number.
SpawnWalks plain_walks(const PlainWalkGraph& graph, const MaskWorld& world, const std::vector<int>& distance,
                       const std::vector<MetaPlace>& spawns) {
  SpawnWalks walks;
  std::vector<int> reached;
  for (const MetaPlace& s : spawns) {
    const int id = plain_place_id(graph, world, {s.x, s.y, s.z});
    // A spawn that is no place in the graph has no number to look up; it counts as unreached
    // instead of indexing with -1.
    const int d = id < 0 ? -1 : distance[static_cast<size_t>(id)];
    ++walks.spawns;
    if (d < 0) ++walks.unreached;
    else reached.push_back(d);
  }
  std::sort(reached.begin(), reached.end());
  // With nothing reached the three figures stay 0, just as sum_up_walks leaves them, so the two
  // can be compared field by field.
  if (!reached.empty()) {
    walks.min = reached.front();
    walks.median = reached[(reached.size() - 1) / 2];
    walks.max = reached.back();
  }
  return walks;
}

// The label what tells in a failure which of the two flags the figures belong to.
void expect_same_walks(const SpawnWalks& got, const SpawnWalks& plain, const char* what) {
  EXPECT_EQ(got.spawns, plain.spawns) << what;
  EXPECT_EQ(got.unreached, plain.unreached) << what;
  EXPECT_EQ(got.min, plain.min) << what;
  EXPECT_EQ(got.median, plain.median) << what;
  EXPECT_EQ(got.max, plain.max) << what;
}

// Everything expected here is computed from the map itself, so no distance is written down that a
// change to the default map would make stale.
TEST(DefaultMapBalance, AgreesWithAPlainBreadthFirstSearch) {
  const std::unique_ptr<MaskWorld> map = default_map();
  ASSERT_TRUE(map);
  const std::optional<MapMetadata> metadata = choose_map_metadata(map->solid, default_start_areas());
  ASSERT_TRUE(metadata);
  const std::optional<MapBalance> balance = find_map_balance(map->solid, *metadata, true);
  ASSERT_TRUE(balance);
  // The graph depends only on the map, so one serves both teams and all their searches.
  const PlainWalkGraph graph = plain_walk_graph(*map);
  for (int i = 0; i < 2; ++i) {
    const TeamMetadata& own = metadata->teams[static_cast<size_t>(i)];
    const TeamMetadata& enemy = metadata->teams[static_cast<size_t>(1 - i)];
    const TeamBalance& team = balance->teams[static_cast<size_t>(i)];
    // The flags and bases are dereferenced right below, so a missing one has to end the test here.
    ASSERT_TRUE(own.flag && own.base && enemy.flag);
    const int enemy_flag = plain_place_id(graph, *map, {enemy.flag->x, enemy.flag->y, enemy.flag->z});
    const int own_flag = plain_place_id(graph, *map, {own.flag->x, own.flag->y, own.flag->z});
    const int own_base = plain_place_id(graph, *map, {own.base->x, own.base->y, own.base->z});
    ASSERT_GE(enemy_flag, 0);
    ASSERT_GE(own_flag, 0);
    ASSERT_GE(own_base, 0);
    // Searched backward from the flag, so that one search holds the distance from every spawn to
    // it.
    const std::vector<int> to_enemy = plain_distances(graph, enemy_flag, true);
    const std::vector<int> to_own = plain_distances(graph, own_flag, true);
    // Searched forward from the enemy flag and read at the team's own base, which is the capture
    // run.
    const std::vector<int> from_enemy = plain_distances(graph, enemy_flag, false);
    expect_same_walks(team.to_enemy_flag, plain_walks(graph, *map, to_enemy, own.spawns), "to the enemy flag");
    expect_same_walks(team.to_own_flag, plain_walks(graph, *map, to_own, own.spawns), "to its own flag");
    EXPECT_EQ(team.capture, from_enemy[static_cast<size_t>(own_base)]) << own.name;
    EXPECT_EQ(team.to_enemy_flag.unreached, 0) << own.name;
    EXPECT_GT(team.capture, 0) << own.name;
    // The routes: walks of the shortest length between the right ends.
    ASSERT_EQ(team.attack_route.size(), static_cast<size_t>(team.to_enemy_flag.median) + 1) << own.name;
    // The size alone would also accept a list of the right length with impossible steps. A walk of
    // n moves has n + 1 places, so the size check also ensures that attack_route[0] exists.
    EXPECT_TRUE(is_walk(*map, team.attack_route)) << own.name;
    const int start = plain_place_id(graph, *map, {team.attack_route[0].x, team.attack_route[0].y, team.attack_route[0].z});
    ASSERT_GE(start, 0);
    // The route must start at a place whose own distance is the median; with several such spawns,
    // each of them would pass here.
    EXPECT_EQ(to_enemy[static_cast<size_t>(start)], team.to_enemy_flag.median) << own.name;
    ASSERT_EQ(team.capture_route.size(), static_cast<size_t>(team.capture) + 1) << own.name;
    EXPECT_TRUE(is_walk(*map, team.capture_route)) << own.name;
    // Printed for the reader of the log; the expectations do not use it.
    std::printf("%s: to the enemy flag %d %d %d, to its own flag %d %d %d, capture %d\n", own.name.c_str(),
                team.to_enemy_flag.min, team.to_enemy_flag.median, team.to_enemy_flag.max, team.to_own_flag.min,
                team.to_own_flag.median, team.to_own_flag.max, team.capture);
  }
  // Follows from the checks in the loop: each team has no unreached spawn and a capture run above
  // 0.
  EXPECT_TRUE(is_winnable(*balance));
}

}  // namespace
}  // namespace garagegen
