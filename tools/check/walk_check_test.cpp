// The walk analysis as vxlcheck reports it: the text section, the JSON object, and the
// start_area_unreachable problem that --strict refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
// x 250-251: walkers stay on their side, jumpers climb over. Written once.
const std::string& split_map() {
  static const std::string path = write_test_map("split.vxl", [](VoxelWorld& world) {
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    fill_box(world, 250, 251, 0, 511, 2, 3, kGrey);
  });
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
      "\nBalance   walking moves along shortest walks, to the flags and bases of the metadata file\n"
      "  blue    flag none, base none, 0 spawns\n"
      "  green   flag none, base none, 0 spawns\n";
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  // Neither team has a candidate, so neither has a flag, a base or a spawn.
  EXPECT_NE(result.out.find("          green has no flag for blue to take\n"
                            "          blue has no base to carry green's flag to\n"
                            "          blue has no flag for green to take\n"
                            "          green has no base to carry blue's flag to\n"),
            std::string::npos)
      << result.out;
}

// Runs vxlcheck MAP --json MAP.json and reads the document back, keys in their order;
// discarded when the run or the reading fails.
nlohmann::ordered_json check_json_of(const std::string& map) {
  const std::string out = map + ".json";
  if (run({map, "--json", out}).status != 0) return nlohmann::ordered_json::value_t::discarded;
  std::ifstream in(out);
  return nlohmann::ordered_json::parse(in, nullptr, false);
}

TEST(SplitMap, JsonEndsWithTheWalkAndBalanceObjects) {
  ASSERT_FALSE(split_map().empty());
  nlohmann::ordered_json doc = check_json_of(split_map());
  ASSERT_FALSE(doc.is_discarded());
  ASSERT_EQ(doc.back(), doc["balance"]) << "balance is the last key";
  ASSERT_EQ(*std::prev(doc.end(), 2), doc["walk"]) << "walk comes before it";
  ASSERT_EQ(doc["problems"].size(), 6u);
  EXPECT_EQ(doc["problems"][2]["kind"], "flag_unreachable");
  EXPECT_EQ(doc["problems"][3]["kind"], "capture_impossible");
  EXPECT_EQ(doc["balance"]["winnable"], false);
  EXPECT_EQ(doc["problems"][0]["kind"], "start_area_unreachable");
  EXPECT_EQ(doc["problems"][1]["message"], "green cannot reach blue's start area walking");

  const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
    "rules": {"headroom": 3, "step_up": 1, "jump_up": 2, "jump_headroom": 4, "max_drop": 19},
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

// A slab (z 0-1) over the whole map with 1,122 islands that nobody reaches, all between
// the start areas: 1,120 posts one column wide (z 2-9) at x 150, 153, ... 267 and y 0, 3,
// ... 81; three posts side by side at y 400, x 300 (z 2-9) and 301-302 (z 2-10), one
// island of three; and two at x 250, y 300-301 (z 2-12), one of two. Written once.
const std::string& islands_map() {
  static const std::string path = write_test_map("islands.vxl", [](VoxelWorld& world) {
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 28; ++j) fill_box(world, 150 + 3 * i, 150 + 3 * i, 3 * j, 3 * j, 2, 9, kGrey);
    fill_box(world, 300, 300, 400, 400, 2, 9, kGrey);
    fill_box(world, 301, 302, 400, 400, 2, 10, kGrey);
    fill_box(world, 250, 250, 300, 301, 2, 12, kGrey);
  });
  return path;
}

TEST(IslandsMap, TextListsTheTenLargestWithTheirBoxes) {
  ASSERT_FALSE(islands_map().empty());
  CheckRun result = run({islands_map(), "--strict"});
  EXPECT_EQ(result.status, 0) << "islands are no problem";
  EXPECT_EQ(result.err, "");
  // 262,144 columns, 1,125 of them posts: 261,019 slab places at z 1, the storey, that
  // both teams walk, and the posts' 1,125 tops.
  std::string expected =
      "\nWalk      262,144 places (a solid voxel with 3 air cells above); storeys 1\n"
      "  team        start    walking    jumping  reaches the start area of (walking, jumping)\n"
      "  blue       29,041    261,019    261,019  green: yes, yes\n"
      "  green      28,784    261,019    261,019  blue: yes, yes\n"
      "  storey     places       blue      green  (reached walking)\n"
      "       1    261,019    261,019    261,019\n"
      "   other      1,125          0          0\n"
      "Unreached 1,125 places walking, 1,125 jumping, in 1,122 islands, the largest:\n"
      "          3 places, x 300-302 y 400 z 9-10\n"
      "          2 places, x 250 y 300-301 z 12\n";
  // Then the single posts in the order of their places: y, then x.
  for (int x = 150; x <= 171; x += 3) expected += "          1 place, x " + std::to_string(x) + " y 0 z 9\n";
  expected += "          ... and 1,112 more\n\nBalance";
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  // An open floor: the flags in the middle of the start areas, (72, 256) and (439, 256),
  // the bases 16 from them, (72, 240) and (455, 256); each capture run is as long as the
  // distance along x plus the distance along y, 367 + 16 and 383 + 0.
  EXPECT_NE(result.out.find("  blue    flag (72, 256, 1), base (72, 240, 1), "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  green   flag (439, 256, 1), base (455, 256, 1), "), std::string::npos);
  EXPECT_NE(result.out.find("  capture run                      383                         383            1.00\n"),
            std::string::npos);
}

TEST(IslandsMap, JsonListsTheFirstThousandAndCountsThemAll) {
  ASSERT_FALSE(islands_map().empty());
  nlohmann::ordered_json doc = check_json_of(islands_map());
  ASSERT_FALSE(doc.is_discarded());
  nlohmann::ordered_json& walk = doc["walk"];
  EXPECT_EQ(walk["storeys"].dump(), "[1]");
  for (int team : {0, 1}) {
    EXPECT_EQ(walk["teams"][team]["by_height"].dump(),
              "[[1,261019,261019,261019],[9,1121,0,0],[10,2,0,0],[12,2,0,0]]");
  }
  nlohmann::ordered_json& unreached = walk["unreached"];
  EXPECT_EQ(unreached["walking"], 1125);
  EXPECT_EQ(unreached["jumping"], 1125);
  EXPECT_EQ(unreached["island_count"], 1122);
  nlohmann::ordered_json& islands = unreached["islands"];
  ASSERT_EQ(islands.size(), 1000u);
  EXPECT_EQ(islands[0].dump(), R"({"places":3,"box":{"min":[300,400,9],"max":[302,400,10]}})");
  EXPECT_EQ(islands[1].dump(), R"({"places":2,"box":{"min":[250,300,12],"max":[250,301,12]}})");
  EXPECT_EQ(islands[2].dump(), R"({"places":1,"box":{"min":[150,0,9],"max":[150,0,9]}})");
  // The 998th single post: row 24 (y 72), the 38th in it (x 261).
  EXPECT_EQ(islands[999].dump(), R"({"places":1,"box":{"min":[261,72,9],"max":[261,72,9]}})");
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
