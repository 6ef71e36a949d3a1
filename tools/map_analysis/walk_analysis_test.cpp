#include "tools/map_analysis/walk_analysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_test_support.h"
#include "world/stacked_mazes_test_support.h"

namespace garagegen {
namespace {

int index_of(int x, int y) { return column_mask_index(x, y); }

PlaceSet one_place(int x, int y, int z) {
  PlaceSet set;
  set.words.resize(kColumnCount);
  set.words[index_of(x, y)] = uint64_t{1} << z;
  return set;
}

bool holds(const PlaceSet& set, int x, int y, int z) { return (set.words[index_of(x, y)] >> z) & 1; }

// The heights of the places of set in column (x, y), rising.
std::vector<int> heights_at(const PlaceSet& set, int x, int y) {
  std::vector<int> heights;
  for (int z = 0; z < kWorldZ; ++z)
    if (holds(set, x, y, z)) heights.push_back(z);
  return heights;
}

using Heights = std::vector<int>;

TEST(ColumnPlaces, NeedsASolidVoxelAndThreeAirCellsAbove) {
  struct Case {
    uint64_t column;
    uint64_t places;
  };
  const Case cases[] = {
      {0, 0},                                         // nothing solid
      {0b1, 0b1},                                     // the ground voxel
      {0b111, 0b100},                                 // a pile: only its top
      {0b1001, 0b1000},                               // ceiling at z 3 leaves two air cells: only its top
      {0b10001, 0b10001},                             // ceiling at z 4 leaves three: below it and on it
      {uint64_t{1} << 63, uint64_t{1} << 63},         // the top voxel: cells above the world are air
      {uint64_t{1} << 61 | 1, uint64_t{1} << 61 | 1}, // z 61 with 62, 63 and the cell above free
      {~uint64_t{0}, uint64_t{1} << 63},              // all solid: the top
  };
  for (const Case& c : cases) EXPECT_EQ(column_places(c.column), c.places) << std::hex << c.column;
}

TEST(FindPlaces, CountsEveryPlaceOfTheMap) {
  MaskWorld world;
  fill(world, 0, 9, 0, 9, 0, 0);  // 100 ground places
  fill(world, 3, 4, 3, 3, 4, 4);  // two ceilings above them: 2 more on top, the ground stays
  fill(world, 7, 7, 7, 7, 2, 2);  // a low one: its top replaces the ground place below
  PlaceSet places = find_places(world.solid);
  EXPECT_EQ(count_places(places), 100 + 2);
  EXPECT_EQ(heights_at(places, 3, 3), (Heights{0, 4}));
  EXPECT_EQ(heights_at(places, 7, 7), (Heights{2}));
  EXPECT_TRUE(find_places(std::span<const uint64_t>(world.solid.data(), 10)).words.empty());
}

// Each move and each refusal along a corridor one column wide (y = 100): the columns
// beside it are empty, so nothing leads out of it sideways. Walking and jumping start at
// (2, 100, floor) and the case names what is reached at column x = 6.
struct MoveCase {
  const char* what;
  void (*build)(MaskWorld&);
  int start_z;
  Heights walking_at_6;  // places reached walking in column (6, 100)
  Heights jumping_at_6;  // the same jumping
};

const MoveCase kMoveCases[] = {
    {"a one-voxel step", [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 1, 1); },
     0, {1}, {1}},
    {"a one-voxel step under a ceiling at 4 above the take-off: a step needs no room above",
     [](MaskWorld& w) {
       fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 1, 1), fill(w, 0, 4, 100, 100, 4, 4);
     },
     0, {1}, {1}},
    {"a two-voxel ledge: only a jump climbs it",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 1, 2); }, 0, {}, {2}},
    {"a two-voxel ledge under a ceiling at 4 above the take-off: no room to jump",
     [](MaskWorld& w) {
       fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 1, 2), fill(w, 0, 4, 100, 100, 4, 4);
     },
     0, {}, {}},
    {"a two-voxel ledge with the ceiling one higher: room to jump",
     [](MaskWorld& w) {
       fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 1, 2), fill(w, 0, 4, 100, 100, 5, 5);
     },
     0, {}, {2}},
    {"a three-voxel ledge: out of reach", [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 3); clear(w, 0, 4, 100, 100, 1, 3); },
     0, {}, {}},
    {"a ceiling at 3 ahead leaves two cells: the player cannot go under",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 3, 3); }, 0, {}, {}},
    {"a ceiling at 4 ahead leaves three: the player walks under",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 0), fill(w, 5, 10, 100, 100, 4, 4); }, 0, {0}, {0}},
    {"a fall into a pit, two deep",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 5), clear(w, 6, 6, 100, 100, 4, 5); }, 5, {3}, {3}},
    {"a drop of nine to a lower floor",
     [](MaskWorld& w) { fill(w, 0, 4, 100, 100, 0, 9), fill(w, 5, 10, 100, 100, 0, 0); }, 9, {0}, {0}},
    {"a drop of nineteen: the longest fall that is a move",
     [](MaskWorld& w) { fill(w, 0, 4, 100, 100, 0, 19), fill(w, 5, 10, 100, 100, 0, 0); }, 19, {0}, {0}},
    {"a drop of twenty kills: no move",
     [](MaskWorld& w) { fill(w, 0, 4, 100, 100, 0, 20), fill(w, 5, 10, 100, 100, 0, 0); }, 20, {}, {}},
    {"a drop of twenty broken by a ledge one high: falls of nineteen and one",
     [](MaskWorld& w) {
       fill(w, 0, 4, 100, 100, 0, 20), fill(w, 5, 10, 100, 100, 0, 0), fill(w, 5, 5, 100, 100, 1, 1);
     },
     20, {0}, {0}},
    {"an empty column ahead: nothing to fall on",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 0), clear(w, 5, 5, 100, 100, 0, 0); }, 0, {}, {}},
    {"a hole one column wide under a step: the player falls in and steps out",
     [](MaskWorld& w) { fill(w, 0, 10, 100, 100, 0, 1), clear(w, 4, 4, 100, 100, 1, 1); }, 1, {1}, {1}},
};

