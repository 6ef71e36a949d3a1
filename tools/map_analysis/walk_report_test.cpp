#include "tools/map_analysis/walk_report.h"

#include <gtest/gtest.h>

#include "tools/map_analysis/walk_test_support.h"

namespace garagegen {
namespace {

// Two small start areas on one strip of floor, y 10-19: west x 0-9, east x 30-39.
const std::vector<StartArea> kAreas = {{"west", 0, 10, 9, 19}, {"east", 30, 10, 39, 19}};

WalkReport report_of(const MaskWorld& world) {
  std::optional<WalkSets> sets = find_walk_sets(world.solid, kAreas);
  EXPECT_TRUE(sets);
  std::optional<WalkReport> report = make_walk_report(*sets, kAreas, kListedIslands);
  EXPECT_TRUE(report);
  return report ? *report : WalkReport{};
}

TEST(MakeWalkReport, TeamsOnOneFloorReachEachOther) {
  MaskWorld world;
  fill(world, 0, 39, 10, 19, 0, 0);   // the floor: 400 places at z 0
  fill(world, 20, 20, 10, 10, 0, 9);  // a post: its top is a place nobody reaches
  fill(world, 5, 5, 15, 15, 1, 1);    // a step in the west area: a start place at z 1
  WalkReport report = report_of(world);
  EXPECT_EQ(report.places, 400);
  EXPECT_EQ(report.places_at[0], 398);
  EXPECT_EQ(report.places_at[1], 1);
  EXPECT_EQ(report.places_at[9], 1);
  // 398 at z 0 and the step, reached by both: 1 x 100 < 399, so only z 0 is a storey.
  EXPECT_EQ(report.storeys, (std::vector<int>{0}));
  ASSERT_EQ(report.teams.size(), 2u);
  for (const WalkTeam& team : report.teams) {
    EXPECT_EQ(team.walking, 399) << team.name;
    EXPECT_EQ(team.jumping, 399) << team.name;
    EXPECT_EQ(team.reaches_walking, (std::vector<bool>{true, true})) << team.name;
  }
  EXPECT_EQ(report.teams[0].name, "west");
  EXPECT_EQ(report.teams[0].start_places, 100);
  EXPECT_EQ(report.teams[1].start_places, 100);
  EXPECT_EQ(report.unreached_walking, 1);
  EXPECT_EQ(report.unreached_jumping, 1);
  ASSERT_EQ(report.islands.count, 1);
  EXPECT_EQ(report.islands.largest[0].box.z0, 9);
}

TEST(MakeWalkReport, AWallOfTwoKeepsWalkersApartButNotJumpers) {
  MaskWorld world;
  fill(world, 0, 39, 10, 19, 0, 0);
  fill(world, 20, 20, 10, 19, 1, 2);  // a ledge of two across the strip: a jump climbs it
  WalkReport report = report_of(world);
  EXPECT_TRUE(report.storeys.empty()) << "no place is reached by both walking";
  // West walks x 0-19, east x 21-39; jumping, each climbs the ledge and drops beyond it.
  EXPECT_EQ(report.teams[0].walking, 200);
  EXPECT_EQ(report.teams[1].walking, 190);
  for (const WalkTeam& team : report.teams) {
    EXPECT_EQ(team.jumping, 400) << team.name;
    EXPECT_EQ(team.walking_at[2], 0) << team.name;
    EXPECT_EQ(team.jumping_at[2], 10) << team.name;
  }
  EXPECT_EQ(report.teams[0].reaches_walking, (std::vector<bool>{true, false}));
  EXPECT_EQ(report.teams[0].reaches_jumping, (std::vector<bool>{true, true}));
  EXPECT_EQ(report.unreached_walking, 10);  // the top of the ledge
  EXPECT_EQ(report.unreached_jumping, 0);
  EXPECT_EQ(report.islands.count, 0);
}

TEST(MakeWalkReport, AnEmptyMapHasNoPlaceAndNoStorey) {
  MaskWorld world;
  WalkReport report = report_of(world);
  EXPECT_EQ(report.places, 0);
  EXPECT_TRUE(report.storeys.empty());
  EXPECT_EQ(report.teams[0].reaches_walking, (std::vector<bool>{false, false}));
  std::optional<WalkSets> sets = find_walk_sets(world.solid, kAreas);
  ASSERT_TRUE(sets);
  EXPECT_FALSE(make_walk_report(*sets, {}, 10)) << "areas that do not match the sets";
}

TEST(FindWalkSets, WalksIntoTheStartAreasAreThoseThePlainSearchFinds) {
  // Two areas in the corner of rough worlds, the west one a strip of three columns; a place
  // walks into an area when a plain breadth-first search from it meets one of its places.
  const std::vector<StartArea> areas = {{"west", 0, 0, 2, 7}, {"east", 5, 2, 7, 6}};
  int64_t walking_in = 0, left_out = 0;  // over all worlds: both kinds of place come up
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const MaskWorld world = random_world(seed, seed % 2 == 0);
    const std::optional<WalkSets> sets = find_walk_sets(world.solid, areas, true, true);
    const std::optional<WalkSets> without = find_walk_sets(world.solid, areas);
    ASSERT_TRUE(sets && without);
    const PlainWalkGraph graph = plain_walk_graph(world, kCorner);
    for (size_t t = 0; t < areas.size(); ++t) {
      const StartArea& area = areas[t];
      const TeamReach& team = sets->teams[t];
      EXPECT_TRUE(without->teams[t].to_start.words.empty());
      EXPECT_EQ(team.walking.words, without->teams[t].walking.words) << "seed " << seed;
      EXPECT_EQ(team.jumping.words, without->teams[t].jumping.words) << "seed " << seed;
      PlaceSet expected{std::vector<uint64_t>(kColumnCount)};
      for (size_t i = 0; i < graph.places.size(); ++i) {
        const std::vector<int> distance = plain_distances(graph, static_cast<int>(i), false);
        bool walks_in = false;
        for (size_t j = 0; j < graph.places.size() && !walks_in; ++j) {
          const Place& q = graph.places[j];
          walks_in = distance[j] >= 0 && q.x >= area.x0 && q.x <= area.x1 && q.y >= area.y0 && q.y <= area.y1;
        }
        const Place& p = graph.places[i];
        if (walks_in) expected.words[static_cast<size_t>(column_mask_index(p.x, p.y))] |= uint64_t{1} << p.z;
        ++(walks_in ? walking_in : left_out);
      }
      EXPECT_EQ(team.to_start.words, expected.words) << "seed " << seed << ", " << area.name;
    }
  }
  EXPECT_GT(walking_in, 100);
  EXPECT_GT(left_out, 100);
}

}  // namespace
}  // namespace garagegen
