// The garage: decks, rails, ceiling lattice, ramps, walls, columns and stairs.
#pragma once

#include "garage/floor_shade.h"
#include "garage/garage_design.h"
#include "garage/parking_spaces.h"
#include "support/random.h"
#include "world/voxel_world.h"

namespace garagegen {

// Draws the garage of design into world and appends its parking spaces and blocked boxes
// to lists: for the classic design 828 spaces and 81 boxes. Draws exactly one value from
// random (the floor shade's z), first, whatever the design.
// REQUIRES: an empty world and empty lists.
GarageSummary build_garage(VoxelWorld& world, GarageLists& lists, FloorShadeField& field, RandomState& random,
                           const GarageDesign& design = kClassicDesign);

}  // namespace garagegen
