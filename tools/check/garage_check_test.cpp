#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "garage/seeded_garage_test_support.h"
#include "tools/check/map_check.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

// One garage, taken through the map writer and reader as vxlcheck sees it, and checked
// once for all the tests here.
class GarageCheckTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
    if (!garage) return;
    std::vector<uint8_t> bytes = encode_and_reload(garage->world);
    std::string reason;
    report_ = make_check_report(garage->world, bytes, default_start_areas(), &reason);
    EXPECT_TRUE(report_.has_value()) << reason;
  }
  static void TearDownTestSuite() { report_.reset(); }
  void SetUp() override { ASSERT_TRUE(report_.has_value()) << "no report of the garage"; }
  static inline std::optional<CheckReport> report_;
};

TEST_F(GarageCheckTest, IsOnePartStandingOnTheGround) {
  const CheckReport& report = *report_;
  // The garage's solid voxel total, whatever the floor shade: 3,828,422.
  EXPECT_EQ(report.solid_voxels, 3828422);
  EXPECT_EQ(report.parts.part_count, 1);
  EXPECT_EQ(report.parts.largest.voxels, 3828422);
  EXPECT_TRUE(report.parts.largest.reaches_ground);
  EXPECT_EQ(report.parts.floating_count, 0);
  EXPECT_TRUE(report.problems.empty());
  EXPECT_LT(report.file_size, kMapSizeLimit);
}

TEST_F(GarageCheckTest, NotesTheColumnsUnderTheGroundRails) {
  const CheckReport& report = *report_;
  EXPECT_EQ(report.empty_columns.count, 0);
  // The ground rails stand on nothing at x 0 to 2 and 509 to 511, between the walls (y 12
  // to 499).
  EXPECT_EQ(report.bottomless_columns.count, 6 * 488);
  ASSERT_EQ(report.bottomless_columns.first.size(), 5u);
  const int expected_x[] = {0, 1, 2, 509, 510};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(report.bottomless_columns.first[i].x, expected_x[i]);
    EXPECT_EQ(report.bottomless_columns.first[i].y, 12);
  }
}

TEST_F(GarageCheckTest, StartAreasHaveAGroupOnEachDeckAndRail) {
  ASSERT_EQ(report_->start_areas.size(), 2u);
  for (const AreaPlaces& area : report_->start_areas) {
    std::vector<int> heights;
    for (const PlaceGroup& group : area.groups)
      if (!group.other) heights.push_back(group.height);
    // Deck tops T = 2, 19, 36, 53 and the tops of the rails of levels 1 to 3 (T + 3); the
    // ground rails (x 0 to 2, 509 to 511) lie outside both areas.
    EXPECT_EQ(heights, std::vector<int>({2, 19, 22, 36, 39, 53, 56})) << area.area.name;
    ASSERT_FALSE(area.groups.empty());
    EXPECT_TRUE(area.groups.back().other) << area.area.name;
    for (const PlaceGroup& group : area.groups) {
      if (group.other) continue;
      EXPECT_EQ(group.places, group.open_to_sky + group.under_cover);
      EXPECT_GT(group.open_to_sky, 0) << area.area.name << " " << group.height;
      // The decks below the top one are partly under the next; nothing stands over the top
      // deck or over the rails of levels 2 and 3.
      if (group.height == 2 || group.height == 19 || group.height == 36) {
        EXPECT_GT(group.under_cover, 0) << area.area.name << " " << group.height;
      } else if (group.height != 22) {
        EXPECT_EQ(group.under_cover, 0) << area.area.name << " " << group.height;
      }
    }
  }
}

TEST_F(GarageCheckTest, StandingPlacesPerStorey) {
  // Recorded from this check's first run on the garage. The structure does not depend on
  // the seed, so neither do these; a change means the garage or the check changed.
  struct Row {
    size_t area;
    int height;
    int64_t places, open_to_sky, under_cover;
  };
  const Row rows[] = {
      {0, 2, 28311, 6000, 22311},  {0, 19, 21470, 9227, 12243}, {0, 36, 11486, 9227, 2259},
      {0, 53, 1470, 1470, 0},      {1, 2, 28054, 6030, 22024},  {1, 19, 21183, 9233, 11950},
      {1, 36, 11199, 9197, 2002},  {1, 53, 1213, 1213, 0},
  };
  for (const Row& row : rows) {
    const AreaPlaces& area = report_->start_areas[row.area];
    const PlaceGroup* found = nullptr;
    for (const PlaceGroup& group : area.groups)
      if (!group.other && group.height == row.height) found = &group;
    ASSERT_NE(found, nullptr) << area.area.name << " " << row.height;
    EXPECT_EQ(found->places, row.places) << area.area.name << " " << row.height;
    EXPECT_EQ(found->open_to_sky, row.open_to_sky) << area.area.name << " " << row.height;
    EXPECT_EQ(found->under_cover, row.under_cover) << area.area.name << " " << row.height;
  }
  EXPECT_EQ(report_->start_areas[0].places, 66539);
  EXPECT_EQ(report_->start_areas[1].places, 65231);
}

}  // namespace
}  // namespace garagegen
