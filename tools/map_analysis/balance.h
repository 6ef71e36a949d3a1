// How fair a map's flags and bases are: per team, in walking moves along shortest walks,
// how far its spawns walk to the enemy flag (the attack) and to its own flag (the
// defence), and how far the enemy flag is carried to its own base (the capture run); and
// for each of the three the larger team's figure over the smaller's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/walk_distances.h"

namespace garagegen {

inline constexpr double kLopsidedRatio = 1.25;  // a ratio above this is worth a warning

// The walks of a team's spawns to one flag.
struct SpawnWalks {
  int64_t spawns = 0;     // spawns counted
  int64_t unreached = 0;  // of them, those from which no walk leads there
  // Over the spawns that reach it (all 0 when none does): the fewest moves, the lower
  // median (the ((n - 1) / 2)-th of the n distances sorted rising, counted from 0) and the
  // most.
  int min = 0, median = 0, max = 0;
  int64_t median_at = -1;  // the first of the distances that is the median; -1 when none reaches
};

// Sums up distances (kNoWalk: no walk leads there).
SpawnWalks sum_up_walks(std::span<const int> distances);

struct TeamBalance {
  std::string name;
  std::optional<MetaPlace> flag, base;  // its own, as the metadata has them
  SpawnWalks to_enemy_flag;  // its spawns to the other team's flag
  SpawnWalks to_own_flag;    // its spawns to its own flag
  int capture = kNoWalk;     // the other team's flag to its own base; kNoWalk when no walk leads
                             // there or either is missing
  // For a page: the walk from its median spawn (the first in spawn order whose distance is
  // the median) to the enemy flag, and the capture run; empty when there is none.
  std::vector<MetaPlace> attack_route;
  std::vector<MetaPlace> capture_route;
};

// The larger of a and b over the smaller; none when either is kNoWalk, or when the smaller
// is 0 and the larger is not (both 0 give 1).
std::optional<double> balance_ratio(int a, int b);

struct MapBalance {
  std::vector<TeamBalance> teams;        // blue, then green
  std::optional<double> attack_ratio;    // of the teams' median walks to the enemy flag
  std::optional<double> defence_ratio;   // of the teams' median walks to their own flag
  std::optional<double> capture_ratio;   // of the teams' capture runs
};

// The balance of metadata (two teams) on the map whose per-column solid masks are solid;
// with routes, also the routes for a page. Returns nothing when solid is not a whole map or
// the teams are not two.
std::optional<MapBalance> find_map_balance(std::span<const uint64_t> solid, const MapMetadata& metadata,
                                           bool routes);

// Adds to balance (of metadata, as find_map_balance gives it without routes) the routes
// for a page, as find_map_balance gives them with routes. Does nothing when solid is not a
// whole map or the teams are not two in both.
void add_balance_routes(std::span<const uint64_t> solid, const MapMetadata& metadata, MapBalance& balance);

// A line of what a balance shows: a code name for scripts and a line for people.
struct BalanceFinding {
  std::string kind;
  std::string message;
};

// What keeps the game from being won, a line each (none when is_winnable): kind
// "flag_unreachable" for spawns that cannot walk to the enemy flag (or a team without
// spawns or without a flag), "capture_impossible" for a team that cannot carry the enemy
// flag to its own base (or has no base).
std::vector<BalanceFinding> balance_problems(const MapBalance& balance);

// Each ratio above kLopsidedRatio: kinds "lopsided_attack", "lopsided_defence" and
// "lopsided_capture".
std::vector<BalanceFinding> balance_warnings(const MapBalance& balance);

// The ratios of balance from its teams' figures (two teams), replacing any it held.
void find_balance_ratios(MapBalance& balance);

// Whether the game can be won: each team has spawns, every one of them walks to the other
// team's flag, and each team carries the other team's flag to its own base.
bool is_winnable(const MapBalance& balance);

}  // namespace garagegen
