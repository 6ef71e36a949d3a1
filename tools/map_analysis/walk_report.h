// The walk analysis of a whole map for its teams: where each team can go from its start
// area, walking and jumping, the map's storeys, and the islands that nobody reaches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/place_islands.h"
#include "tools/map_analysis/walk_analysis.h"
#include "world/start_areas.h"

namespace garagegen {

inline constexpr int kListedIslands = 1000;  // islands kept, largest first

// One team's reach: its start places (every place in its start area's columns, at any
// height) and what chains of moves lead to from them.
struct TeamReach {
  PlaceSet start;
  PlaceSet walking;  // steps and walk-or-fall moves; the start places included
  PlaceSet jumping;  // all three moves; the start places included
  PlaceSet to_start;  // the places from which a walk leads into the start places (those
                      // included); without words unless asked for
};

// The place sets of a walk analysis, for the tools that draw or pick from them.
struct WalkSets {
  PlaceSet places;               // every place of the map
  std::vector<TeamReach> teams;  // in the order of the start areas
};

// Finds the places and each area's reach; with jumping false, the teams' jumping sets
// are left without words (the walking reach alone costs half as much); with to_start, each
// team's to_start too (what the metadata's choice needs), searched at the same time as the
// reaches; side, when given, is run at the same time too (find_reaches). Returns nothing
// (side not run) when solid does not hold kColumnCount words.
std::optional<WalkSets> find_walk_sets(std::span<const uint64_t> solid, const std::vector<StartArea>& areas,
                                       bool jumping = true, bool to_start = false, const SideWork* side = nullptr);

// The places that every team reaches walking; none without teams.
PlaceSet reached_by_every_team_walking(const WalkSets& sets);

// The storeys of the map for the teams of areas: find_storeys of the places every team
// reaches walking. Returns nothing when solid does not hold kColumnCount words.
std::optional<std::vector<int>> find_map_storeys(std::span<const uint64_t> solid,
                                                 const std::vector<StartArea>& areas);

struct WalkTeam {
  std::string name;
  int64_t start_places = 0;
  int64_t walking = 0;  // places reached walking
  int64_t jumping = 0;  // places reached jumping
  // Per team, in area order: whether this team reaches a place of that team's start area
  // (its own entry: whether its own start area holds a place).
  std::vector<bool> reaches_walking;
  std::vector<bool> reaches_jumping;
  std::array<int64_t, kWorldZ> walking_at{};  // places reached walking, per height stood on
  std::array<int64_t, kWorldZ> jumping_at{};  // the same jumping
};

struct WalkReport {
  int64_t places = 0;
  std::array<int64_t, kWorldZ> places_at{};  // places of the map per height stood on
  std::vector<int> storeys;                   // find_storeys of the places every team reaches walking
  std::vector<WalkTeam> teams;                // in the order of the start areas
  int64_t unreached_walking = 0;  // places that no team reaches walking
  int64_t unreached_jumping = 0;  // places that no team reaches jumping
  PlaceIslands islands;           // of the places no team reaches jumping
};

// Sums up sets for the start areas they were found for, keeping up to max_islands islands.
// Returns nothing when the sets hold no result or the areas do not match them.
std::optional<WalkReport> make_walk_report(const WalkSets& sets, const std::vector<StartArea>& areas,
                                           int max_islands);

}  // namespace garagegen