TEST(ReachFrom, TakesEachMoveAndRefusesWhatTheRulesRefuse) {
  for (const MoveCase& c : kMoveCases) {
    MaskWorld world;
    c.build(world);
    PlaceSet start = one_place(2, 100, c.start_z);
    PlaceSet walking = reach_from(world.solid, start, false);
    PlaceSet jumping = reach_from(world.solid, start, true);
    EXPECT_EQ(heights_at(walking, 6, 100), c.walking_at_6) << c.what;
    EXPECT_EQ(heights_at(jumping, 6, 100), c.jumping_at_6) << c.what;
    EXPECT_TRUE(holds(walking, 2, 100, c.start_z)) << c.what << ": the start counts as reached";
    EXPECT_EQ(count_places(walking), count_places(places_in_both(walking, jumping))) << c.what;
  }
}

TEST(ReachFrom, AFallIsNoClimb) {
  // An upper floor (z 9) for x 0-4 and a lower one (z 0) from x 5: down, never up.
  MaskWorld world;
  fill(world, 0, 4, 100, 100, 0, 9);
  fill(world, 5, 10, 100, 100, 0, 0);
  PlaceSet down = reach_from(world.solid, one_place(0, 100, 9), true);
  PlaceSet up = reach_from(world.solid, one_place(10, 100, 0), true);
  EXPECT_EQ(count_places(down), 11);
  EXPECT_EQ(count_places(up), 6);
  EXPECT_FALSE(holds(up, 4, 100, 9));
  // Backwards: every place leads into the lower floor, none of the lower floor leads up.
  EXPECT_EQ(count_places(reaching_to(world.solid, one_place(10, 100, 0), true)), 11);
  EXPECT_EQ(count_places(reaching_to(world.solid, one_place(0, 100, 9), true)), 5);
}

TEST(ReachFrom, StopsAtTheWorldsEdge) {
  // Floors along the edges x = 0 and x = 511 at y = 0 and y = 511: nothing wraps around.
  MaskWorld world;
  fill(world, 0, 3, 0, 0, 0, 0);
  fill(world, 508, 511, 0, 0, 0, 0);
  fill(world, 0, 0, 508, 511, 0, 0);
  PlaceSet reached = reach_from(world.solid, one_place(0, 0, 0), true);
  EXPECT_EQ(count_places(reached), 4);
  EXPECT_TRUE(holds(reached, 3, 0, 0));
  PlaceSet corner = reach_from(world.solid, one_place(511, 0, 0), true);
  EXPECT_EQ(count_places(corner), 4);
  EXPECT_TRUE(holds(corner, 508, 0, 0));
}

TEST(ReachFrom, DropsSeedsThatAreNoPlace) {
  MaskWorld world;
  fill(world, 0, 3, 0, 0, 0, 1);
  PlaceSet seeds = one_place(1, 0, 0);  // under the voxel at z 1: no place
  EXPECT_EQ(count_places(reach_from(world.solid, seeds, true)), 0);
  EXPECT_TRUE(reach_from(world.solid, PlaceSet{}, true).words.empty());
}

