// Shortest walks: how many walking moves (steps and walk-or-fall moves, each counting one)
// lead from one place to another, found breadth first on whole columns at a time. Each
// level of the search is the set of places first reached after that many moves, kept as
// the words of the columns that gained places, so no place is ever a node of its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/map_analysis/walk_analysis.h"

namespace garagegen {

inline constexpr int kNoWalk = -1;  // a distance where no walk leads

// Working memory of the searches (a word per column of the map and a bit), kept from one
// search to the next so that each costs only the columns it visits; all 0 between
// searches. A search given none makes its own.
struct WalkSearchSpace {
  std::vector<uint64_t> reached;         // per column, the places reached so far
  std::vector<uint64_t> wanted_columns;  // bit c: column c holds a place whose distance is asked for
};

// The walking distance between the places of from and each of targets, in targets' order:
// forward, the fewest moves from some place of from to the target; backward, the fewest
// moves from the target to some place of from. kNoWalk where no walk leads or the target
// is no place. The search stops once every target is found. Bits of from that are no place
// are dropped. Returns nothing (empty) when solid or from does not hold kColumnCount
// words.
std::vector<int> walking_distances(std::span<const uint64_t> solid, const PlaceSet& from,
                                   std::span<const MetaPlace> targets, bool backward,
                                   WalkSearchSpace* space = nullptr);

// The same from the single place from (forward) or into the single place to (backward).
std::vector<int> walking_distances_from(std::span<const uint64_t> solid, MetaPlace from,
                                        std::span<const MetaPlace> targets, WalkSearchSpace* space = nullptr);
std::vector<int> walking_distances_to(std::span<const uint64_t> solid, MetaPlace to,
                                      std::span<const MetaPlace> sources, WalkSearchSpace* space = nullptr);

// One search of run_walk_searches: from the single place from (forward) or into it
// (backward) to each of targets; distances receives what walking_distances_from (or _to)
// gives.
struct WalkSearch {
  MetaPlace from;
  std::span<const MetaPlace> targets;
  bool backward = false;
  std::vector<int> distances;
};

// Runs independent searches at the same time, one range of them per processor (up to
// kMaxRangeThreads), each with working memory of its own; the distances are the same
// whatever the number of threads. A search that runs short of memory on its thread is run
// again on the caller's thread. Returns false (distances untouched) when solid does not
// hold kColumnCount words.
bool run_walk_searches(std::span<const uint64_t> solid, std::span<WalkSearch> searches);

// One shortest walk from from to to: the places in walking order, both ends included (one
// place when they are the same). Of several shortest walks the one whose places, taken back
// from to, each come from the first neighbouring column in the order x - 1, x + 1, y - 1,
// y + 1 and then the lowest height. Empty when no walk leads there, either end is no
// place, or solid does not hold kColumnCount words.
std::vector<MetaPlace> shortest_walk(std::span<const uint64_t> solid, MetaPlace from, MetaPlace to,
                                     WalkSearchSpace* space = nullptr);

// One search of run_route_searches: walk receives shortest_walk(from, to).
struct WalkRoute {
  MetaPlace from, to;
  std::vector<MetaPlace> walk;
};

// Finds independent shortest walks at the same time, as run_walk_searches runs its
// searches. Returns false (walks untouched) when solid does not hold kColumnCount words.
bool run_route_searches(std::span<const uint64_t> solid, std::span<WalkRoute> routes);

}  // namespace garagegen
