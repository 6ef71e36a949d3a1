// The colour sets of the varied garages: deck tints, walls, columns, markings, and the
// ground around the building, chosen to go together.
#pragma once

#include "garage/garage_design.h"
#include "world/voxel_world.h"

namespace garagegen {

struct GaragePalette {
  VoxelColor deck[4];  // base colour of each deck from the ground up, before the shade
  VoxelColor ground;   // the lot around the building
  VoxelColor wall;     // walls and parapets
  VoxelColor column;   // columns and the helix core
  VoxelColor rail;     // ramp rails, stair steps, beams
  VoxelColor line;     // bay markings
  VoxelColor light;    // light bars and lamps
  VoxelColor foliage;  // trees on the ground around
  VoxelColor trunk;
};

// The colours of palette. REQUIRES: a palette of the varied designs (not classic).
const GaragePalette& garage_palette(Palette palette);

// A floor colour: base lightened by shade (0..31) in every channel.
VoxelColor shaded(VoxelColor base, int32_t shade);

}  // namespace garagegen
