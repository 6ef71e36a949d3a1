#include "tools/map_analysis/map_metadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_report.h"

namespace garagegen {
namespace {

// A map as per-column solid masks: a floor of voxels 0..2 everywhere, so every column
// has its place at z = 2.
std::vector<uint64_t> floor_map() { return std::vector<uint64_t>(kColumnCount, 0b111); }

uint64_t& column(std::vector<uint64_t>& solid, int x, int y) { return solid[static_cast<size_t>(column_mask_index(x, y))]; }

// A set holding the first count columns in file order (y outer, x inner) at height z,
// added to set.
void add_in_file_order(PlaceSet& set, int count, int z) {
  set.words.resize(kColumnCount);
  for (int i = 0; i < count; ++i) set.words[static_cast<size_t>(column_mask_index(i % kWorldX, i / kWorldX))] |= uint64_t{1} << z;
}

void add_box(PlaceSet& set, int x0, int x1, int y0, int y1, int z) {
  set.words.resize(kColumnCount);
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) set.words[static_cast<size_t>(column_mask_index(x, y))] |= uint64_t{1} << z;
  }
}

bool same(const MetaPlace& a, const MetaPlace& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(ChooseMapMetadata, CandidatesAreReachedBothWays) {
  std::vector<uint64_t> solid = floor_map();
  column(solid, 50, 200) = (uint64_t{1} << 11) - 1;  // a pillar: its top at 10 is left but never walked onto
  column(solid, 60, 210) = 1;                         // a pit: fallen into, never walked out of
  const auto metadata = choose_map_metadata(solid, default_start_areas());
  ASSERT_TRUE(metadata);
  ASSERT_EQ(metadata->teams.size(), 2u);
  const TeamMetadata& blue = metadata->teams[0];
  const TeamMetadata& green = metadata->teams[1];
  EXPECT_EQ(blue.name, "blue");
  EXPECT_EQ(green.name, "green");
  // Blue's area x 16..128 by y 128..384, less the pillar and the pit; green's x 384..495.
  EXPECT_EQ(blue.candidates, 113 * 257 - 2);
  EXPECT_EQ(green.candidates, 112 * 257);
  EXPECT_EQ(blue.storeys, std::vector<int>{2});
  EXPECT_EQ(green.storeys, std::vector<int>{2});
  // 29,039 candidates on one storey: every 29th (29 = ceil(29,039 / 1,024)) in file order.
  ASSERT_EQ(blue.spawns.size(), 1002u);
  EXPECT_TRUE(same(blue.spawns[0], {16, 128, 2}));
  EXPECT_TRUE(same(blue.spawns[1], {45, 128, 2}));
  for (const MetaPlace& p : blue.spawns) {
    EXPECT_FALSE(p.x == 50 && p.y == 200);
    EXPECT_FALSE(p.x == 60 && p.y == 210);
  }
  // 28,784 candidates: every 29th again, 993 of them.
  EXPECT_EQ(green.spawns.size(), 993u);
  // The flag in the middle of the area (72, 256); the base on the same, only storey is the
  // nearest candidate 16 away, straight along x or y: (72, 240) comes first in file order.
  ASSERT_TRUE(blue.flag && blue.base);
  EXPECT_TRUE(same(*blue.flag, {72, 256, 2}));
  EXPECT_TRUE(same(*blue.base, {72, 240, 2}));
  ASSERT_TRUE(green.flag && green.base);
  // Green's box x 384..495 has its middle at x 439.5: 439 comes first. Of the places 16
  // from it, (455, 256) is nearest that middle (15.5 from it).
  EXPECT_TRUE(same(*green.flag, {439, 256, 2}));
  EXPECT_TRUE(same(*green.base, {455, 256, 2}));
}

TEST(ChooseMapMetadata, TeamsThatCannotMeetHaveNoCandidates) {
  std::vector<uint64_t> solid = floor_map();
  for (int y = 0; y < kWorldY; ++y) column(solid, 256, y) = (uint64_t{1} << 20) - 1;  // a wall across the map
  const auto metadata = choose_map_metadata(solid, default_start_areas());
  ASSERT_TRUE(metadata);
  for (const TeamMetadata& team : metadata->teams) {
    EXPECT_EQ(team.candidates, 0) << team.name;
    EXPECT_TRUE(team.storeys.empty()) << team.name;
    EXPECT_TRUE(team.spawns.empty()) << team.name;
    EXPECT_FALSE(team.flag) << team.name;
    EXPECT_FALSE(team.base) << team.name;
  }
}

// Every figure of the metadata, for comparing two choices.
void expect_same_metadata(const MapMetadata& a, const MapMetadata& b) {
  ASSERT_EQ(a.teams.size(), b.teams.size());
  for (size_t i = 0; i < a.teams.size(); ++i) {
    const TeamMetadata &p = a.teams[i], &q = b.teams[i];
    EXPECT_EQ(p.name, q.name);
    EXPECT_EQ(p.candidates, q.candidates) << p.name;
    EXPECT_EQ(p.storeys, q.storeys) << p.name;
    ASSERT_EQ(p.spawns.size(), q.spawns.size()) << p.name;
    for (size_t k = 0; k < p.spawns.size(); ++k) EXPECT_TRUE(same(p.spawns[k], q.spawns[k])) << p.name << " " << k;
    ASSERT_EQ(p.flag.has_value(), q.flag.has_value()) << p.name;
    if (p.flag) {
      EXPECT_TRUE(same(*p.flag, *q.flag)) << p.name;
    }
    ASSERT_EQ(p.base.has_value(), q.base.has_value()) << p.name;
    if (p.base) {
      EXPECT_TRUE(same(*p.base, *q.base)) << p.name;
    }
  }
}

TEST(ChooseMapMetadata, TheWalkSetsGivenChooseWhatItsOwnSearchChooses) {
  std::vector<uint64_t> solid = floor_map();
  column(solid, 50, 200) = (uint64_t{1} << 11) - 1;
  column(solid, 60, 210) = 1;
  for (int y = 0; y < 300; ++y) column(solid, 256, y) = (uint64_t{1} << 20) - 1;  // a wall part of the way
  for (int x = 100; x < 110; ++x) column(solid, x, 300) = (uint64_t{1} << 6) - 1;  // a ledge of 5, a fall down
  const std::optional<WalkSets> walk = find_walk_sets(solid, default_start_areas(), false);
  ASSERT_TRUE(walk);
  const auto searched = choose_map_metadata(solid, default_start_areas());
  const auto given = choose_map_metadata(solid, default_start_areas(), &*walk);
  ASSERT_TRUE(searched && given);
  expect_same_metadata(*searched, *given);
  EXPECT_GT(searched->teams[0].candidates, 0);
  WalkSets one_team = *walk;
  one_team.teams.pop_back();
  EXPECT_FALSE(choose_map_metadata(solid, default_start_areas(), &one_team));
}

TEST(ChooseMapMetadata, RampStepsAreNoSpawnStoreys) {
  // A wide stair in blue's area: three steps of 10 x 30 columns at 3, 4 and 5 above the
  // floor at 2. Each step holds 300 of blue's 29,041 candidates, more than 1% of them, but
  // less than 1% of the 262,144 places that both teams reach: not a storey of the map.
  std::vector<uint64_t> solid = floor_map();
  for (int step = 0; step < 3; ++step) {
    for (int x = 40 + 10 * step; x < 50 + 10 * step; ++x) {
      for (int y = 200; y < 230; ++y) column(solid, x, y) = (uint64_t{1} << (4 + step)) - 1;
    }
  }
  const auto metadata = choose_map_metadata(solid, default_start_areas());
  ASSERT_TRUE(metadata);
  const TeamMetadata& blue = metadata->teams[0];
  EXPECT_EQ(blue.candidates, 113 * 257);
  EXPECT_EQ(blue.storeys, std::vector<int>{2});
  ASSERT_FALSE(blue.spawns.empty());
  for (const MetaPlace& p : blue.spawns) EXPECT_EQ(p.z, 2) << p.x << " " << p.y;
  ASSERT_TRUE(blue.flag && blue.base);
  EXPECT_EQ(blue.flag->z, 2);
  EXPECT_EQ(blue.base->z, 2);
}

TEST(ChooseMapMetadata, NothingForAPartOfAMap) {
  const std::vector<uint64_t> part(100, 0b111);
  EXPECT_FALSE(choose_map_metadata(part, default_start_areas()));
  const std::vector<uint64_t> solid = floor_map();
  EXPECT_FALSE(choose_map_metadata(solid, {default_start_areas()[0]}));
}

TEST(PickSpawns, EachStoreyGivesItsShareEvenlyInFileOrder) {
  struct Case {
    const char* what;
    std::vector<int> counts;  // candidates on storeys 2, 19, 36, ... (in that order)
    std::vector<size_t> steps;  // the k of each storey
  };
  const Case cases[] = {
      {"one storey that fits exactly", {1024}, {1}},
      {"one storey just past its share", {1025}, {2}},             // 513 of them
      {"a small storey and a large one", {10, 2000}, {1, 4}},      // s = 512: 10 + 500
      {"three storeys share 341 each", {341, 342, 5}, {1, 2, 1}},  // 341 + 171 + 5
      {"a share that divides unevenly", {5000}, {5}},              // ceil(5000 / 1024) = 5: 1000
  };
  for (const Case& c : cases) {
    PlaceSet candidates;
    std::vector<int> storeys;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      storeys.push_back(2 + 17 * static_cast<int>(i));
      add_in_file_order(candidates, c.counts[i], storeys.back());
    }
    const std::vector<MetaPlace> spawns = pick_spawns(candidates, storeys);
    size_t at = 0;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      const size_t count = c.counts[i];
      for (size_t position = 0; position < count; position += c.steps[i], ++at) {
        ASSERT_LT(at, spawns.size()) << c.what;
        const MetaPlace expected = {static_cast<int>(position % kWorldX), static_cast<int>(position / kWorldX), storeys[i]};
        ASSERT_TRUE(same(spawns[at], expected)) << c.what << ": spawn " << at;
      }
    }
    EXPECT_EQ(spawns.size(), at) << c.what;
    EXPECT_LE(spawns.size(), static_cast<size_t>(kMaxSpawns)) << c.what;
  }
  EXPECT_TRUE(pick_spawns(PlaceSet{}, {2}).empty());
}

