// Drawing a varied garage: decks, ramps or helix, walls, columns, stair towers, roof
// and surroundings, from the plan of a design; then the bays that really hold a vehicle.
#pragma once

#include "garage/floor_shade.h"
#include "garage/garage_design.h"
#include "garage/parking_spaces.h"
#include "world/voxel_world.h"

namespace garagegen {

// Draws design (a varied design) into world, shaded by field, and records its bays and
// blocked boxes in lists. A bay is recorded only when its whole rectangle has floor
// under it and nothing solid from the floor up to kBayHeadroom above it, and it meets no
// blocked box. Draws no random numbers.
// REQUIRES: an empty world and empty lists.
GarageSummary build_varied_garage(VoxelWorld& world, GarageLists& lists, const FloorShadeField& field,
                                  const GarageDesign& design);

// Height above a bay's floor that a recorded bay keeps free: the tallest sample vehicle,
// 10 voxels. The lowest beam of a storey of 14 hangs just above it.
inline constexpr int32_t kBayHeadroom = 10;

}  // namespace garagegen
