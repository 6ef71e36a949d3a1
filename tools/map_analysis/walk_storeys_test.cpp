#include "tools/map_analysis/walk_storeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace garagegen {
namespace {

PlaceSet set_of(std::vector<uint64_t> words) { return PlaceSet{std::move(words)}; }

// The storeys counted from the teams' words are those of the set that every team reaches,
// made and counted the plain way; with one team, that team's own; with none, none.
TEST(FindWalkStoreys, AgreesWithTheStoreysOfThePlacesEveryTeamReaches) {
  // Heights 3 and 20 are walked by both teams on many columns, 40 on one column only (below
  // 1%), 50 by the first team alone.
  std::vector<uint64_t> first(kColumnCount, 0), second(kColumnCount, 0);
  for (int c = 0; c < 3000; ++c) {
    first[c] |= uint64_t{1} << 3;
    second[c] |= uint64_t{1} << 3;
    first[c + 5000] |= uint64_t{1} << 20 | uint64_t{1} << 50;
    second[c + 5000] |= uint64_t{1} << 20;
  }
  first[9000] |= uint64_t{1} << 40;
  second[9000] |= uint64_t{1} << 40;
  WalkSets sets;
  sets.places = set_of(std::vector<uint64_t>(kColumnCount, ~uint64_t{0}));
  sets.teams.resize(2);
  sets.teams[0].walking = set_of(first);
  sets.teams[1].walking = set_of(second);
  EXPECT_EQ(find_walk_storeys(sets), find_storeys(reached_by_every_team_walking(sets)));
  EXPECT_EQ(find_walk_storeys(sets), (std::vector<int>{3, 20}));
  sets.teams.resize(1);
  EXPECT_EQ(find_walk_storeys(sets), (std::vector<int>{3, 20, 50}));
  sets.teams.clear();
  EXPECT_TRUE(find_walk_storeys(sets).empty());
}

}  // namespace
}  // namespace garagegen
