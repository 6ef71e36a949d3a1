// For tests and benchmarks: the garage that a seed gives, built into a fresh world without
// vehicles, as the generation pass builds it before placing them.
#pragma once

#include <cstdint>
#include <memory>

#include "garage/floor_shade.h"
#include "garage/garage_builder.h"
#include "garage/garage_design.h"
#include "garage/parking_spaces.h"
#include "support/random.h"
#include "world/voxel_world.h"

namespace garagegen {

struct SeededGarage {
  VoxelWorld world;
  GarageLists lists;
  FloorShadeField field;
  RandomState random;  // the stream after the garage's draws, as placement takes it
};

// Seeds the stream with seed and builds the garage of design. Returns null when the
// world's memory cannot be had.
inline std::unique_ptr<SeededGarage> make_seeded_garage(int32_t seed, const GarageDesign& design = kClassicDesign) {
  auto garage = std::make_unique<SeededGarage>();
  garage->world = make_voxel_world();
  if (!world_allocated(garage->world)) return nullptr;
  random_seed(garage->random, seed);
  build_garage(garage->world, garage->lists, garage->field, garage->random, design);
  return garage;
}

}  // namespace garagegen
