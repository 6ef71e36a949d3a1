#include "tools/map_analysis/walk_distances.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "tools/map_analysis/column_masks.h"

namespace garagegen {

namespace {

// The places that one column first reached at a level of the search.
struct LevelColumn {
  int column;
  uint64_t bits;
};

bool is_in_world(const MetaPlace& p) {
  return p.x >= 0 && p.x < kWorldX && p.y >= 0 && p.y < kWorldY && p.z >= 0 && p.z < kWorldZ;
}

size_t word_of(const MetaPlace& p) { return static_cast<size_t>(column_mask_index(p.x, p.y)); }

bool is_place(std::span<const uint64_t> solid, const MetaPlace& p) {
  return is_in_world(p) && ((column_places(solid[word_of(p)]) >> p.z) & 1) != 0;
}

// The columns beside c, in the order x - 1, x + 1, y - 1, y + 1; how many there are.
int neighbours_of(int c, int next[4]) {
  const int x = c / kWorldY, y = c % kWorldY;
  int n = 0;
  if (x > 0) next[n++] = c - kWorldY;
  if (x + 1 < kWorldX) next[n++] = c + kWorldY;
  if (y > 0) next[n++] = c - 1;
  if (y + 1 < kWorldY) next[n++] = c + 1;
  return n;
}

// The places of column next that one move leads to from bits of column c (backward: from
// which one move leads into them).
uint64_t one_move(std::span<const uint64_t> solid, int c, uint64_t bits, int next, bool backward) {
  const size_t at = static_cast<size_t>(c), to = static_cast<size_t>(next);
  return backward ? walking_moves_out_of(bits, solid[at], solid[to]) : walking_moves_into(bits, solid[at], solid[to]);
}

// Breadth first from the places seeds (bits that are places): visit(distance, level) sees
// the places first reached after distance moves (level 0: the seeds), until it returns
// false or no place is left to reach. A column may stand in a level more than once, with
// other places each time (when two neighbours lead to it at different heights), which
// spares the search a word per column to gather them: on a large map a search waits on
// memory far more than it computes, so the fewer words it reads at random the faster. For
// the same reason the columns of a level are fetched a few visits ahead of their turn.
// space's words are all 0 before and after. REQUIRES: solid holds kColumnCount words.
template <typename Visit>
void search_levels(std::span<const uint64_t> solid, std::vector<LevelColumn> level, bool backward,
                   WalkSearchSpace& space, Visit visit) {
  space.reached.resize(kColumnCount);
  uint64_t* reached = space.reached.data();
  std::vector<int> touched;             // every column reached, to clear afterwards
  std::vector<LevelColumn> next_level;  // the places first reached one move further
  for (const LevelColumn& seed : level) {
    if (reached[seed.column] == 0) touched.push_back(seed.column);
    reached[seed.column] |= seed.bits;
  }
  constexpr size_t kAhead = 8;
  const auto fetch = [&](int c) {
    __builtin_prefetch(&reached[c]);
    __builtin_prefetch(&solid[static_cast<size_t>(c)]);
  };
  for (int distance = 0; !level.empty(); ++distance) {
    if (!visit(distance, level)) break;
    next_level.clear();
    for (size_t k = 0; k < level.size(); ++k) {
      if (k + kAhead < level.size()) {
        const int ahead = level[k + kAhead].column;
        fetch(ahead);
        if (ahead >= kWorldY) fetch(ahead - kWorldY);
        if (ahead + kWorldY < kColumnCount) fetch(ahead + kWorldY);
      }
      const LevelColumn from = level[k];
      int next[4];
      const int count = neighbours_of(from.column, next);
      const uint64_t at = solid[static_cast<size_t>(from.column)];
      const uint64_t starts = backward ? walking_move_starts(from.bits, at) : 0;  // the same for all four
      for (int i = 0; i < count; ++i) {
        const size_t n = static_cast<size_t>(next[i]);
        const uint64_t moved =
            backward ? starts & column_places(solid[n]) : walking_moves_into(from.bits, at, solid[n]);
        const uint64_t got = moved & ~reached[n];
        if (got == 0) continue;
        if (reached[n] == 0) touched.push_back(next[i]);
        reached[n] |= got;
        next_level.push_back({next[i], got});
      }
    }
    level.swap(next_level);
  }
  for (int c : touched) reached[c] = 0;
}

// The places of set as level 0 of a search.
std::vector<LevelColumn> seeds_of(std::span<const uint64_t> solid, const PlaceSet& set) {
  std::vector<LevelColumn> seeds;
  for (int c = 0; c < kColumnCount; ++c) {
    const uint64_t bits = set.words[static_cast<size_t>(c)] & column_places(solid[static_cast<size_t>(c)]);
    if (bits != 0) seeds.push_back({c, bits});
  }
  return seeds;
}

// The place p as level 0 of a search: nothing when it is no place.
std::vector<LevelColumn> seeds_of(std::span<const uint64_t> solid, const MetaPlace& p) {
  if (!is_place(solid, p)) return {};
  return {LevelColumn{column_mask_index(p.x, p.y), uint64_t{1} << p.z}};
}

// The distances of targets from the seeds, as walking_distances gives them.
std::vector<int> distances_from_seeds(std::span<const uint64_t> solid, std::vector<LevelColumn> seeds,
                                      std::span<const MetaPlace> targets, bool backward, WalkSearchSpace* given) {
  WalkSearchSpace own;
  WalkSearchSpace& space = given ? *given : own;
  std::vector<int> distances(targets.size(), kNoWalk);
  // The targets that are places, by (word, height), so that a level finds its own.
  std::vector<std::pair<uint64_t, size_t>> keyed;
  space.wanted.resize(kColumnCount);
  space.wanted_columns.resize(kColumnCount / 64);
  for (size_t i = 0; i < targets.size(); ++i) {
    const MetaPlace& t = targets[i];
    if (!is_place(solid, t)) continue;
    keyed.push_back({uint64_t{word_of(t)} * kWorldZ + static_cast<uint64_t>(t.z), i});
    space.wanted[word_of(t)] |= uint64_t{1} << t.z;
    space.wanted_columns[word_of(t) / 64] |= uint64_t{1} << (word_of(t) % 64);
  }
  std::sort(keyed.begin(), keyed.end());
  size_t left = keyed.size();
  if (left > 0) {
    search_levels(solid, std::move(seeds), backward, space, [&](int distance, const std::vector<LevelColumn>& level) {
      for (const LevelColumn& at : level) {
        // Most columns hold no target: their bit in a small map of the columns says so
        // without a read of their word.
        const size_t c = static_cast<size_t>(at.column);
        if (((space.wanted_columns[c / 64] >> (c % 64)) & 1) == 0) continue;
        uint64_t hits = at.bits & space.wanted[c];
        while (hits != 0) {
          const uint64_t key = static_cast<uint64_t>(at.column) * kWorldZ + static_cast<uint64_t>(std::countr_zero(hits));
          hits &= hits - 1;
          auto first = std::lower_bound(keyed.begin(), keyed.end(), std::pair<uint64_t, size_t>{key, 0});
          for (; first != keyed.end() && first->first == key; ++first, --left) distances[first->second] = distance;
        }
      }
      return left > 0;
    });
  }
  for (const auto& entry : keyed) {
    const size_t c = static_cast<size_t>(entry.first / kWorldZ);
    space.wanted[c] = 0;
    space.wanted_columns[c / 64] = 0;
  }
  return distances;
}

}  // namespace

std::vector<int> walking_distances(std::span<const uint64_t> solid, const PlaceSet& from,
                                   std::span<const MetaPlace> targets, bool backward, WalkSearchSpace* space) {
  if (solid.size() != kColumnCount || from.words.size() != kColumnCount) return {};
  return distances_from_seeds(solid, seeds_of(solid, from), targets, backward, space);
}

std::vector<int> walking_distances_from(std::span<const uint64_t> solid, MetaPlace from,
                                        std::span<const MetaPlace> targets, WalkSearchSpace* space) {
  if (solid.size() != kColumnCount) return {};
  return distances_from_seeds(solid, seeds_of(solid, from), targets, false, space);
}

std::vector<int> walking_distances_to(std::span<const uint64_t> solid, MetaPlace to,
                                      std::span<const MetaPlace> sources, WalkSearchSpace* space) {
  if (solid.size() != kColumnCount) return {};
  return distances_from_seeds(solid, seeds_of(solid, to), sources, true, space);
}

std::vector<MetaPlace> shortest_walk(std::span<const uint64_t> solid, MetaPlace from, MetaPlace to,
                                     WalkSearchSpace* given) {
  if (solid.size() != kColumnCount || !is_place(solid, from) || !is_place(solid, to)) return {};
  WalkSearchSpace own;
  WalkSearchSpace& space = given ? *given : own;
  const int goal = column_mask_index(to.x, to.y);
  const uint64_t goal_bit = uint64_t{1} << to.z;
  std::vector<std::vector<LevelColumn>> levels;
  bool found = false;
  search_levels(solid, seeds_of(solid, from), false, space, [&](int, const std::vector<LevelColumn>& level) {
    levels.push_back(level);
    for (const LevelColumn& at : level) found |= at.column == goal && (at.bits & goal_bit) != 0;
    return !found;
  });
  if (!found) return {};
  // Back from to: at each level down, a place of that level from which one move leads to
  // the place after it.
  std::vector<MetaPlace> walk(levels.size());
  walk.back() = to;
  for (size_t l = levels.size() - 1; l > 0; --l) {
    const MetaPlace& after = walk[l];
    const int c = column_mask_index(after.x, after.y);
    int next[4];
    const int count = neighbours_of(c, next);
    uint64_t there[4] = {0, 0, 0, 0};  // the places of level l - 1 in each neighbouring column
    for (const LevelColumn& at : levels[l - 1]) {
      for (int i = 0; i < count; ++i) there[i] |= at.column == next[i] ? at.bits : 0;
    }
    for (int i = 0; i < count; ++i) {
      const uint64_t leading = one_move(solid, c, uint64_t{1} << after.z, next[i], true) & there[i];
      if (leading == 0) continue;
      walk[l - 1] = MetaPlace{next[i] / kWorldY, next[i] % kWorldY, std::countr_zero(leading)};
      break;
    }
  }
  return walk;
}

}  // namespace garagegen
