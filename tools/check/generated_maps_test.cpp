// Our own maps, as a user makes and checks them: garagegen writes a map, vxlcheck reads it
// back, judges it and writes its metadata file, and the walk analysis follows the
// players. Every run of seed 1337 below must hold together and play: the four decks the
// storeys, each team able to walk to the other, spawns and entities on the decks.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "garage/garage_design.h"
#include "garage/varied_plan.h"
#include "support/number_format.h"
#include "support/program_run.h"
#include "support/scoped_temp_dir.h"
#include "tools/check/metadata_test_support.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_analysis.h"
#include "world/map_reader.h"
#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

const std::string kBinaries = GARAGEGEN_BINARY_DIR;
const std::string kSource = GARAGEGEN_SOURCE_DIR;
constexpr int64_t kLimit = 10485760;  // the size that some servers can re-save

struct GeneratedRun {
  const char* name;     // the test's name
  const char* options;  // besides -s 1337 and -o
  bool over_limit;      // the map passes the size limit (sizes measured when this test was written)
};

// The default run and the options that change the vehicles the most.
const GeneratedRun kRuns[] = {
    {"Default", "", false},        // 10,202,968 bytes
    {"Scale50", "-r 50", false},     // half-size vehicles, 9,310,796 bytes
    {"Scale150", "-r 150", true},     // 10,533,872 bytes
    // The largest vehicles, fewer of them: 10,414,040 bytes. Three times as tall, the roofs
    // of some rise to 21 and 38 (blue) or 31 (green), and players walk onto them and off
    // them, so those heights hold 1% of a team's candidates; yet no spawn stands there,
    // for they are no storeys of the map.
    {"Scale300", "-r 300", false},
    {"Recoloured", "-c -g 100", false}, // recoloured, long groups
    {"AllSpaces", "-n 828", true},     // every space tried: 11,893,680 bytes
};

void PrintTo(const GeneratedRun& run, std::ostream* os) { *os << "'" << run.options << "'"; }

class GeneratedMap : public ::testing::TestWithParam<GeneratedRun> {};

TEST_P(GeneratedMap, HoldsTogetherAndWarnsOfItsSize) {
  const GeneratedRun& run = GetParam();
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string map = dir.path + "/garage.vxl", json_path = dir.path + "/garage.json";
  const std::string meta = dir.path + "/garage.txt";
  const ProgramRun made =
      run_program(kSource, "'" + kBinaries + "/garagegen' -s 1337 -o '" + map + "' " + run.options);
  ASSERT_EQ(made.status, 0) << made.err;
  const ProgramRun checked = run_program(
      kSource, "'" + kBinaries + "/vxlcheck' '" + map + "' --json '" + json_path + "' --meta '" + meta + "' --strict");
  // --strict fails only for the size.
  ASSERT_EQ(checked.status, run.over_limit ? 3 : 0) << checked.err;
  EXPECT_EQ(checked.err, "");
  std::ifstream in(json_path);
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());

  EXPECT_EQ(report["parts"]["floating_count"], 0);
  EXPECT_EQ(report["parts"]["count"], 1);

  const int64_t size = report["file_size"];
  EXPECT_EQ(size > kLimit, run.over_limit) << size;
  const std::string warning = size > kLimit ? "garagegen: warning: '" + map + "' is " + grouped_number(size) +
                                                   " bytes, over the 10,485,760 bytes some servers can re-save\n"
                                             : "";
  EXPECT_EQ(made.err, warning);

  // Walking, from each team's start area: the decks are the storeys, and each team gets
  // to the other's start area.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  ReadProblem problem;
  ASSERT_TRUE(read_map_file(map, world, &problem)) << problem.reason;
  const ColumnMasks masks = make_column_masks(world);
  ASSERT_TRUE(masks.bits);
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const PlaceSet places = find_places(solid);
  const std::vector<StartArea> areas = default_start_areas();
  ASSERT_EQ(areas.size(), 2u);
  const PlaceSet blue_start = places_in_area(places, areas[0]), green_start = places_in_area(places, areas[1]);
  const PlaceSet blue = reach_from(solid, blue_start, false), green = reach_from(solid, green_start, false);
  EXPECT_EQ(find_storeys(places_in_both(blue, green)), (std::vector<int>{2, 19, 36, 53}));
  EXPECT_GT(count_places(places_in_both(blue, green_start)), 0) << "blue cannot reach green's start area walking";
  EXPECT_GT(count_places(places_in_both(green, blue_start)), 0) << "green cannot reach blue's start area walking";

  // The metadata file, run in python3: both teams spawn on the four decks, and every
  // answer is a candidate of the map read back.
  const std::set<int> decks = {2, 19, 36, 53};
  for (const TeamTruth& truth : team_truths(map)) EXPECT_EQ(truth.storeys, decks);
  expect_metadata_answers_from_the_map(map, run_metadata_harness(meta, 4000), 4000);
}

std::string run_name(const ::testing::TestParamInfo<GeneratedRun>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Seed1337, GeneratedMap, ::testing::ValuesIn(kRuns), run_name);

// Varied designs as a user makes and checks them: garagegen -l varied, then vxlcheck
// --strict with the JSON and the metadata file. Seeds whose designs differ in decks,
// outline and ramps: 1 (2 decks, straight stack, wall ramps), 4 (4 decks, terrace,
// helix), 7 (3 decks, mixed sizes, central well), 10 (2 decks, ramps across the ends).
class VariedMap : public ::testing::TestWithParam<int> {};

TEST_P(VariedMap, PassesTheStrictCheckWithEveryDeckAStorey) {
  const int seed = GetParam();
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string map = dir.path + "/varied.vxl", json_path = dir.path + "/varied.json";
  const std::string meta = dir.path + "/varied.txt";
  const ProgramRun made = run_program(
      kSource, "'" + kBinaries + "/garagegen' -s " + std::to_string(seed) + " -l varied -o '" + map + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "") << "no warning: under the size limit, vehicles loaded";
  const VariedPlan plan = plan_varied_garage(choose_varied_design(seed));
  std::vector<int> decks;
  for (const PlanDeck& deck : plan.decks) decks.push_back(deck.top);
  const std::string design_line = "\nDesign: " + std::to_string(decks.size()) + " decks, ";
  EXPECT_NE(made.out.find(design_line), std::string::npos) << made.out;

  const ProgramRun checked = run_program(
      kSource, "'" + kBinaries + "/vxlcheck' '" + map + "' --json '" + json_path + "' --meta '" + meta + "' --strict");
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(checked.err, "");
  std::ifstream in(json_path);
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["problems"].size(), 0u);
  EXPECT_EQ(report["parts"]["floating_count"], 0);
  EXPECT_EQ(report["columns"]["without_bottom_voxel"]["count"], 0);
  EXPECT_EQ(report["walk"]["storeys"], nlohmann::json(decks));
  for (nlohmann::json& team : report["walk"]["teams"]) {
    EXPECT_EQ(team["reaches_other_start_area"]["walking"], true) << team["name"];
  }
  expect_metadata_answers_from_the_map(map, run_metadata_harness(meta, 1000), 1000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VariedMap, ::testing::Values(1, 4, 7, 10));

}  // namespace
}  // namespace garagegen
