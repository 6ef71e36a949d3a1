#include "tools/map_analysis/map_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <utility>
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
  // 29,039 candidates on one storey: cells of side 6 (side 5 takes 23 x 54 = 1,242 cells),
  // 20 across x (folded x 16-128) by 22 below y 256 (128-255) and 22 above (folded 127-255).
  ASSERT_EQ(blue.spawns.size(), 880u);
  EXPECT_TRUE(same(blue.spawns[0], {16, 128, 2}));
  EXPECT_TRUE(same(blue.spawns[1], {18, 128, 2}));
  for (const MetaPlace& p : blue.spawns) {
    EXPECT_FALSE(p.x == 50 && p.y == 200);
    EXPECT_FALSE(p.x == 60 && p.y == 210);
  }
  // Green's x 384-495 folds to 16-127: the same 20 by 44 cells.
  EXPECT_EQ(green.spawns.size(), 880u);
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

TEST(PickSpawns, AllCandidatesWhileTheyFitTheShare) {
  struct Case {
    const char* what;
    std::vector<int> counts;  // candidates on storeys 2, 19, 36, ... (in that order), each within its share
  };
  const Case cases[] = {
      {"one storey that fits exactly", {1024}},
      {"two storeys of 512", {512, 512}},
      {"three storeys within 341 each", {341, 5, 340}},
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
      for (int position = 0; position < c.counts[i]; ++position, ++at) {
        ASSERT_LT(at, spawns.size()) << c.what;
        const MetaPlace expected = {position % kWorldX, position / kWorldX, storeys[i]};
        ASSERT_TRUE(same(spawns[at], expected)) << c.what << ": spawn " << at;
      }
    }
    EXPECT_EQ(spawns.size(), at) << c.what;
  }
  EXPECT_TRUE(pick_spawns(PlaceSet{}, {2}).empty());
}

