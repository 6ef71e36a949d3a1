// The storeys of a walk, counted straight from the teams' walking reaches, for the pictures,
// which need the storeys but not the set of places that every team reaches.
#pragma once

#include <vector>

#include "tools/map_analysis/walk_report.h"

namespace garagegen {

// find_storeys of reached_by_every_team_walking(sets), without making that set: each height's
// places are counted from the teams' words column by column. None without teams.
std::vector<int> find_walk_storeys(const WalkSets& sets);

}  // namespace garagegen
