#include "tools/map_analysis/walk_distances.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <utility>

#include "support/parallel_ranges.h"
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

// A new array of count items (left unset). On the caller's thread (may_throw) a want of
// memory throws as every other allocation there does, to be reported where the program
// catches it; on a thread of its own, where nothing may throw, it gives nullptr.
template <typename T>
T* new_items(size_t count, bool may_throw) {
  return may_throw ? new T[count] : new (std::nothrow) T[count];
}

// A list that grows as new_items allows: push gives false when the memory cannot be had.
template <typename T>
struct GrowingList {
  bool may_throw = true;
  std::unique_ptr<T[]> items;
  size_t size = 0, capacity = 0;
};

// Makes room for one more item in a full list; false when the memory cannot be had.
template <typename T>
[[gnu::noinline]] bool grow(GrowingList<T>& list) {
  const size_t more = std::max<size_t>(256, 2 * list.capacity);
  std::unique_ptr<T[]> bigger(new_items<T>(more, list.may_throw));
  if (!bigger) return false;
  std::copy(list.items.get(), list.items.get() + list.size, bigger.get());
  list.items = std::move(bigger);
  list.capacity = more;
  return true;
}

template <typename T>
inline bool push(GrowingList<T>& list, const T& item) {
  if (list.size == list.capacity && !grow(list)) return false;
  list.items[list.size++] = item;
  return true;
}

template <typename T>
std::span<const T> items_of(const GrowingList<T>& list) {
  return std::span<const T>(list.items.get(), list.size);
}

// The words a search works in, all 0 before and after it: per column the places reached so
// far, and a bit per column that holds a place whose distance is asked for.
struct SearchWords {
  uint64_t* reached;
  uint64_t* wanted_columns;
};

SearchWords words_of(WalkSearchSpace& space) {
  space.reached.resize(kColumnCount);
  space.wanted_columns.resize(kColumnCount / 64);
  return SearchWords{space.reached.data(), space.wanted_columns.data()};
}

