// The generation pass: everything that makes the map between seeding and writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "garage/parking_spaces.h"
#include "support/random.h"
#include "vehicles/vehicle_model.h"
#include "world/voxel_world.h"

namespace garagegen {

inline constexpr const char* kDefaultVehicleDir = "pg_cars/1337101_rot90";

// The settings of one run, derived once from the options.
struct GeneratorSettings {
  std::string vehicle_dir = kDefaultVehicleDir;  // -v
  float scale = 1.0f;            // -r percent * 0.01f, clamped to 0.125 .. 3.0
  int recolor = 0;               // -c present
  float grouping = 0.4f;         // -g n: 1 - 1/n for n clamped to 1 .. 100
  int32_t vehicle_count = 300;   // -n, not clamped
};

// Reads -v, -r, -c, -g and -n from options; numbers as text_to_int reads them.
GeneratorSettings derive_settings(const OptionTable& options);

// Quarter turns named by the path: "rot90" 1, then "rot180" 2, then "rot270" 3, a later
// word overriding an earlier one; 0 when none occurs. Case counts.
int32_t rotation_code(std::string_view path);

// The loaded models, each with its rotation code at the same position.
struct VehicleLibrary {
  std::vector<VehicleModel> models;
  std::vector<int32_t> rotations;
};

// Lists the "*.kv6" files under settings.vehicle_dir, prints "Found %d vehicles in
// directory '%s'" and loads each, scaled by settings.scale. A file that cannot be read,
// holds no model, does not fit the library's cell budget or cannot be scaled gets
// "Warning: couldn't read '%s'" and is left out.
VehicleLibrary load_vehicle_library(const GeneratorSettings& settings, FILE* out = stdout);

// Paints the two debug start regions (blue and green outlines, every z of their
// columns) into the colour array; solid flags stay as they are.
void paint_debug_regions(VoxelWorld& world);

// Draws the map into world (an empty world), filling lists as the garage is built.
// Prints its progress lines to out, and to err a warning when no vehicle model loaded
// (the garage is then drawn without vehicles).
void run_generation(VoxelWorld& world, GarageLists& lists, RandomState& random, const OptionTable& options,
                    int debug_flag, FILE* out = stdout, FILE* err = stderr);

}  // namespace garagegen
