#include "driver/generation.h"

#include <utility>

#include "garage/floor_shade.h"
#include "garage/garage_builder.h"
#include "support/file_access.h"
#include "support/number_format.h"
#include "support/shown_text.h"
#include "support/number_text.h"
#include "support/parallel_ranges.h"
#include "vehicles/kv6_reader.h"
#include "vehicles/model_scaling.h"
#include "vehicles/placement.h"
#include "world/start_areas.h"

namespace garagegen {

namespace {

constexpr VoxelColor kBlueRegion = 0x806060ff;
constexpr VoxelColor kGreenRegion = 0x8030d030;

const std::optional<std::string>& option(const OptionTable& options, char c) {
  return options.entries[static_cast<unsigned char>(c)];
}

void paint_column(VoxelWorld& world, int x, int y, VoxelColor colour) {
  for (int z = 0; z < kWorldZ; ++z) paint_voxel(world, x, y, z, colour);
}

// A three-sided outline of area, open towards the nearer side of the world: the rows at
// y0 and y1 from x_lo to x_hi, and the side at x_side from y0 to y1 - 1.
void paint_region(VoxelWorld& world, const StartArea& area, int x_lo, int x_hi, int x_side, VoxelColor colour) {
  for (int x = x_lo; x <= x_hi; ++x) {
    paint_column(world, x, area.y0, colour);
    paint_column(world, x, area.y1, colour);
  }
  for (int y = area.y0; y < area.y1; ++y) paint_column(world, x_side, y, colour);
}

}  // namespace

GeneratorSettings derive_settings(const OptionTable& options) {
  GeneratorSettings settings;
  if (const auto& v = option(options, 'v')) settings.vehicle_dir = *v;
  if (const auto& r = option(options, 'r')) {
    // The percentage times a float constant, in float: -r 13 gives 0.13f exactly as
    // 13 * 0.01f rounds, not 0.13 rounded once.
    float scale = static_cast<float>(text_to_int(*r)) * 0.01f;
    if (scale < 0.125f) scale = 0.125f;
    if (scale > 3.0f) scale = 3.0f;
    settings.scale = scale;
  }
  settings.recolor = option(options, 'c') ? 1 : 0;
  if (const auto& g = option(options, 'g')) {
    int32_t n = text_to_int(*g);
    if (n < 1) n = 1;
    if (n > 100) n = 100;
    settings.grouping = static_cast<float>(1.0 - 1.0 / n);
  }
  if (const auto& n = option(options, 'n')) settings.vehicle_count = text_to_int(*n);
  return settings;
}

int32_t rotation_code(std::string_view path) {
  int32_t code = 0;
  if (path.find("rot90") != std::string_view::npos) code = 1;
  if (path.find("rot180") != std::string_view::npos) code = 2;
  if (path.find("rot270") != std::string_view::npos) code = 3;
  return code;
}

namespace {

// The model of the file at path, scaled, within what is left of the library's cell
// budget; nothing when the file cannot be read, holds no model, would pass the budget or
// cannot be scaled, with *no_memory set when memory for it could not be had.
std::optional<VehicleModel> load_scaled_model(const std::string& path, float scale, uint64_t cells_left,
                                              bool* no_memory) {
  std::optional<VehicleModel> model;
  {
    ReadProblem problem;
    const std::optional<std::vector<uint8_t>> bytes = read_whole_file(path, kMaxKv6FileBytes, &problem);
    if (problem.failure == ReadFailure::kNoMemory) *no_memory = true;
    if (!bytes) return std::nullopt;
    // The sizes decide the memory a model will take once scaled; a library that would
    // pass its budget leaves the model out before any grid is allocated.
    const std::optional<Kv6Sizes> sizes = read_kv6_sizes(*bytes);
    if (!sizes) return std::nullopt;
    const uint64_t cells = uint64_t(scaled_size(sizes->xsize, scale)) * uint64_t(scaled_size(sizes->ysize, scale)) *
                           uint64_t(scaled_size(sizes->zsize, scale));
    if (cells > cells_left) return std::nullopt;
    model = parse_kv6_model(*bytes, no_memory);
  }
  // The file's bytes are released by now: a large file and two grids never meet.
  if (model && scale != 1.0f) model = scale_model(*model, scale, no_memory);
  return model;
}

}  // namespace

VehicleLibrary load_vehicle_library(const GeneratorSettings& settings, FILE* out, FILE* err) {
  std::vector<SearchFailure> failures;
  const std::vector<std::string> paths = list_files_recursive(settings.vehicle_dir, "*.kv6", &failures);
  std::fprintf(out, "Found %d %s in directory '%s'\n", static_cast<int>(paths.size()),
               noun_for(static_cast<int64_t>(paths.size()), "vehicle").c_str(), shown_text(settings.vehicle_dir).c_str());
  if (!failures.empty()) std::fflush(out);
  for (const SearchFailure& failure : failures) {
    std::fprintf(err, "Warning: couldn't search '%s': %s\n", shown_text(failure.path).c_str(),
                 shown_text(failure.reason).c_str());
  }
  VehicleLibrary library;
  uint64_t cells_used = 0;
  for (const std::string& path : paths) {
    if (std::optional<FileIdentity> identity = file_identity(path)) library.listed.push_back(*identity);
    bool no_memory = false;
    std::optional<VehicleModel> model = load_scaled_model(path, settings.scale, kLibraryCellBudget - cells_used,
                                                          &no_memory);
    if (no_memory) {
      library.no_memory_for = path;
      return library;
    }
    if (!model) {
      std::fprintf(out, "Warning: couldn't read '%s'\n", shown_text(path).c_str());
      continue;
    }
    cells_used += model_cell_count(*model);
    library.models.push_back(std::move(*model));
    library.rotations.push_back(rotation_code(path));
  }
  return library;
}

void paint_debug_regions(VoxelWorld& world) {
  const std::vector<StartArea> areas = default_start_areas();
  const StartArea& blue = areas[0];
  const StartArea& green = areas[1];
  // The blue rows stop one column short of the side, leaving the corner (x1, y1)
  // unpainted, as the outlines have always been drawn; the green rows run the whole width.
  paint_region(world, blue, blue.x0, blue.x1 - 1, blue.x1, kBlueRegion);
  paint_region(world, green, green.x0, green.x1, green.x0, kGreenRegion);
}

GenerationResult run_generation(VoxelWorld& world, GarageLists& lists, RandomState& random,
                                const OptionTable& options, int debug_flag, FILE* out, FILE* err,
                                const std::string& output_path, const GarageDesign& design) {
  // The threads that draw and encode start now and get ready while the vehicles load.
  start_range_threads();
  // The options are read once; nothing below looks at the table again.
  const GeneratorSettings settings = derive_settings(options);

  // Vehicles load before the garage is built; loading draws no random numbers.
  const VehicleLibrary library = load_vehicle_library(settings, out, err);
  if (!library.no_memory_for.empty()) return {GenerationResult::kNoMemoryForModel, library.no_memory_for, {}};
  // The map may not replace a model it was made from, loaded or not.
  if (!output_path.empty()) {
    const std::optional<FileIdentity> output = file_identity(output_path);
    for (const FileIdentity& model : library.listed) {
      if (output == model) return {GenerationResult::kOutputIsAModel, output_path, {}};
    }
  }
  if (library.models.empty()) {
    // The lines so far go out first, so that the warning follows them in a shared log.
    std::fflush(out);
    std::fprintf(err, "garagegen: warning: no vehicle model loaded from '%s'; the map has no vehicles\n",
                 shown_text(settings.vehicle_dir).c_str());
  }

  // The garage takes the stream's first draw (the floor shade) and records the spaces.
  FloorShadeField field;
  GenerationResult result;
  result.garage = build_garage(world, lists, field, random, design);

  // Placement needs a model to draw from; without one the garage stays empty.
  if (!library.models.empty()) {
    place_vehicles(world, lists, random, library.models, library.rotations, settings.vehicle_count,
                   settings.grouping, settings.recolor, out);
  }

  // The start regions are painted last so that they show on vehicles too.
  if (debug_flag) paint_debug_regions(world);
  return result;
}

}  // namespace garagegen