// Breadth first from the places seeds (bits that are places): visit(distance, level) sees
// the places first reached after distance moves (level 0: the seeds), until it returns
// false or no place is left to reach. A column may stand in a level more than once, with
// other places each time (when two neighbours lead to it at different heights), which
// spares the search a word per column to gather them: on a large map a search waits on
// memory far more than it computes, so the fewer words it reads at random the faster. For
// the same reason the columns of a level are fetched a few visits ahead of their turn.
// reached is all 0 before and after. Returns false when the memory for the levels cannot
// be had (as new_items gives it). REQUIRES: solid holds kColumnCount words.
template <typename Visit>
bool search_levels(std::span<const uint64_t> solid, std::span<const LevelColumn> seeds, bool backward,
                   uint64_t* reached, bool may_throw, Visit visit) {
  GrowingList<int> touched;                    // every column reached, to clear afterwards
  GrowingList<LevelColumn> level, next_level;  // the places first reached after distance moves, and one more
  touched.may_throw = level.may_throw = next_level.may_throw = may_throw;
  bool enough = true;                   // every push has had its memory
  const auto reach = [&](int c, uint64_t bits, GrowingList<LevelColumn>& into) {
    if (reached[c] == 0) enough &= push(touched, c);
    reached[c] |= bits;
    enough &= push(into, LevelColumn{c, bits});
  };
  for (const LevelColumn& seed : seeds) reach(seed.column, seed.bits, level);
  constexpr size_t kAhead = 8;
  const auto fetch = [&](int c) {
    __builtin_prefetch(&reached[c]);
    __builtin_prefetch(&solid[static_cast<size_t>(c)]);
  };
  for (int distance = 0; enough && level.size > 0; ++distance) {
    if (!visit(distance, items_of(level))) break;
    next_level.size = 0;
    for (size_t k = 0; k < level.size; ++k) {
      if (k + kAhead < level.size) {
        const int ahead = level.items[k + kAhead].column;
        fetch(ahead);
        if (ahead >= kWorldY) fetch(ahead - kWorldY);
        if (ahead + kWorldY < kColumnCount) fetch(ahead + kWorldY);
      }
      const LevelColumn from = level.items[k];
      int next[4];
      const int count = neighbours_of(from.column, next);
      const uint64_t at = solid[static_cast<size_t>(from.column)];
      const uint64_t starts = backward ? walking_move_starts(from.bits, at) : 0;  // the same for all four
      for (int i = 0; i < count; ++i) {
        const size_t n = static_cast<size_t>(next[i]);
        const uint64_t moved =
            backward ? starts & column_places(solid[n]) : walking_moves_into(from.bits, at, solid[n]);
        const uint64_t got = moved & ~reached[n];
        if (got != 0) reach(next[i], got, next_level);
      }
    }
    std::swap(level, next_level);
  }
  // A column whose mark was lost to a want of memory is found by clearing them all.
  if (enough) {
    for (int c : items_of(touched)) reached[c] = 0;
  } else {
    std::fill(reached, reached + kColumnCount, 0);
  }
  return enough;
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
std::span<const LevelColumn> seed_of(std::span<const uint64_t> solid, const MetaPlace& p, LevelColumn& seed) {
  if (!is_place(solid, p)) return {};
  seed = LevelColumn{column_mask_index(p.x, p.y), uint64_t{1} << p.z};
  return std::span<const LevelColumn>(&seed, 1);
}

// Sets distances[i] (kNoWalk beforehand) to the distance of targets[i] from the seeds, as
// walking_distances gives it. Returns false, with words all 0 again, when the memory for
// the search cannot be had (as new_items gives it).
bool find_distances(std::span<const uint64_t> solid, std::span<const LevelColumn> seeds,
                    std::span<const MetaPlace> targets, bool backward, SearchWords words, bool may_throw,
                    int* distances) {
  // The targets that are places, by (word, height), so that a level finds its own.
  using Key = std::pair<uint64_t, size_t>;
  std::unique_ptr<Key[]> keys(new_items<Key>(targets.size(), may_throw));
  if (!keys) return false;
  size_t keyed = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    const MetaPlace& t = targets[i];
    if (!is_place(solid, t)) continue;
    keys[keyed++] = {uint64_t{word_of(t)} * kWorldZ + static_cast<uint64_t>(t.z), i};
    words.wanted_columns[word_of(t) / 64] |= uint64_t{1} << (word_of(t) % 64);
  }
  const auto first_key = keys.get(), last_key = keys.get() + keyed;
  std::sort(first_key, last_key);
  size_t left = keyed;
  bool enough = true;
  if (left > 0) {
    enough = search_levels(solid, seeds, backward, words.reached, may_throw, [&](int distance, std::span<const LevelColumn> level) {
      for (const LevelColumn& at : level) {
        // Most columns hold no target: their bit in a small map of the columns says so.
        // The few that do find their targets among the sorted keys; a place is first
        // reached at one level only, so each target is found once.
        const size_t c = static_cast<size_t>(at.column);
        if (((words.wanted_columns[c / 64] >> (c % 64)) & 1) == 0) continue;
        const uint64_t column_key = uint64_t{c} * kWorldZ;
        for (auto key = std::lower_bound(first_key, last_key, Key{column_key, 0});
             key != last_key && key->first < column_key + kWorldZ; ++key) {
          if (((at.bits >> (key->first - column_key)) & 1) == 0) continue;
          distances[key->second] = distance;
          --left;
        }
      }
      return left > 0;
    });
  }
  for (auto key = first_key; key != last_key; ++key) {
    const size_t c = static_cast<size_t>(key->first / kWorldZ);
    words.wanted_columns[c / 64] = 0;
  }
  return enough;
}

// The distances of targets from the seeds, as walking_distances gives them, on the
// caller's thread.
std::vector<int> distances_from_seeds(std::span<const uint64_t> solid, std::span<const LevelColumn> seeds,
                                      std::span<const MetaPlace> targets, bool backward, WalkSearchSpace* given) {
  WalkSearchSpace own;
  WalkSearchSpace& space = given ? *given : own;
  std::vector<int> distances(targets.size(), kNoWalk);
  find_distances(solid, seeds, targets, backward, words_of(space), true, distances.data());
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
  LevelColumn seed;
  return distances_from_seeds(solid, seed_of(solid, from, seed), targets, false, space);
}

std::vector<int> walking_distances_to(std::span<const uint64_t> solid, MetaPlace to,
                                      std::span<const MetaPlace> sources, WalkSearchSpace* space) {
  if (solid.size() != kColumnCount) return {};
  LevelColumn seed;
  return distances_from_seeds(solid, seed_of(solid, to, seed), sources, true, space);
}

