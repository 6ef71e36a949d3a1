// The walk analysis of the default map (seed 1337, the sample vehicles), against the
// figures that the garage's walkways give: decks at 2, 19, 36 and 53, joined by ramps and
// stairs, and the unreachable tops of walls, rails and cars.
#include <gtest/gtest.h>


#include "driver/default_map_test_support.h"
#include "tools/check/map_check.h"
#include "tools/map_analysis/walk_test_support.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

class DefaultMapWalkTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    ASSERT_TRUE(make_default_map(world));
    std::vector<uint8_t> bytes = encode_and_reload(world);
    std::string reason;
    std::optional<CheckReport> report = make_check_report(world, bytes, default_start_areas(), &reason);
    ASSERT_TRUE(report) << reason;
    walk_ = new WalkReport(std::move(report->walk));
    problems_ = new std::vector<CheckFinding>(std::move(report->problems));
  }
  static void TearDownTestSuite() {
    delete walk_;
    delete problems_;
    walk_ = nullptr;
    problems_ = nullptr;
  }
  static WalkReport* walk_;
  static std::vector<CheckFinding>* problems_;
};

WalkReport* DefaultMapWalkTest::walk_ = nullptr;
std::vector<CheckFinding>* DefaultMapWalkTest::problems_ = nullptr;

// The figures of the default map as the issue gives them.
TEST_F(DefaultMapWalkTest, GivesTheKnownFigures) {
  ASSERT_NE(walk_, nullptr);
  const WalkReport& walk = *walk_;
  EXPECT_EQ(walk.places, 758385);
  EXPECT_EQ(walk.storeys, (std::vector<int>{2, 19, 36, 53}));
  ASSERT_EQ(walk.teams.size(), 2u);
  const WalkTeam& blue = walk.teams[0];
  EXPECT_EQ(blue.name, "blue");
  EXPECT_EQ(blue.start_places, 66475);
  EXPECT_EQ(blue.walking, 677629);
  EXPECT_EQ(blue.jumping, 678665);
  EXPECT_EQ(walk.places_at[2], 215363);
  EXPECT_EQ(blue.walking_at[2], 215363);
  EXPECT_EQ(blue.jumping_at[2], 215363);
  EXPECT_EQ(walk.unreached_walking, 67603);
  EXPECT_EQ(walk.unreached_jumping, 66567);
  EXPECT_EQ(walk.islands.count, 510);
}

TEST_F(DefaultMapWalkTest, BothTeamsWalkToEachOther) {
  ASSERT_NE(walk_, nullptr);
  for (const WalkTeam& team : walk_->teams) {
    EXPECT_EQ(team.reaches_walking, (std::vector<bool>{true, true})) << team.name;
    EXPECT_EQ(team.reaches_jumping, (std::vector<bool>{true, true})) << team.name;
  }
  for (const CheckFinding& problem : *problems_) EXPECT_NE(problem.kind, "start_area_unreachable");
}

// The largest islands: the two outer walls' tops, then the ground rails at both x ends.
TEST_F(DefaultMapWalkTest, LargestIslandsAreTheWallTopsAndTheGroundRails) {
  ASSERT_NE(walk_, nullptr);
  struct Expected {
    int64_t places;
    VoxelBox box;
  };
  const Expected expected[] = {
      {6144, {0, 0, 59, 511, 11, 59}},
      {6144, {0, 500, 59, 511, 511, 59}},
      {1464, {0, 12, 5, 2, 499, 5}},
      {1464, {509, 12, 5, 511, 499, 5}},
  };
  ASSERT_GE(walk_->islands.largest.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(walk_->islands.largest[i].places, expected[i].places) << i;
    EXPECT_EQ(box_corners(walk_->islands.largest[i].box), box_corners(expected[i].box)) << i;
  }
}

}  // namespace
}  // namespace garagegen
