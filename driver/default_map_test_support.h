// For the tests: the default map (seed 1337, the sample vehicles, default options) made in
// memory, as `garagegen -s 1337` makes it, its messages kept quiet.
#pragma once

#include <cstdio>
#include <string>

#include "driver/generation.h"

namespace garagegen {

// Fills world (made by make_voxel_world) with the default map; false when /dev/null cannot
// be opened for the messages.
inline bool make_default_map(VoxelWorld& world) {
  GarageLists lists;
  RandomState random;
  random_seed(random, 1337);
  OptionTable options;
  options.entries[static_cast<unsigned char>('v')] = std::string(GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90");
  FILE* quiet = std::fopen("/dev/null", "w");
  if (!quiet) return false;
  run_generation(world, lists, random, options, 0, quiet);
  std::fclose(quiet);
  return true;
}

}  // namespace garagegen
