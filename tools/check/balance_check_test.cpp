// The balance as vxlcheck reports it and the metadata file's choice of flags and bases, on
// hand-made maps whose walks can be counted by hand: a rail network that today's rule put
// a base on, a map that no choice lets both teams win, a deck where a fairer base is
// chosen, and a lopsided map.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/check/check_run_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::json read_json(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

// A floor (places at z 1) over the whole map and two rails two wide across both start
// areas, y 130-131 and 380-381 from x 16 to x 495, three high (tops at z 4). Each start
// area's rail tops are its start places, so each team walks along the rails from its own
// and reaches the other's: the 452 rail tops in blue's area are candidates of blue (more
// than 1% of its 29,041), but no walk from the floor climbs onto them. Today's rule made
// their height a storey of blue and put the base there, where no flag carrier walks; they
// hold 1,920 of the 262,144 places both teams reach, under 1%, so they are no storey.
TEST(RailNetworkMap, TheBaseStandsOnTheFloorWhereTheFlagCarrierWalks) {
  const std::string map = write_test_map("rails.vxl", [](VoxelWorld& world) {
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    fill_box(world, 16, 495, 130, 131, 2, 4, kGrey);
    fill_box(world, 16, 495, 380, 381, 2, 4, kGrey);
  });
  ASSERT_FALSE(map.empty());
  const CheckRun checked = run({map, "--json", map + ".json", "--meta", map + ".txt", "--strict"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  const nlohmann::json report = read_json(map + ".json");
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["walk"]["storeys"], nlohmann::json::array({1}));
  const nlohmann::json& blue = report["balance"]["teams"][0];
  const nlohmann::json& green = report["balance"]["teams"][1];
  // The flags in the middle of the floor in each area; the bases 16 from them on the floor.
  EXPECT_EQ(blue["flag"], nlohmann::json::array({72, 256, 1}));
  EXPECT_EQ(blue["base"], nlohmann::json::array({72, 240, 1}));
  EXPECT_EQ(green["flag"], nlohmann::json::array({439, 256, 1}));
  EXPECT_EQ(green["base"], nlohmann::json::array({455, 256, 1}));
  // Each capture run as long as the distance along x and y: 367 + 16, and 383.
  EXPECT_EQ(blue["capture"], 383);
  EXPECT_EQ(green["capture"], 383);
  EXPECT_EQ(report["balance"]["winnable"], true);
  EXPECT_EQ(report["problems"].size(), 0u);
  // In the file (z counted down): the blue base at 63 - 1 = 62, no spawn on a rail top (59).
  const std::string meta = read_text(map + ".txt");
  EXPECT_NE(meta.find("    (72, 240, 62),  # 2: blue base\n"), std::string::npos) << meta;
  EXPECT_EQ(meta.find(", 59)"), std::string::npos) << "a spawn or an entity on a rail top";
}

// The two halves of the map, parted by a wall x 250-261 thirty high, each with a floor at
// z 1, and three ways over it:
// - a stair at y 300-301 from blue's side, x 238-249 rising from 2 to 13, over the wall cut
//   to 13 there, and a fall of 12 onto green's floor: blue walks over, nobody back;
// - a beam at y 200-201 (top at 14) from x 240 to x 400, into green's start area, over the
//   wall cut to 10 there: nobody on a floor climbs onto it, but its end in green's area is
//   green's start places, so green reaches blue's floor (and blue's places are candidates);
// - a corridor y 350-351 walled at y 349 and 352 and at x 119 (all thirty high), from a
//   stair on green's side (x 273 down to 262 rising from 2 to 13) west at 13 into blue's
//   start area (x 120-128): green walks in and back, and so its floor leads into blue's
//   start area (green's places are candidates), but to nothing else of blue's side.
// So green's spawns cannot walk to blue's flag, and blue cannot carry green's flag home:
// no choice holds. Green carries blue's flag home over the stair: from (72, 256) to
// (237, 300) 165 + 44 moves, 12 steps up, 12 over the wall, a fall, then to (455, 256)
// 193 + 44: 471.
void draw_one_way_map(VoxelWorld& world) {
  fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
  // The wall, thirty high but where the beam, the stair and the corridor cross it.
  const int full[][2] = {{0, 199}, {202, 299}, {302, 349}, {352, 511}};
  for (const auto& [y0, y1] : full) fill_box(world, 250, 261, y0, y1, 2, 30, kGrey);
  fill_box(world, 250, 261, 200, 201, 2, 10, kGrey);
  fill_box(world, 250, 261, 300, 301, 2, 13, kGrey);
  for (int k = 0; k < 12; ++k) fill_box(world, 238 + k, 238 + k, 300, 301, 2, 2 + k, kGrey);
  fill_box(world, 240, 400, 200, 201, 14, 14, kGrey);
  fill_box(world, 119, 273, 349, 349, 2, 30, kGrey);
  fill_box(world, 119, 273, 352, 352, 2, 30, kGrey);
  fill_box(world, 119, 119, 350, 351, 2, 30, kGrey);
  fill_box(world, 120, 261, 350, 351, 2, 13, kGrey);
  for (int k = 0; k < 12; ++k) fill_box(world, 273 - k, 273 - k, 350, 351, 2, 2 + k, kGrey);
}

TEST(OneWayMap, NoChoiceLetsTheGameBeWon) {
  const std::string map = write_test_map("one-way.vxl", draw_one_way_map);
  ASSERT_FALSE(map.empty());
  const CheckRun checked = run({map, "--json", map + ".json", "--meta", map + ".txt", "--strict"});
  EXPECT_EQ(checked.status, 3) << checked.out;
  const nlohmann::json report = read_json(map + ".json");
  ASSERT_FALSE(report.is_discarded());
  const nlohmann::json& balance = report["balance"];
  EXPECT_EQ(balance["winnable"], false);
  const nlohmann::json& green = balance["teams"][1];
  const int64_t green_spawns = green["spawns"];
  ASSERT_GT(green_spawns, 0);
  EXPECT_EQ(green["to_enemy_flag"]["unreached"], green_spawns);
  EXPECT_EQ(balance["teams"][0]["to_enemy_flag"]["unreached"], 0);
  EXPECT_EQ(balance["teams"][0]["capture"], nullptr);
  EXPECT_EQ(green["capture"], 471);
  const std::string unreached =
      std::to_string(green_spawns) + " of " + std::to_string(green_spawns) + " green spawns cannot walk to blue's flag";
  ASSERT_EQ(report["problems"].size(), 2u) << report["problems"].dump();
  EXPECT_EQ(report["problems"][0]["kind"], "capture_impossible");
  EXPECT_EQ(report["problems"][0]["message"], "blue cannot carry green's flag to its base");
  EXPECT_EQ(report["problems"][1]["kind"], "flag_unreachable");
  EXPECT_EQ(report["problems"][1]["message"], unreached);
  EXPECT_NE(checked.out.find("Problems  blue cannot carry green's flag to its base\n          " + unreached + "\n"),
            std::string::npos)
      << checked.out;
  const std::string meta = read_text(map + ".txt");
  EXPECT_NE(meta.find("# No choice of flags and bases lets the game be won:\n"
                      "# - blue cannot carry green's flag to its base\n"
                      "# - " + unreached + "\n_ENTITIES = (\n"),
            std::string::npos)
      << meta;
}

// An open floor and, in blue's start area, a deck (x 60-100, y 200-312, top at 18) over it,
// reached only by a stair at its south end, x 60-61 from y 328 (2 high) up to y 313 (17
// high): blue's highest storey. Today's rule put blue's base there, at (72, 240, 18),
// nearest the middle and 16 from the flag below at (72, 256, 1); blue would carry green's
// flag from (439, 256) to the stair's foot beside it at (62, 328), 377 + 72 moves, step
// onto it and up, 16, onto the deck, 1, and to the base, 11 + 72: 549, against green's 383
// on the floor to (455, 256), a ratio of 1.43. The choice takes the base on the floor
// instead, (72, 240, 1): 367 + 16 = 383 for both.
TEST(DeckMap, TheChoiceTakesTheFairerBase) {
  const std::string map = write_test_map("deck.vxl", [](VoxelWorld& world) {
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    fill_box(world, 60, 100, 200, 312, 17, 18, kGrey);
    for (int k = 0; k < 16; ++k) fill_box(world, 60, 61, 313 + k, 313 + k, 2, 17 - k, kGrey);
  });
  ASSERT_FALSE(map.empty());
  const CheckRun checked = run({map, "--json", map + ".json", "--meta", map + ".txt", "--strict"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  const nlohmann::json report = read_json(map + ".json");
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["walk"]["storeys"], nlohmann::json::array({1, 18}));
  const nlohmann::json& balance = report["balance"];
  EXPECT_EQ(balance["teams"][0]["flag"], nlohmann::json::array({72, 256, 1}));
  EXPECT_EQ(balance["teams"][0]["base"], nlohmann::json::array({72, 240, 1}));
  EXPECT_EQ(balance["teams"][0]["capture"], 383);
  EXPECT_EQ(balance["teams"][1]["capture"], 383);
  EXPECT_NE(read_text(map + ".txt").find("    (72, 240, 62),  # 2: blue base\n"), std::string::npos);
}

// An open floor with a wall thirty high shaped like a U round blue's base (72, 240), open
// to the west: x 76 for y 232-248, and y 232 and y 248 for x 20-76. Each team has one
// storey, so one flag and one base: blue carries green's flag from (439, 256) west to x 19,
// 420 moves, to y 240, 16, and into the U to the base, 53: 489; green carries blue's flag
// from (72, 256) to (455, 256): 383. A lopsided capture: 489 / 383 = 1.28.
TEST(LopsidedMap, WarnsInTheReport) {
  const std::string map = write_test_map("lopsided.vxl", [](VoxelWorld& world) {
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    fill_box(world, 76, 76, 232, 248, 2, 30, kGrey);
    fill_box(world, 20, 76, 232, 232, 2, 30, kGrey);
    fill_box(world, 20, 76, 248, 248, 2, 30, kGrey);
  });
  ASSERT_FALSE(map.empty());
  const CheckRun checked = run({map, "--json", map + ".json", "--strict"});
  EXPECT_EQ(checked.status, 0) << "lopsided is no problem";
  EXPECT_EQ(checked.err, "") << "the warning is in the report only";
  const nlohmann::json report = read_json(map + ".json");
  ASSERT_FALSE(report.is_discarded());
  const nlohmann::json& balance = report["balance"];
  EXPECT_EQ(balance["teams"][0]["base"], nlohmann::json::array({72, 240, 1}));
  EXPECT_EQ(balance["teams"][0]["capture"], 489);
  EXPECT_EQ(balance["teams"][1]["capture"], 383);
  EXPECT_DOUBLE_EQ(balance["ratios"]["capture"].get<double>(), 489.0 / 383);
  ASSERT_FALSE(balance["warnings"].empty()) << checked.out;
  const nlohmann::json& warning = balance["warnings"].back();
  EXPECT_EQ(warning["kind"], "lopsided_capture");
  EXPECT_EQ(warning["message"], "blue carries the enemy flag 1.28 times as far as green home (489 and 383 moves)");
  EXPECT_NE(checked.out.find("  warning: blue carries the enemy flag 1.28 times as far as green home (489 and 383 "
                             "moves)\n"),
            std::string::npos)
      << checked.out;
}

}  // namespace
}  // namespace garagegen
