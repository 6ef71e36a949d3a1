// The generation pass: everything that makes the map between seeding and writing.
#pragma once

#include "driver/options.h"
#include "garage/parking_spaces.h"
#include "support/random.h"
#include "world/voxel_world.h"

namespace garagegen {

// Draws the map into world (an empty world), filling lists as the garage is built.
// Prints its progress lines to standard output.
void run_generation(VoxelWorld& world, GarageLists& lists, RandomState& random, const OptionTable& options,
                    int debug_flag);

}  // namespace garagegen