TEST(PickEntities, FlagInTheMiddleBaseHighAndFarEnough) {
  TeamMetadata team;
  team.storeys = {2, 19, 36};
  PlaceSet candidates;
  add_box(candidates, 10, 31, 100, 121, 2);  // middle (20.5, 110.5): four ties, (20, 110) first
  add_box(candidates, 25, 25, 110, 110, 36);  // 5 from the flag: too near
  add_box(candidates, 20, 20, 127, 127, 19);  // 17 from the flag
  add_box(candidates, 20, 20, 90, 90, 19);    // 20 from the flag, farther from the middle
  pick_entities(team, candidates);
  ASSERT_TRUE(team.flag && team.base);
  EXPECT_TRUE(same(*team.flag, {20, 110, 2}));
  EXPECT_TRUE(same(*team.base, {20, 127, 19}));
}

TEST(PickEntities, BaseAtLeastSixteenFromTheFlagOrNone) {
  struct Case {
    const char* what;
    int x1, y1;          // the lowest (only) storey's box from (0, 0)
    bool has_base;
    MetaPlace base;
  };
  const Case cases[] = {
      // A column of places y 0..30: the flag at the middle, y 15; nothing is 16 away.
      {"one place short", 0, 30, false, {}},
      // y 0..31: the middle 15.5 gives y 15 first; y 31 is exactly 16 away.
      {"exactly 16 away", 0, 31, true, {0, 31, 2}},
      // y 0..32: the flag at 16; y 0 and y 32 both 16 away and as near the middle: y 0
      // comes first in file order.
      {"a tie goes to file order", 0, 32, true, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    TeamMetadata team;
    team.storeys = {2};
    PlaceSet candidates;
    add_box(candidates, 0, c.x1, 0, c.y1, 2);
    pick_entities(team, candidates);
    ASSERT_TRUE(team.flag) << c.what;
    EXPECT_EQ(team.base.has_value(), c.has_base) << c.what;
    if (team.base && c.has_base) {
      EXPECT_TRUE(same(*team.base, c.base)) << c.what;
    }
  }
  TeamMetadata empty;
  pick_entities(empty, PlaceSet{});
  EXPECT_FALSE(empty.flag);
  EXPECT_FALSE(empty.base);
}

}  // namespace
}  // namespace garagegen
