// Standing places in a start area: air cells with a solid voxel right below and room for
// a player (the cell and the two above it air), grouped by the height they stand on.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/solid_parts.h"
#include "world/start_areas.h"

namespace garagegen {

// A place is given by the solid voxel it stands on: the player's feet go into z + 1.
struct StandPlace {
  int x, y, z;
};

// The places of one height (or of all the heights too small for a group of their own).
struct PlaceGroup {
  bool other = false;     // true for the group of the small heights
  int height = 0;         // the z stood on; for the other group, the lowest such z
  int64_t places = 0;
  VoxelBox box{};         // bounding box of the places (z = the voxel stood on)
  StandPlace centre{};    // the place nearest the middle of the box in x and y
  int64_t open_to_sky = 0;  // places with no solid voxel above: the voxel stood on is its column's top
  int64_t under_cover = 0;  // places with a solid voxel somewhere above
};

// The standing places of one start area.
struct AreaPlaces {
  StartArea area;
  int64_t places = 0;
  std::vector<PlaceGroup> groups;  // heights in rising order, the other group (if any) last
};

// Every height that holds at least 1% of the area's places is a group of its own.
inline constexpr int kGroupPercent = 1;

// Finds and groups the standing places of area. The centre is the place nearest to the
// middle of the group's box in x and y; ties go to the smaller x, then the smaller y,
// then the smaller z. REQUIRES: the area inside the world.
AreaPlaces find_standing_places(const ColumnMasks& masks, const StartArea& area);

}  // namespace garagegen
