/*
 * Intersects the teams' walking words column by column and tallies the surviving bits by height.
 */
#include "tools/map_analysis/walk_storeys.h"

#include <array>
#include <bit>
#include <cstdint>

namespace garagegen {

std::vector<int> find_walk_storeys(const WalkSets& sets) {
  std::array<int64_t, kWorldZ> counts{};
  if (sets.teams.empty()) return storeys_of_counts(counts);
  const size_t columns = sets.teams[0].walking.words.size();
  // The loop below indexes every team by the first team's length, so unequal lengths end with
  // all-zero counts.
  for (const TeamReach& team : sets.teams)
    if (team.walking.words.size() != columns) return storeys_of_counts(counts);
  for (size_t c = 0; c < columns; ++c) {
    uint64_t word = sets.teams[0].walking.words[c];
    for (size_t t = 1; t < sets.teams.size() && word != 0; ++t) word &= sets.teams[t].walking.words[c];
    // Each round drops the lowest set bit: 0b1001 counts heights 0 and 3.
    for (; word != 0; word &= word - 1) ++counts[std::countr_zero(word)];
  }
  return storeys_of_counts(counts);
}

}  // namespace garagegen
