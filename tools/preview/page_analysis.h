// What the page shows of the walk analysis and the metadata choices for one map, and the
// two texts the page reads them from: the analysis JSON and the place words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/place_islands.h"
#include "tools/map_analysis/walk_report.h"
#include "world/start_areas.h"

namespace garagegen {

// The page's JSON format number: raised when a page of an older build could misread it.
inline constexpr int kPageFormat = 1;

// One team, every place by the voxel stood on (z = 0 at the ground).
struct PageTeam {
  std::string name;                 // the start area's name
  std::vector<MetaPlace> spawns;    // the metadata file's spawns
  std::optional<MetaPlace> flag;    // none when the metadata file has none
  std::optional<MetaPlace> base;
  // The balance analysis' routes (balance.h), each place one walking move from the last:
  std::vector<MetaPlace> attack;    // a shortest walk from a spawn to the enemy flag; empty: none
  std::vector<MetaPlace> capture;   // the enemy flag to this team's base; empty: none
};

struct PageAnalysis {
  std::string map_name;             // the map's path as given, for display
  std::vector<int> storeys;         // rising
  std::vector<StartArea> areas;     // blue, then green
  std::vector<PageTeam> teams;      // in the order of the areas
  PlaceIslands islands;             // nobody reaches them, largest first
};

// The analysis as the page reads it: one line of JSON in which every '<' is written
// \u003c, so that it cannot end or open an element where the page embeds it. A map name
// that is not UTF-8 has its bad bytes replaced.
std::string page_analysis_json(const PageAnalysis& analysis);

// The place words of sets: every place, then the places the first team (blue) reaches
// walking, then those the second (green) reaches walking, each kColumnCount words indexed
// x * 512 + y, bit z = the place standing on voxel z, every word little-endian. Returns
// empty when sets do not hold two whole teams, or, with *no_memory set (may be null), when
// the memory cannot be had.
std::vector<uint8_t> page_place_words(const WalkSets& sets, bool* no_memory);

}  // namespace garagegen
