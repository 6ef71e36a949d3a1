// The walk analysis as vxlcheck reports it: the text section, the JSON object, and the
// start_area_unreachable problem that --strict refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/check/check_run_test_support.h"
#include "tools/check/map_check.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

// A slab (z 0-1) over the whole map, cut in two by a ledge two high (z 2-3) across
// x 250-251: walkers stay on their side, jumpers climb over. Written once, into a
// directory that lasts as long as the test program.
// The map's path; empty when it could not be written.
const std::string& split_map() {
  static ScopedTempDir dir;
  static const std::string path = [] {
    VoxelWorld world = make_voxel_world();
    if (dir.path.empty() || !world.solid) return std::string();
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    fill_box(world, 250, 251, 0, 511, 2, 3, kGrey);
    std::string written = dir.path + "/split.vxl";
    return write_test_file(written, encode_map(world)) ? written : std::string();
  }();
  return path;
}

TEST(SplitMap, StrictRefusesTeamsThatCannotWalkToEachOther) {
  ASSERT_FALSE(split_map().empty());
  EXPECT_EQ(run({split_map()}).status, 0);
  CheckRun strict = run({split_map(), "--strict"});
  EXPECT_EQ(strict.status, 3);
  EXPECT_NE(strict.out.find("Problems  blue cannot reach green's start area walking\n"
                            "          green cannot reach blue's start area walking\n"),
            std::string::npos)
      << strict.out;
}

TEST(SplitMap, TextGivesEachTeamsReachAndTheUnreachedPlaces) {
  ASSERT_FALSE(split_map().empty());
  CheckRun result = run({split_map()});
  // 512 x 510 slab places at z 1 and 2 x 512 on the ledge at z 3; blue walks x 0-249,
  // green x 252-511, and no place is reached by both walking: no storey.
  const std::string expected =
      "\nWalk      262,144 places (a solid voxel with 3 air cells above); storeys none\n"
      "  team        start    walking    jumping  reaches the start area of (walking, jumping)\n"
      "  blue       29,041    128,000    262,144  green: no, yes\n"
      "  green      28,784    133,120    262,144  blue: no, yes\n"
      "  storey     places       blue      green  (reached walking)\n"
      "   other    262,144    128,000    133,120\n"
      "Unreached 1,024 places walking, 0 jumping\n"
      "\n(z and height";
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}

TEST(SplitMap, JsonEndsWithTheWalkObject) {
  ASSERT_FALSE(split_map().empty());
  std::string out = split_map() + ".json";
  ASSERT_EQ(run({split_map(), "--json", out}).status, 0);
  std::ifstream in(out);
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  ASSERT_EQ(doc.back(), doc["walk"]) << "walk is the last key";
  ASSERT_EQ(doc["problems"].size(), 2u);
  EXPECT_EQ(doc["problems"][0]["kind"], "start_area_unreachable");
  EXPECT_EQ(doc["problems"][1]["message"], "green cannot reach blue's start area walking");

  const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
    "rules": {"headroom": 3, "step_up": 1, "jump_up": 2, "jump_headroom": 4},
    "places": 262144,
    "storeys": [],
    "teams": [
      {"name": "blue", "start_places": 29041,
       "reach": {"walking": 128000, "jumping": 262144},
       "reaches_other_start_area": {"walking": false, "jumping": true},
       "by_height": [[1, 261120, 128000, 261120], [3, 1024, 0, 1024]]},
      {"name": "green", "start_places": 28784,
       "reach": {"walking": 133120, "jumping": 262144},
       "reaches_other_start_area": {"walking": false, "jumping": true},
       "by_height": [[1, 261120, 133120, 261120], [3, 1024, 0, 1024]]}
    ],
    "unreached": {"walking": 1024, "jumping": 0, "island_count": 0, "islands": []}
  })");
  EXPECT_EQ(doc["walk"].dump(), expected.dump());
}

TEST(JudgeCheckReport, NamesEachTeamThatCannotWalkToAnother) {
  CheckReport report;
  report.walk.teams.resize(2);
  report.walk.teams[0].name = "blue";
  report.walk.teams[0].reaches_walking = {true, true};
  report.walk.teams[1].name = "green";
  report.walk.teams[1].reaches_walking = {false, true};
  judge_check_report(report);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].kind, "start_area_unreachable");
  EXPECT_EQ(report.problems[0].message, "green cannot reach blue's start area walking");
}

}  // namespace
}  // namespace garagegen
