// What a map's metadata file tells a server: where each team's players spawn and where its
// flag and base stand, chosen from the places that the walk analysis finds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/walk_analysis.h"
#include "tools/map_analysis/walk_report.h"
#include "world/start_areas.h"

namespace garagegen {

struct MapBalance;  // balance.h

inline constexpr int kMaxSpawns = 1024;      // spawn places listed for one team, at most
inline constexpr int kEntitySpacing = 16;    // least horizontal distance between flag and base

// What one team gets.
struct TeamMetadata {
  std::string name;            // the team's start area name: "blue" or "green"
  int64_t candidates = 0;      // places of its start area reached both ways (see below)
  std::vector<int> storeys;    // the map's storeys that hold a candidate of it, rising
  std::vector<MetaPlace> spawns;  // at most kMaxSpawns candidates on its storeys
  std::optional<MetaPlace> flag;  // none when it has no candidate
  std::optional<MetaPlace> base;  // none when no candidate stands kEntitySpacing from the flag
};

// Both teams, in the order of the start areas (blue, then green).
struct MapMetadata {
  std::vector<TeamMetadata> teams;
  // Whether the flags and bases let the game be won (is_winnable of their balance, set by
  // choose_entities); when not, no choice of them did, and unwinnable says why, a line each.
  bool winnable = true;
  std::vector<std::string> unwinnable;
};

// The flags and bases that a team may get: a flag on its lowest storey and one on its
// highest, each the candidate there nearest the middle of that storey's candidates' box
// in x and y; per flag, the base that the rule of pick_entities gives (the highest storey
// that has a candidate at least kEntitySpacing from the flag, nearest that same middle)
// and, when it differs, the one that rule gives on the lowest storey. flags[0] and
// bases[0][0] are pick_entities' own choice.
struct EntityOptions {
  std::vector<MetaPlace> flags;
  std::vector<std::vector<MetaPlace>> bases;  // per flag; a flag may have none
};
EntityOptions entity_options(const TeamMetadata& team, const PlaceSet& candidates);

// A team's candidates: the places of its own start area (own_start, every place there)
// that the other team reaches walking (other_reach) and from which a walk leads into the
// other team's start area (to_other_start). These leave out rail tops, column tops and car
// roofs that a player can leave but not walk onto.
PlaceSet team_candidates(const PlaceSet& own_start, const PlaceSet& other_reach, const PlaceSet& to_other_start);

// A team's spawn storeys: those of the map's storeys (the walk analysis' storeys, the
// heights where both teams walk) that hold at least one of its candidates. Ramp steps,
// rail tops and vehicle roofs at other heights hold no spawn, flag or base.
std::vector<int> spawn_storeys(const std::vector<int>& map_storeys, const PlaceSet& candidates);

// The spawns from candidates on storeys (rising heights): with S storeys each gives at most
// s = kMaxSpawns / S places. Each quarter of the world (x and y below or above 256) is cut
// into square cells of side g counted from the world's edges (a cell holds the columns of
// one quarter whose min(x, 511 - x) / g and min(y, 511 - y) / g agree), and a storey gives one candidate of
// each cell that holds any: the one with the smallest min(y, 511 - y), then min(x, 511 - x),
// with g the smallest side that gives at most s (g = 1: all of them). So spawns spread
// evenly over the storey, and a building that is its own mirror or half-turn image gives
// both teams mirror-image spawns. Storeys in order, file order (y, then x) within each.
std::vector<MetaPlace> pick_spawns(const PlaceSet& candidates, const std::vector<int>& storeys);

// The flag: on the lowest storey, the candidate nearest the middle of that storey's
// candidates' box in x and y. The base: on the highest storey that has one, the candidate
// nearest that same middle among those at least kEntitySpacing from the flag horizontally;
// if that storey has none, the next one down, and so on. Ties go to the first in file
// order (y, then x). Leaves flag (and base) empty when there is no candidate on the
// storeys, base empty when no candidate stands far enough from the flag. This is today's
// choice; the metadata's own comes from choose_entities.
void pick_entities(TeamMetadata& team, const PlaceSet& candidates);

// The metadata of the map whose per-column solid masks are solid (kColumnCount words), for
// the two start areas. walk, when given, holds the teams' start places and walking reach
// for the same map and areas (find_walk_sets), which are then not searched again, nor their
// walks into the start areas when it holds them too (its to_start). Returns
// nothing when solid is not a whole map, areas are not two, or walk holds other teams.
// The flags and bases are chosen by choose_entities (entity_choice.h) from each team's
// entity_options; balance, when given, receives the balance of that choice (without routes).
std::optional<MapMetadata> choose_map_metadata(std::span<const uint64_t> solid, const std::vector<StartArea>& areas,
                                               const WalkSets* walk = nullptr, MapBalance* balance = nullptr);

}  // namespace garagegen