TEST(PickSpawns, ScatteredCandidatesComeStoreyByStoreyInFileOrder) {
  // Few enough to be kept all, in every corner and edge of the world and at heights given
  // out of order (one of them holding none): the spawns are each storey's candidates in
  // the order of the storeys given, within one by y, then x, as a plain sort puts them.
  const std::vector<int> storeys = {40, 3, 63, 0, 22};
  PlaceSet candidates;
  candidates.words.resize(kColumnCount);
  std::vector<MetaPlace> placed;
  uint32_t random = 12345;
  for (int i = 0; i < 120; ++i) {
    random = random * 1103515245u + 12345u;
    const int x = i < 4 ? (i & 1) * 511 : static_cast<int>((random >> 8) % kWorldX);
    const int y = i < 4 ? (i >> 1) * 511 : static_cast<int>((random >> 17) % kWorldY);
    const int z = storeys[static_cast<size_t>(i) % 4];  // none on 22
    uint64_t& word = candidates.words[static_cast<size_t>(column_mask_index(x, y))];
    if (word & (uint64_t{1} << z)) continue;
    word |= uint64_t{1} << z;
    placed.push_back({x, y, z});
  }
  add_box(candidates, 7, 7, 9, 9, 31);  // on no storey given
  std::vector<MetaPlace> expected;
  for (int z : storeys) {
    std::vector<MetaPlace> at;
    for (const MetaPlace& p : placed)
      if (p.z == z) at.push_back(p);
    std::sort(at.begin(), at.end(), [](const MetaPlace& a, const MetaPlace& b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    expected.insert(expected.end(), at.begin(), at.end());
  }
  const std::vector<MetaPlace> spawns = pick_spawns(candidates, storeys);
  ASSERT_EQ(spawns.size(), expected.size());
  for (size_t i = 0; i < spawns.size(); ++i) EXPECT_TRUE(same(spawns[i], expected[i])) << "spawn " << i;
}

TEST(PickSpawns, OneACellOfTheSmallestSideThatFits) {
  // The blue start area's columns, x 16-128, y 128-384, all candidates on one storey. Folded
  // x runs 16-128; y 128-255 folds to 128-255 and y 256-384, in the other quarter, to
  // 127-255. Side 5 takes 23 x (27 + 27) = 1,242 cells, over 1,024; side 6 takes
  // (21 - 2 + 1) x ((42 - 21 + 1) + (42 - 21 + 1)) = 20 x 44 = 880.
  PlaceSet candidates;
  add_box(candidates, 16, 128, 128, 384, 2);
  const std::vector<MetaPlace> spawns = pick_spawns(candidates, {2});
  EXPECT_EQ(spawns.size(), 880u);
  // Each cell's place nearest the world's edges: folded x and y multiples of 6 but where the
  // area cuts a cell (folded x 16 in the cell 12-17, folded y 128 and 127 in the cell 126-131).
  for (const MetaPlace& p : spawns) {
    const int fx = std::min(p.x, 511 - p.x), fy = std::min(p.y, 511 - p.y);
    EXPECT_TRUE(fx % 6 == 0 || fx == 16) << p.x << " " << p.y;
    EXPECT_TRUE(fy % 6 == 0 || fy == 128 || fy == 127) << p.x << " " << p.y;
  }
  // Shared out over two storeys (512 each): side 7 takes 17 x (19 + 19) = 646 cells; side 8
  // takes 15 x (16 + 17) = 495 on each storey.
  add_box(candidates, 16, 128, 128, 384, 19);
  EXPECT_EQ(pick_spawns(candidates, {2, 19}).size(), 990u);
}

TEST(PickSpawns, TheSideIsTheSmallestAPlainCountOfCellsAllows) {
  // Candidates strewn at random over the whole world on two storeys (512 spawns each): the
  // spawns of a storey are as many as a plain count of the cells of the smallest side that
  // gives at most 512, cells keyed by quarter and folded coordinates over the side.
  PlaceSet candidates;
  candidates.words.resize(kColumnCount);
  std::mt19937 random(7);
  for (int i = 0; i < 40000; ++i) {
    const int x = static_cast<int>(random() % kWorldX), y = static_cast<int>(random() % kWorldY);
    candidates.words[static_cast<size_t>(column_mask_index(x, y))] |= uint64_t{1} << (i % 3 == 0 ? 19 : 2);
  }
  const auto plain_cells = [&](int z, int side) {
    std::set<std::array<int, 3>> cells;
    for (int x = 0; x < kWorldX; ++x)
      for (int y = 0; y < kWorldY; ++y)
        if (candidates.words[static_cast<size_t>(column_mask_index(x, y))] & (uint64_t{1} << z))
          cells.insert({(x >= 256) + 2 * (y >= 256), std::min(y, 511 - y) / side, std::min(x, 511 - x) / side});
    return cells.size();
  };
  const std::vector<MetaPlace> spawns = pick_spawns(candidates, {2, 19});
  for (int z : {2, 19}) {
    int side = 1;
    while (plain_cells(z, side) > 512) ++side;
    EXPECT_GT(side, 1) << z;
    const size_t on_storey = static_cast<size_t>(
        std::count_if(spawns.begin(), spawns.end(), [z](const MetaPlace& p) { return p.z == z; }));
    EXPECT_EQ(on_storey, plain_cells(z, side)) << "storey " << z << ", side " << side;
  }
}

TEST(PickSpawns, MirrorImageAreasGetMirrorImageSpawns) {
  // Two areas that are each other's mirror image across x = 255.5, the candidates a pattern
  // that is not symmetric in itself; the old every-k-th rule gave the two different columns.
  PlaceSet blue, green;
  for (int x = 16; x <= 127; ++x)
    for (int y = 128; y <= 384; ++y)
      if ((x * 7 + y * 3) % 5 != 0) {
        add_box(blue, x, x, y, y, 2);
        add_box(green, 511 - x, 511 - x, y, y, 2);
      }
  const std::vector<MetaPlace> b = pick_spawns(blue, {2});
  const std::vector<MetaPlace> g = pick_spawns(green, {2});
  ASSERT_EQ(b.size(), g.size());
  ASSERT_LE(b.size(), static_cast<size_t>(kMaxSpawns));
  std::set<std::pair<int, int>> mirrored;
  for (const MetaPlace& p : g) mirrored.insert({511 - p.x, p.y});
  for (const MetaPlace& p : b) EXPECT_EQ(mirrored.count({p.x, p.y}), 1u) << p.x << " " << p.y;
}

TEST(PickSpawns, CandidatesOffEveryGridLineStillGiveSpawns) {
  // Candidates only in odd columns and rows: a sample on fixed grid lines through even
  // coordinates would give this storey none.
  PlaceSet candidates;
  for (int x = 17; x <= 127; x += 2)
    for (int y = 129; y <= 383; y += 2) add_box(candidates, x, x, y, y, 19);
  const std::vector<MetaPlace> spawns = pick_spawns(candidates, {2, 19});
  EXPECT_GT(spawns.size(), 256u);
  EXPECT_LE(spawns.size(), 512u);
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
