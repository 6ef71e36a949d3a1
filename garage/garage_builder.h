// The garage: decks, rails, ceiling lattice, ramps, walls, columns and stairs.
#pragma once

#include "garage/floor_shade.h"
#include "garage/parking_spaces.h"
#include "support/random.h"
#include "world/voxel_world.h"

namespace garagegen {

// Draws the whole garage into world and appends its 828 parking spaces and 81 blocked
// boxes to lists. Draws exactly one value from random (the floor shade's z), first.
// REQUIRES: an empty world and empty lists.
void build_garage(VoxelWorld& world, GarageLists& lists, FloorShadeField& field, RandomState& random);

}  // namespace garagegen
