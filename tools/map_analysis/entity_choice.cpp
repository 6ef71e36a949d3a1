#include "tools/map_analysis/entity_choice.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace garagegen {

namespace {

// What the searches from one flag give: both teams' spawns' walks to it, and its walks to
// each base option of the other team (the team that carries it home).
struct FlagSearch {
  bool done = false;
  std::vector<int> to_flag[2];  // per team, per spawn
  std::vector<int> to_bases;    // per base option of the other team, flattened
};

// One choice: per team a flag option and a base option of that flag (-1: none).
struct Choice {
  int flag[2] = {-1, -1};
  int base[2] = {-1, -1};
};

struct Chooser {
  std::span<const uint64_t> solid;
  const MapMetadata* metadata;
  const EntityOptions* options;
  std::vector<MetaPlace> spawns;                  // blue's, then green's
  std::vector<MetaPlace> bases[2];                // per team, every base option, flattened
  std::vector<size_t> first_base[2];              // per team and flag, where its bases start
  std::vector<FlagSearch> searches[2];            // per team and flag option
  bool failed = false;                            // a search gave no result
};

// The searches from each of flags (team, flag option) not yet searched, all at the same
// time: per flag one backward to every spawn and one forward to the other team's bases.
void search_flags(Chooser& chooser, std::span<const std::pair<int, int>> flags) {
  std::vector<std::pair<int, int>> wanted;
  std::vector<WalkSearch> runs;
  for (const auto& [team, flag] : flags) {
    FlagSearch& found = chooser.searches[team][static_cast<size_t>(flag)];
    if (found.done) continue;
    found.done = true;
    wanted.push_back({team, flag});
    const MetaPlace place = chooser.options[team].flags[static_cast<size_t>(flag)];
    runs.push_back(WalkSearch{place, chooser.spawns, true, {}});
    runs.push_back(WalkSearch{place, chooser.bases[1 - team], false, {}});
  }
  const bool ran = run_walk_searches(chooser.solid, runs);
  for (size_t k = 0; k < wanted.size(); ++k) {
    const auto [team, flag] = wanted[k];
    FlagSearch& found = chooser.searches[team][static_cast<size_t>(flag)];
    const std::vector<int>& walks = runs[2 * k].distances;
    found.to_bases = std::move(runs[2 * k + 1].distances);
    if (!ran || walks.size() != chooser.spawns.size() || found.to_bases.size() != chooser.bases[1 - team].size()) {
      chooser.failed = true;
      found.to_bases.assign(chooser.bases[1 - team].size(), kNoWalk);
      continue;
    }
    const auto split = walks.begin() + static_cast<std::ptrdiff_t>(chooser.metadata->teams[0].spawns.size());
    found.to_flag[0].assign(walks.begin(), split);
    found.to_flag[1].assign(split, walks.end());
  }
}

const FlagSearch& search(Chooser& chooser, int team, int flag) {
  const std::pair<int, int> one[] = {{team, flag}};
  search_flags(chooser, one);
  return chooser.searches[team][static_cast<size_t>(flag)];
}

// The balance of choice.
MapBalance balance_of(Chooser& chooser, const Choice& choice) {
  MapBalance balance;
  for (int i = 0; i < 2; ++i) {
    const TeamMetadata& team = chooser.metadata->teams[static_cast<size_t>(i)];
    TeamBalance figures;
    figures.name = team.name;
    if (choice.flag[i] >= 0) figures.flag = chooser.options[i].flags[static_cast<size_t>(choice.flag[i])];
    if (choice.base[i] >= 0)
      figures.base = chooser.bases[i][chooser.first_base[i][static_cast<size_t>(choice.flag[i])] +
                                      static_cast<size_t>(choice.base[i])];
    figures.to_enemy_flag.spawns = figures.to_own_flag.spawns = static_cast<int64_t>(team.spawns.size());
    figures.to_enemy_flag.unreached = figures.to_own_flag.unreached = figures.to_enemy_flag.spawns;
    balance.teams.push_back(std::move(figures));
  }
  for (int i = 0; i < 2; ++i) {
    const int other = 1 - i;
    TeamBalance& team = balance.teams[static_cast<size_t>(i)];
    if (choice.flag[i] >= 0) team.to_own_flag = sum_up_walks(search(chooser, i, choice.flag[i]).to_flag[i]);
    if (choice.flag[other] < 0) continue;
    const FlagSearch& enemy = search(chooser, other, choice.flag[other]);
    team.to_enemy_flag = sum_up_walks(enemy.to_flag[i]);
    if (choice.base[i] >= 0) {
      team.capture = enemy.to_bases[chooser.first_base[i][static_cast<size_t>(choice.flag[i])] +
                                    static_cast<size_t>(choice.base[i])];
    }
  }
  find_balance_ratios(balance);
  return balance;
}

// How a choice ranks: fewer failings first, then the smaller largest ratio, then the
// smaller sum of ratios (a ratio that cannot be had counts as very large).
struct Score {
  int64_t failings = 0;
  double largest = 0, sum = 0;
  bool operator<(const Score& other) const {
    if (failings != other.failings) return failings < other.failings;
    if (largest != other.largest) return largest < other.largest;
    return sum < other.sum;
  }
};

Score score_of(const MapBalance& balance) {
  Score score;
  for (const TeamBalance& team : balance.teams) {
    score.failings += team.to_enemy_flag.spawns == 0 ? 1 : team.to_enemy_flag.unreached;
    score.failings += team.capture == kNoWalk ? 1 : 0;
  }
  constexpr double kNone = 1e9;
  for (const std::optional<double>& ratio : {balance.attack_ratio, balance.defence_ratio, balance.capture_ratio}) {
    const double r = ratio ? *ratio : kNone;
    score.largest = std::max(score.largest, r);
    score.sum += r;
  }
  return score;
}

}  // namespace