namespace {

struct SearchRun {
  std::span<const uint64_t> solid;
  std::span<WalkSearch> searches;
  bool* short_of_memory;  // per search
};

// The searches begin .. end - 1 of the run, in words of their own. The words are written
// (set to 0) before the search reads them: a page first read is the system's shared zero
// page, and writing to it later makes every processor running the program flush its
// address cache, which with several threads costs more than the search. Nothing here
// throws.
void run_searches(void* context, int begin, int end) {
  const SearchRun& run = *static_cast<const SearchRun*>(context);
  constexpr size_t kWords = size_t{kColumnCount} + kColumnCount / 64;
  const std::unique_ptr<uint64_t[]> words(new (std::nothrow) uint64_t[kWords]());
  for (int i = begin; i < end; ++i) {
    WalkSearch& search = run.searches[static_cast<size_t>(i)];
    LevelColumn seed;
    run.short_of_memory[i] =
        !words || !find_distances(run.solid, seed_of(run.solid, search.from, seed), search.targets, search.backward,
                                  SearchWords{words.get(), words.get() + kColumnCount},
                                  false, search.distances.data());
  }
}

}  // namespace

bool run_walk_searches(std::span<const uint64_t> solid, std::span<WalkSearch> searches) {
  if (solid.size() != kColumnCount) return false;
  std::unique_ptr<bool[]> short_of_memory(new bool[searches.size()]());
  for (WalkSearch& search : searches) search.distances.assign(search.targets.size(), kNoWalk);
  SearchRun run{solid, searches, short_of_memory.get()};
  run_in_ranges(static_cast<int>(searches.size()), run_searches, &run);
  // A search that ran short of memory on its thread runs again here, as it would alone.
  WalkSearchSpace space;
  for (size_t i = 0; i < searches.size(); ++i) {
    if (!short_of_memory[i]) continue;
    WalkSearch& search = searches[i];
    search.distances = search.backward ? walking_distances_to(solid, search.from, search.targets, &space)
                                       : walking_distances_from(solid, search.from, search.targets, &space);
  }
  return true;
}

