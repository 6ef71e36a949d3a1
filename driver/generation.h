// The generation pass: everything that makes the map between seeding and writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "garage/garage_design.h"
#include "garage/parking_spaces.h"
#include "support/file_access.h"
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
  std::vector<FileIdentity> listed;  // every file the search listed, loaded or not
  std::string no_memory_for;         // the model whose memory could not be had; loading stopped there
};

// Lists the "*.kv6" files under settings.vehicle_dir, prints "Found %d vehicles in
// directory '%s'" and loads each, scaled by settings.scale. A file that cannot be read,
// holds no model, does not fit the library's cell budget or cannot be scaled gets
// "Warning: couldn't read '%s'" and is left out; its bytes are released before it is
// scaled. A folder that cannot be searched gets "Warning: couldn't search '%s': %s" on
// err. When the memory for a model (its file, its grid or its scaled grid) cannot be
// had, loading stops with that model's path in no_memory_for.
VehicleLibrary load_vehicle_library(const GeneratorSettings& settings, FILE* out = stdout, FILE* err = stderr);

// Paints the two debug start regions (blue and green outlines, every z of their
// columns) into the colour array; solid flags stay as they are.
void paint_debug_regions(VoxelWorld& world);

// How a generation pass ended.
struct GenerationResult {
  enum Kind {
    kDrawn,             // the map is drawn into the world
    kNoMemoryForModel,  // the memory for the model at path could not be had; nothing drawn
    kOutputIsAModel,    // the output path names one of the listed vehicle files; nothing drawn
  } kind = kDrawn;
  std::string path;  // the model, or the output path
  GarageSummary garage;  // what the garage holds, once drawn
};

// Draws the map into world (an empty world), the garage after design, filling lists as
// the garage is built.
// Prints its progress lines to out, and to err a warning when no vehicle model loaded
// (the garage is then drawn without vehicles). Right after loading, before anything is
// drawn, a non-empty output_path that is the same file as any listed vehicle file ends
// the pass; so does a model whose memory cannot be had. The caller reports either.
GenerationResult run_generation(VoxelWorld& world, GarageLists& lists, RandomState& random,
                                const OptionTable& options, int debug_flag, FILE* out = stdout,
                                FILE* err = stderr, const std::string& output_path = {},
                                const GarageDesign& design = kClassicDesign);

}  // namespace garagegen