// The rough worlds (random_world) stand in the corner x, y 0-7; the columns beyond are
// empty, so no move leaves the corner and the reference keeps its places in 8 x 8 words.
std::vector<uint64_t> reference_reach(const MaskWorld& world, Place from, bool jumping) {
  std::vector<uint64_t> reached(kCorner * kCorner);
  std::vector<Place> stack{from};
  reached[from.x * kCorner + from.y] |= uint64_t{1} << from.z;
  while (!stack.empty()) {
    Place p = stack.back();
    stack.pop_back();
    for (Place q : reference_moves(world, p, jumping)) {
      EXPECT_TRUE(is_place(world, q.x, q.y, q.z)) << "a move ends on a place";
      uint64_t bit = uint64_t{1} << q.z;
      uint64_t& word = reached[q.x * kCorner + q.y];
      if (word & bit) continue;
      word |= bit;
      stack.push_back(q);
    }
  }
  return reached;
}

std::vector<uint64_t> corner_of(const PlaceSet& set) {
  std::vector<uint64_t> corner(kCorner * kCorner);
  for (int x = 0; x < kCorner; ++x)
    for (int y = 0; y < kCorner; ++y) corner[x * kCorner + y] = set.words[index_of(x, y)];
  return corner;
}

std::vector<Place> places_of(const PlaceSet& places) {
  std::vector<Place> list;
  for (int x = 0; x < kCorner; ++x)
    for (int y = 0; y < kCorner; ++y)
      for (int z : heights_at(places, x, y)) list.push_back({x, y, z});
  return list;
}

TEST(ReachFrom, AgreesWithThePlainRulesOnRoughWorlds) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    MaskWorld world = random_world(seed, seed > 12);
    std::vector<Place> places = places_of(find_places(world.solid));
    for (bool jumping : {false, true}) {
      // Every eleventh place, so that each world gives a few starts.
      for (size_t i = seed % 11; i < places.size(); i += 11) {
        Place p = places[i];
        PlaceSet got = reach_from(world.solid, one_place(p.x, p.y, p.z), jumping);
        std::vector<uint64_t> expected = reference_reach(world, p, jumping);
        ASSERT_EQ(corner_of(got), expected)
            << "seed " << seed << " from (" << p.x << ", " << p.y << ", " << p.z << ") jumping " << jumping;
        int64_t in_corner = 0;
        for (uint64_t word : expected) in_corner += std::popcount(word);
        EXPECT_EQ(count_places(got), in_corner) << "nothing reached outside the corner";
      }
    }
  }
}

// The plain search over the whole map: every place reached, one at a time.
PlaceSet reference_reach_of_whole_map(const MaskWorld& world, const PlaceSet& from, bool jumping) {
  PlaceSet reached;
  reached.words.resize(kColumnCount);
  std::vector<Place> stack;
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y)
      for (int z = 0; z < kWorldZ; ++z)
        if (holds(from, x, y, z) && is_place(world, x, y, z)) {
          reached.words[index_of(x, y)] |= uint64_t{1} << z;
          stack.push_back({x, y, z});
        }
  while (!stack.empty()) {
    Place p = stack.back();
    stack.pop_back();
    for (Place q : reference_moves(world, p, jumping)) {
      uint64_t& word = reached.words[index_of(q.x, q.y)];
      if (word & (uint64_t{1} << q.z)) continue;
      word |= uint64_t{1} << q.z;
      stack.push_back(q);
    }
  }
  return reached;
}

TEST(ReachFrom, AgreesWithThePlainSearchOnStackedMazes) {
  // Sixteen storeys of winding corridors, each place reached at its own time: the map
  // that makes the spread visit most columns again and again.
  VoxelWorld maze = make_voxel_world();
  ASSERT_TRUE(world_allocated(maze));
  make_stacked_mazes(maze, 1);
  ColumnMasks masks = make_column_masks(maze);
  ASSERT_TRUE(masks.bits);
  MaskWorld world;
  world.solid.assign(masks.bits.get(), masks.bits.get() + kColumnCount);
  PlaceSet from = places_in_area(find_places(world.solid), StartArea{"blue", 16, 128, 128, 384});
  PlaceSet walking = reach_from(world.solid, from, false);
  PlaceSet expected = reference_reach_of_whole_map(world, from, false);
  EXPECT_EQ(walking.words, expected.words);
  EXPECT_GT(count_places(walking), 2'000'000) << "the corridors lead far";
  EXPECT_LT(count_places(walking), count_places(find_places(world.solid))) << "holes cut some corridors off";
  // Every place reached walking is reached jumping: spreading on from the walking reach
  // gives what spreading from the start does.
  EXPECT_EQ(reach_from(world.solid, walking, true).words, reach_from(world.solid, from, true).words);
}

