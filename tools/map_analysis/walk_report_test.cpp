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

}  // namespace
}  // namespace garagegen