namespace {

// Every level of a search, one after the other, each entry's column and places in arrays of
// their own (12 bytes an entry, not 16 with a LevelColumn's padding) and in chunks that are
// never moved: a list grown by copying held one and a half times its size while it grew,
// and a page's four routes at once each keep about half a million entries. A search's
// levels hold each place once, so at most 16 entries a column.
struct LevelStore {
  static constexpr size_t kChunk = size_t{1} << 16;
  static constexpr size_t kChunks = 16 * size_t{kColumnCount} / kChunk + 1;
  bool may_throw = true;
  size_t size = 0;
  std::unique_ptr<int32_t[]> columns[kChunks];
  std::unique_ptr<uint64_t[]> bits[kChunks];
};

// Adds level to the store; false when the memory cannot be had (as new_items gives it).
bool append(LevelStore& store, std::span<const LevelColumn> level) {
  for (const LevelColumn& at : level) {
    const size_t chunk = store.size / LevelStore::kChunk, k = store.size % LevelStore::kChunk;
    if (k == 0) {
      if (chunk >= LevelStore::kChunks) return false;
      store.columns[chunk].reset(new_items<int32_t>(LevelStore::kChunk, store.may_throw));
      store.bits[chunk].reset(new_items<uint64_t>(LevelStore::kChunk, store.may_throw));
      if (!store.columns[chunk] || !store.bits[chunk]) return false;
    }
    store.columns[chunk][k] = at.column;
    store.bits[chunk][k] = at.bits;
    ++store.size;
  }
  return true;
}

// The shortest walk from from to to (both places) as shortest_walk gives it, into walk
// (left empty when no walk leads there), searched in reached (all 0 before and after).
// Every level of the search is kept, one after the other in one list, to be taken back
// from to. Returns false when the memory cannot be had (as new_items gives it).
bool find_walk(std::span<const uint64_t> solid, MetaPlace from, MetaPlace to, uint64_t* reached, bool may_throw,
               GrowingList<MetaPlace>& walk) {
  const int goal = column_mask_index(to.x, to.y);
  const uint64_t goal_bit = uint64_t{1} << to.z;
  LevelStore levels;           // every level, one after the other
  GrowingList<size_t> starts;  // where each level starts in levels
  levels.may_throw = starts.may_throw = walk.may_throw = may_throw;
  bool found = false, enough = true;
  LevelColumn seed;
  enough &= search_levels(solid, seed_of(solid, from, seed), false, reached, may_throw,
                          [&](int, std::span<const LevelColumn> level) {
                            enough &= push(starts, levels.size) && append(levels, level);
                            for (const LevelColumn& at : level) found |= at.column == goal && (at.bits & goal_bit) != 0;
                            return !found && enough;
                          });
  if (!enough) return false;
  walk.size = 0;
  if (!found) return true;
  const size_t count = starts.size;
  for (size_t l = 0; l < count; ++l)
    if (!push(walk, to)) return false;
  // Back from to: at each level down, a place of that level from which one move leads to
  // the place after it.
  for (size_t l = count - 1; l > 0; --l) {
    const MetaPlace& after = walk.items[l];
    const int c = column_mask_index(after.x, after.y);
    int next[4];
    const int neighbours = neighbours_of(c, next);
    uint64_t there[4] = {0, 0, 0, 0};  // the places of level l - 1 in each neighbouring column
    for (size_t k = starts.items[l - 1]; k < starts.items[l]; ++k) {
      const int column = levels.columns[k / LevelStore::kChunk][k % LevelStore::kChunk];
      const uint64_t bits = levels.bits[k / LevelStore::kChunk][k % LevelStore::kChunk];
      for (int i = 0; i < neighbours; ++i) there[i] |= column == next[i] ? bits : 0;
    }
    for (int i = 0; i < neighbours; ++i) {
      const uint64_t leading = one_move(solid, c, uint64_t{1} << after.z, next[i], true) & there[i];
      if (leading == 0) continue;
      walk.items[l - 1] = MetaPlace{next[i] / kWorldY, next[i] % kWorldY, std::countr_zero(leading)};
      break;
    }
  }
  return true;
}

struct RouteRun {
  std::span<const uint64_t> solid;
  std::span<WalkRoute> routes;
  GrowingList<MetaPlace>* walks;  // per route
  bool* short_of_memory;          // per route
};

// The routes begin .. end - 1 of the run, in words of their own (written before they are
// read, as run_searches does). Nothing here throws.
void run_routes(void* context, int begin, int end) {
  const RouteRun& run = *static_cast<const RouteRun*>(context);
  const std::unique_ptr<uint64_t[]> reached(new (std::nothrow) uint64_t[kColumnCount]());
  for (int i = begin; i < end; ++i) {
    const WalkRoute& route = run.routes[static_cast<size_t>(i)];
    if (!is_place(run.solid, route.from) || !is_place(run.solid, route.to)) continue;
    run.short_of_memory[i] =
        !reached || !find_walk(run.solid, route.from, route.to, reached.get(), false, run.walks[i]);
  }
}

}  // namespace

std::vector<MetaPlace> shortest_walk(std::span<const uint64_t> solid, MetaPlace from, MetaPlace to,
                                     WalkSearchSpace* given) {
  if (solid.size() != kColumnCount || !is_place(solid, from) || !is_place(solid, to)) return {};
  WalkSearchSpace own;
  WalkSearchSpace& space = given ? *given : own;
  GrowingList<MetaPlace> walk;
  find_walk(solid, from, to, words_of(space).reached, true, walk);
  const std::span<const MetaPlace> found = items_of(walk);
  return std::vector<MetaPlace>(found.begin(), found.end());
}

bool run_route_searches(std::span<const uint64_t> solid, std::span<WalkRoute> routes) {
  if (solid.size() != kColumnCount) return false;
  std::unique_ptr<GrowingList<MetaPlace>[]> walks(new GrowingList<MetaPlace>[routes.size()]);
  std::unique_ptr<bool[]> short_of_memory(new bool[routes.size()]());
  RouteRun run{solid, routes, walks.get(), short_of_memory.get()};
  run_in_ranges(static_cast<int>(routes.size()), run_routes, &run);
  WalkSearchSpace space;
  for (size_t i = 0; i < routes.size(); ++i) {
    WalkRoute& route = routes[i];
    // A route that ran short of memory on its thread is searched again here, as it would be alone.
    if (short_of_memory[i]) {
      route.walk = shortest_walk(solid, route.from, route.to, &space);
    } else {
      const std::span<const MetaPlace> found = items_of(walks[i]);
      route.walk.assign(found.begin(), found.end());
    }
  }
  return true;
}

}  // namespace garagegen