TEST(ReachingTo, IsTheReachTakenBackwards) {
  // A place is in reaching_to(target) exactly when its own reach meets the target.
  for (unsigned seed = 1; seed <= 24; ++seed) {
    MaskWorld world = random_world(seed, seed > 12);
    PlaceSet places = find_places(world.solid);
    for (bool jumping : {false, true}) {
      PlaceSet target;
      target.words.resize(kColumnCount);
      const int target_columns[][2] = {{static_cast<int>(seed % kCorner), 3}, {5, 7}};
      for (auto [x, y] : target_columns) target.words[index_of(x, y)] = places.words[index_of(x, y)];
      PlaceSet backwards = reaching_to(world.solid, target, jumping);
      std::vector<uint64_t> target_corner = corner_of(target);
      for (Place p : places_of(places)) {
        std::vector<uint64_t> reach = reference_reach(world, p, jumping);
        bool meets = false;
        for (size_t i = 0; i < reach.size(); ++i) meets |= (reach[i] & target_corner[i]) != 0;
        EXPECT_EQ(holds(backwards, p.x, p.y, p.z), meets)
            << "seed " << seed << " place (" << p.x << ", " << p.y << ", " << p.z << ") jumping " << jumping;
      }
      EXPECT_EQ(count_places(places_in_both(backwards, places)), count_places(backwards)) << "only places";
    }
  }
}

TEST(FindReaches, RunsTheSideWorkOnceBesideTheReaches) {
  // However many reaches (none included), the side work runs once and the reaches are
  // what each gives alone; refused inputs run neither.
  const MaskWorld world = random_world(5, true);
  const PlaceSet places = find_places(world.solid);
  PlaceSet from = places_in_area(places, StartArea{"west", 0, 0, 2, 7});
  int runs = 0;
  const SideWork side{[](void* context) { ++*static_cast<int*>(context); }, &runs};
  for (size_t count : {0, 1, 3, 9}) {
    runs = 0;
    std::vector<PlaceSet> results(count), jumps(count);
    std::vector<ReachTask> tasks;
    for (size_t i = 0; i < count; ++i)
      tasks.push_back(ReachTask{i % 3 == 2 ? &places : &from, i % 2 == 1, i % 3 == 1, &results[i], &jumps[i]});
    ASSERT_TRUE(find_reaches(world.solid, tasks, &side));
    EXPECT_EQ(runs, 1) << count << " reaches";
    for (size_t i = 0; i < count; ++i) {
      const ReachTask& task = tasks[i];
      const PlaceSet alone =
          task.backward ? reaching_to(world.solid, *task.from, task.jumping) : reach_from(world.solid, *task.from, task.jumping);
      EXPECT_EQ(results[i].words, alone.words) << "reach " << i << " of " << count;
      EXPECT_EQ(jumps[i].words, reach_from(world.solid, alone, true).words) << "reach " << i << " of " << count;
    }
  }
  runs = 0;
  PlaceSet result;
  std::vector<ReachTask> tasks = {ReachTask{&from, false, false, &result}};
  EXPECT_FALSE(find_reaches(std::vector<uint64_t>(10), tasks, &side));
  const PlaceSet part{std::vector<uint64_t>(10)};
  tasks[0].from = &part;
  EXPECT_FALSE(find_reaches(world.solid, tasks, &side));
  EXPECT_EQ(runs, 0);
}

TEST(PlacesInArea, KeepsTheAreasColumnsBoundsIncludedAndClipsToTheWorld) {
  MaskWorld world;
  fill(world, 0, 511, 0, 511, 0, 0);
  PlaceSet places = find_places(world.solid);
  EXPECT_EQ(count_places(places_in_area(places, StartArea{"blue", 16, 128, 128, 384})), 113 * 257);
  EXPECT_EQ(count_places(places_in_area(places, StartArea{"edge", -5, 500, 2, 600})), 3 * 12);
  EXPECT_EQ(count_places(places_in_area(places, StartArea{"none", 10, 0, 9, 5})), 0);
  EXPECT_TRUE(places_in_area(PlaceSet{}, StartArea{"blue", 0, 0, 1, 1}).words.empty());
}

TEST(FindStoreys, KeepsHeightsWithAtLeastOnePercent) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> places_at;  // (height, how many)
    std::vector<int> storeys;
  };
  const Case cases[] = {
      {"no place: no storey", {}, {}},
      {"one height", {{7, 3}}, {7}},
      {"exactly 1%", {{2, 99}, {40, 1}}, {2, 40}},
      {"just under 1%", {{2, 199}, {40, 1}}, {2}},
      {"rising order", {{63, 50}, {0, 50}, {30, 50}}, {0, 30, 63}},
  };
  for (const Case& c : cases) {
    PlaceSet set;
    set.words.resize(kColumnCount);
    int column = 0;
    for (auto [z, n] : c.places_at)
      for (int i = 0; i < n; ++i) set.words[column++] |= uint64_t{1} << z;
    EXPECT_EQ(find_storeys(set), c.storeys) << c.what;
  }
}

}  // namespace
}  // namespace garagegen