std::optional<MapBalance> choose_entities(std::span<const uint64_t> solid, MapMetadata& metadata,
                                          const EntityOptions options[2]) {
  if (solid.size() != kColumnCount || metadata.teams.size() != 2) return std::nullopt;
  Chooser chooser;
  chooser.solid = solid;
  chooser.metadata = &metadata;
  chooser.options = options;
  chooser.spawns = metadata.teams[0].spawns;
  chooser.spawns.insert(chooser.spawns.end(), metadata.teams[1].spawns.begin(), metadata.teams[1].spawns.end());
  for (int t = 0; t < 2; ++t) {
    if (options[t].bases.size() != options[t].flags.size()) return std::nullopt;
    for (const std::vector<MetaPlace>& bases : options[t].bases) {
      chooser.first_base[t].push_back(chooser.bases[t].size());
      chooser.bases[t].insert(chooser.bases[t].end(), bases.begin(), bases.end());
    }
    chooser.searches[t].resize(options[t].flags.size());
  }
  // Each team's options as (flag, base) pairs in their order; -1 where there is none.
  std::array<std::vector<std::pair<int, int>>, 2> pairs;
  for (int t = 0; t < 2; ++t) {
    for (size_t f = 0; f < options[t].flags.size(); ++f) {
      const int flag = static_cast<int>(f);
      if (options[t].bases[f].empty()) pairs[t].push_back({flag, -1});
      for (size_t b = 0; b < options[t].bases[f].size(); ++b) pairs[t].push_back({flag, static_cast<int>(b)});
    }
    if (pairs[t].empty()) pairs[t].push_back({-1, -1});
  }
  const auto choice_of = [&](size_t blue, size_t green) {
    Choice choice;
    choice.flag[0] = pairs[0][blue].first;
    choice.base[0] = pairs[0][blue].second;
    choice.flag[1] = pairs[1][green].first;
    choice.base[1] = pairs[1][green].second;
    return choice;
  };
  // Today's choice needs the searches from its two flags; the others only when it does not
  // stand, and then all of them at once.
  std::vector<std::pair<int, int>> flags;
  for (int t = 0; t < 2; ++t)
    if (pairs[t][0].first >= 0) flags.push_back({t, pairs[t][0].first});
  search_flags(chooser, flags);
  MapBalance best_balance = balance_of(chooser, choice_of(0, 0));
  Score best_score = score_of(best_balance);
  const bool today_stands = is_winnable(best_balance) && best_score.largest <= kFairRatio;
  if (!today_stands) {
    flags.clear();
    for (int t = 0; t < 2; ++t)
      for (size_t f = 0; f < options[t].flags.size(); ++f) flags.push_back({t, static_cast<int>(f)});
    search_flags(chooser, flags);
  }
  for (size_t blue = 0; blue < pairs[0].size() && !today_stands; ++blue) {
    for (size_t green = 0; green < pairs[1].size(); ++green) {
      MapBalance balance = balance_of(chooser, choice_of(blue, green));
      const Score score = score_of(balance);
      if (score < best_score) {
        best_balance = std::move(balance);
        best_score = score;
      }
    }
  }
  if (chooser.failed) return std::nullopt;
  for (int t = 0; t < 2; ++t) {
    TeamMetadata& team = metadata.teams[static_cast<size_t>(t)];
    team.flag = best_balance.teams[static_cast<size_t>(t)].flag;
    team.base = best_balance.teams[static_cast<size_t>(t)].base;
  }
  metadata.winnable = is_winnable(best_balance);
  metadata.unwinnable.clear();
  for (const BalanceFinding& problem : balance_problems(best_balance)) metadata.unwinnable.push_back(problem.message);
  return best_balance;
}

}  // namespace garagegen
