/*
 * Measures how evenly a map treats two teams and words the result for people and scripts.
 * find_map_balance gathers the walks it needs into one batch of searches, splits the distances by
 * team and has sum_up_walks reduce them. add_balance_routes then picks its ends from those
 * figures, so it needs median_at and capture filled in first, and find_balance_ratios compares the
 * two teams. The remaining functions only read a finished MapBalance, in which index 0 is the team
 * the code calls blue and index 1 green.
 */
#include "tools/map_analysis/balance.h"

#include <algorithm>
#include <cstdio>

#include "support/number_format.h"

namespace garagegen {

// Sorts a copy, since median_at is an index into distances in the caller's order. For {kNoWalk, 3,
// kNoWalk, 1, 8} the copy becomes {1, 3, 8}, the median is 3 and median_at is 1.
SpawnWalks sum_up_walks(std::span<const int> distances) {
  SpawnWalks walks;
  walks.spawns = static_cast<int64_t>(distances.size());
  std::vector<int> reached;
  for (int d : distances) {
    if (d == kNoWalk) ++walks.unreached;
    else reached.push_back(d);
  }
  // Without this return, front() and back() would read an empty vector. The figures stay 0 and
  // median_at stays -1, so a median of 0 alone does not tell whether a spawn arrived.
  if (reached.empty()) return walks;
  std::sort(reached.begin(), reached.end());
  walks.min = reached.front();
  walks.median = reached[(reached.size() - 1) / 2];
  walks.max = reached.back();
  // The lower median is one of the distances, not a mean of two, so the search finds it.
  walks.median_at = std::find(distances.begin(), distances.end(), walks.median) - distances.begin();
  return walks;
}

std::optional<double> balance_ratio(int a, int b) {
  if (a == kNoWalk || b == kNoWalk) return std::nullopt;
  const int small = std::min(a, b), large = std::max(a, b);
  // Tested before small == 0, which would otherwise give two equal teams no ratio.
  if (large == 0) return 1.0;
  if (small == 0) return std::nullopt;
  return static_cast<double>(large) / small;
}

namespace {

// The median of walks, or kNoWalk when no spawn reaches.
int median_or_none(const SpawnWalks& walks) { return walks.unreached < walks.spawns ? walks.median : kNoWalk; }

}  // namespace

// The old ratios go first, so that a balance without exactly two teams ends with none instead of
// stale ones.
void find_balance_ratios(MapBalance& balance) {
  balance.attack_ratio.reset();
  balance.defence_ratio.reset();
  balance.capture_ratio.reset();
  if (balance.teams.size() != 2) return;
  const TeamBalance &blue = balance.teams[0], &green = balance.teams[1];
  // A team with no arriving spawn has median 0, which would read as standing on the flag;
  // median_or_none turns it into kNoWalk, and the ratio is then left out.
  balance.attack_ratio = balance_ratio(median_or_none(blue.to_enemy_flag), median_or_none(green.to_enemy_flag));
  balance.defence_ratio = balance_ratio(median_or_none(blue.to_own_flag), median_or_none(green.to_own_flag));
  balance.capture_ratio = balance_ratio(blue.capture, green.capture);
}

std::optional<MapBalance> find_map_balance(std::span<const uint64_t> solid, const MapMetadata& metadata,
                                           bool routes) {
  if (solid.size() != kColumnCount || metadata.teams.size() != 2) return std::nullopt;
  MapBalance balance;
  for (const TeamMetadata& team : metadata.teams) {
    TeamBalance figures;
    figures.name = team.name;
    figures.flag = team.flag;
    figures.base = team.base;
    balance.teams.push_back(std::move(figures));
  }
  // One backward search per flag gives both teams' spawns' walks to it; one forward search
  // per team its capture run. All four at the same time.
  std::vector<MetaPlace> spawns = metadata.teams[0].spawns;
  // Blue's spawns come first and green's after them; the split of the distances below relies on
  // this order.
  spawns.insert(spawns.end(), metadata.teams[1].spawns.begin(), metadata.teams[1].spawns.end());
  // The capture searches hold spans into this array, so it must outlive run_walk_searches and
  // cannot be a local of the loop.
  MetaPlace base[2];
  std::vector<WalkSearch> runs;
  // Indices, not pointers, because push_back may move the elements of runs; -1 means the team has
  // no such search.
  int flag_run[2] = {-1, -1}, capture_run[2] = {-1, -1};  // per team, its search in runs
  for (int i = 0; i < 2; ++i) {
    const TeamMetadata& own = metadata.teams[static_cast<size_t>(i)];
    const TeamMetadata& enemy = metadata.teams[static_cast<size_t>(1 - i)];
    if (own.flag) {
      flag_run[i] = static_cast<int>(runs.size());
      runs.push_back(WalkSearch{*own.flag, spawns, true, {}});
    }
    if (enemy.flag && own.base) {
      base[i] = *own.base;
      capture_run[i] = static_cast<int>(runs.size());
      runs.push_back(WalkSearch{*enemy.flag, std::span<const MetaPlace>(&base[i], 1), false, {}});
    }
  }
  if (!run_walk_searches(solid, runs)) return std::nullopt;
  std::vector<int> to_flag[2][2];  // [flag's team][spawns' team]
  for (int owner = 0; owner < 2; ++owner) {
    for (int walker = 0; walker < 2; ++walker) {
      const std::vector<MetaPlace>& walkers = metadata.teams[static_cast<size_t>(walker)].spawns;
      // Filled before the flag is looked at, so that the spawns walking to a missing flag still
      // count, all of them as unreached.
      to_flag[owner][walker].assign(walkers.size(), kNoWalk);
    }
    if (flag_run[owner] < 0) continue;
    const std::vector<int>& distances = runs[static_cast<size_t>(flag_run[owner])].distances;
    if (distances.size() != spawns.size()) return std::nullopt;
    // With 4 blue and 3 green spawns, distances 0 to 3 are blue's and 4 to 6 are green's.
    const auto split = distances.begin() + static_cast<std::ptrdiff_t>(metadata.teams[0].spawns.size());
    to_flag[owner][0].assign(distances.begin(), split);
    to_flag[owner][1].assign(split, distances.end());
  }
  for (int i = 0; i < 2; ++i) {
    const int other = 1 - i;
    TeamBalance& team = balance.teams[static_cast<size_t>(i)];
    team.to_enemy_flag = sum_up_walks(to_flag[other][i]);
    team.to_own_flag = sum_up_walks(to_flag[i][i]);
    if (capture_run[i] >= 0) {
      const std::vector<int>& run = runs[static_cast<size_t>(capture_run[i])].distances;
      // Otherwise capture keeps its default, kNoWalk, as it does when no search was made.
      if (run.size() == 1) team.capture = run[0];
    }
  }
  if (routes) add_balance_routes(solid, metadata, balance);
  find_balance_ratios(balance);
  return balance;
}

void add_balance_routes(std::span<const uint64_t> solid, const MapMetadata& metadata, MapBalance& balance) {
  if (solid.size() != kColumnCount || metadata.teams.size() != 2 || balance.teams.size() != 2) return;
  // Per team its attack route and its capture route, all four searched at the same time.
  std::vector<WalkRoute> routes;
  // Two routes at most for each of two teams, so four entries are enough. receivers[r] says where
  // the walk of routes[r] goes, whichever routes were left out.
  std::vector<MetaPlace>* receivers[4];
  for (int i = 0; i < 2; ++i) {
    const TeamMetadata& own = metadata.teams[static_cast<size_t>(i)];
    const TeamMetadata& enemy = metadata.teams[static_cast<size_t>(1 - i)];
    TeamBalance& team = balance.teams[static_cast<size_t>(i)];
    const int64_t median = team.to_enemy_flag.median_at;
    // median_at is -1 when no spawn reaches the flag; the upper bound guards against a balance
    // that does not belong to this metadata.
    if (enemy.flag && median >= 0 && median < static_cast<int64_t>(own.spawns.size())) {
      // Set before the push_back, while routes.size() is still the index of the route about to be
      // added.
      receivers[routes.size()] = &team.attack_route;
      routes.push_back(WalkRoute{own.spawns[static_cast<size_t>(median)], *enemy.flag, {}});
    }
    if (enemy.flag && own.base && team.capture != kNoWalk) {
      receivers[routes.size()] = &team.capture_route;
      routes.push_back(WalkRoute{*enemy.flag, *own.base, {}});
    }
  }
  // On failure the routes in balance stay as they were and its figures still hold.
  if (!run_route_searches(solid, routes)) return;
  for (size_t r = 0; r < routes.size(); ++r) *receivers[r] = std::move(routes[r].walk);
}

bool is_winnable(const MapBalance& balance) {
  if (balance.teams.empty()) return false;
  for (const TeamBalance& team : balance.teams) {
    // A single spawn that cannot reach the flag is enough to fail, even when the rest of the team
    // can.
    if (team.to_enemy_flag.spawns == 0 || team.to_enemy_flag.unreached > 0 || team.capture == kNoWalk) return false;
  }
  return true;
}

namespace {

std::string two_places(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return text;
}

}  // namespace

std::vector<BalanceFinding> balance_problems(const MapBalance& balance) {
  std::vector<BalanceFinding> found;
  if (balance.teams.size() != 2) return found;
  for (int i = 0; i < 2; ++i) {
    const TeamBalance& team = balance.teams[static_cast<size_t>(i)];
    const TeamBalance& enemy = balance.teams[static_cast<size_t>(1 - i)];
    const SpawnWalks& walks = team.to_enemy_flag;
    // The chain gives at most one flag finding per team. The missing flag is tested first because
    // it also leaves the team's spawns unreached, which would hide the real cause.
    if (!enemy.flag) {
      found.push_back({"flag_unreachable", enemy.name + " has no flag for " + team.name + " to take"});
    } else if (walks.spawns == 0) {
      found.push_back({"flag_unreachable", team.name + " has no spawn to walk from to " + enemy.name + "'s flag"});
    } else if (walks.unreached > 0) {
      found.push_back({"flag_unreachable", grouped_number(walks.unreached) + " of " +
                                               counted(walks.spawns, team.name + " spawn") + " cannot walk to " +
                                               enemy.name + "'s flag"});
    }
    if (!team.base) {
      // Without an enemy flag capture is kNoWalk too, but that cause is already reported above.
      found.push_back({"capture_impossible", team.name + " has no base to carry " + enemy.name + "'s flag to"});
    } else if (enemy.flag && team.capture == kNoWalk) {
      found.push_back({"capture_impossible", team.name + " cannot carry " + enemy.name + "'s flag to its base"});
    }
  }
  return found;
}

std::vector<BalanceFinding> balance_warnings(const MapBalance& balance) {
  std::vector<BalanceFinding> found;
  if (balance.teams.size() != 2) return found;
  const TeamBalance &blue = balance.teams[0], &green = balance.teams[1];
  // "green walks 1.62 times as far as blue to the enemy flag (medians 660 and 407 moves)"
  const auto warn = [&](const std::optional<double>& ratio, const char* kind, int a, int b, const char* verb,
                        const char* where, const char* figures) {
    // A ratio of exactly 1.25, such as 125 to 100, gives no warning. A ratio that is present also
    // means that both figures are real distances.
    if (!ratio || *ratio <= kLopsidedRatio) return;
    // Equal figures give a ratio of 1 and have returned already, so one team really is farther.
    const bool blue_farther = a > b;
    const TeamBalance& far = blue_farther ? blue : green;
    const TeamBalance& near = blue_farther ? green : blue;
    found.push_back({kind, far.name + " " + verb + " " + two_places(*ratio) + " times as far as " + near.name + " " +
                               where + " (" + figures + std::to_string(std::max(a, b)) + " and " +
                               std::to_string(std::min(a, b)) + " moves)"});
  };
  warn(balance.attack_ratio, "lopsided_attack", blue.to_enemy_flag.median, green.to_enemy_flag.median, "walks",
       "to the enemy flag", "medians ");
  warn(balance.defence_ratio, "lopsided_defence", blue.to_own_flag.median, green.to_own_flag.median, "walks",
       "to its own flag", "medians ");
  warn(balance.capture_ratio, "lopsided_capture", blue.capture, green.capture, "carries the enemy flag", "home", "");
  return found;
}

}  // namespace garagegen
