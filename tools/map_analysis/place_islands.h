// Islands of places: the places of a set grouped by where a player could walk between
// them, ignoring which way: two places are joined when they stand in four-neighbouring
// columns ((x +- 1, y), (x, y +- 1)) with heights differing by at most 1.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/map_analysis/solid_parts.h"
#include "tools/map_analysis/walk_analysis.h"

namespace garagegen {

struct PlaceIsland {
  int64_t places = 0;
  VoxelBox box{};  // bounding box of its places (z = the voxel stood on)
};

struct PlaceIslands {
  int64_t count = 0;                // all islands
  std::vector<PlaceIsland> largest;  // at most max_listed, largest first
};

// Finds the islands of set. Of equal size, the island whose first place comes first in
// the order y, then x, then z upward comes first. Returns nothing when set holds no
// result. REQUIRES: max_listed >= 0.
std::optional<PlaceIslands> find_place_islands(const PlaceSet& set, int max_listed);

}  // namespace garagegen
