#include "driver/entry.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "driver/generation.h"
#include "driver/options.h"
#include "garage/garage_design.h"
#include "garage/parking_spaces.h"
#include "support/number_format.h"
#include "support/random.h"
#include "support/shown_text.h"
#include "support/standard_output.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {

std::string map_size_warning(const std::string& path, int64_t bytes) {
  if (bytes <= kMapSizeLimit) return "";
  return "garagegen: warning: '" + shown_text(path) + "' is " + counted(bytes, "byte") + ", over the " +
         grouped_number(kMapSizeLimit) + " bytes some servers can re-save\n";
}

int run_main(int argc, char** argv) {
  OptionTable table;
  RunSettings settings;
  // The seed comes from the clock before the options are read; -s overrides it. The
  // clock's seconds are taken as their low 32 bits.
  settings.seed = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  settings.output_path = kDefaultOutputPath;

  std::vector<std::string> args(argv, argv + argc);
  std::string program = argc > 0 ? args[0] : "garagegen";
  char missing = 0;
  std::optional<ParsedCommandLine> parsed = parse_options(args, kOptionsWithParameter, &missing);
  if (!parsed) {
    std::fprintf(stderr, "garagegen: option '-%c' needs a parameter\n", missing);
    return 2;
  }
  apply_options(settings, table, parsed->options);
  if (settings.show_usage) {
    std::string reason;
    if (print_standard_output(usage_text(program), "the usage", &reason)) return 0;
    std::fprintf(stderr, "garagegen: cannot write the usage: %s\n", reason.c_str());
    return 1;
  }
  // The layout's name is checked once every option has been read, before anything runs.
  GarageLayout layout = GarageLayout::classic;
  if (const std::optional<std::string>& name = table.entries[static_cast<unsigned char>('l')]) {
    const std::optional<GarageLayout> named = parse_layout(*name);
    if (!named) {
      std::fprintf(stderr, "garagegen: unknown layout '%s' (known: classic, varied)\n", shown_text(*name).c_str());
      return 2;
    }
    layout = *named;
  }
  const GarageDesign design = layout == GarageLayout::varied ? choose_varied_design(settings.seed) : kClassicDesign;

  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) {
    std::fputs("garagegen: not enough memory for the voxel world\n", stderr);
    return 1;
  }
  // The garage draws into nearly all of the world's memory.
  touch_world_ahead(world, true);
  GarageLists lists;
  RandomState random;

  std::printf("Generating to '%s' using seed '%d'\n", shown_text(settings.output_path).c_str(), settings.seed);
  random_seed(random, settings.seed);
  const GenerationResult generated =
      run_generation(world, lists, random, table, settings.debug_flag, stdout, stderr, settings.output_path, design);
  if (generated.kind != GenerationResult::kDrawn) {
    std::fflush(stdout);
    if (generated.kind == GenerationResult::kNoMemoryForModel) {
      std::fprintf(stderr, "garagegen: not enough memory for the model '%s'\n", shown_text(generated.path).c_str());
    } else {
      std::fprintf(stderr, "garagegen: cannot write '%s': it is one of the vehicle models read\n",
                   shown_text(generated.path).c_str());
    }
    return 1;
  }

  // The progress lines go out before any error line about the file.
  std::fflush(stdout);
  std::string reason;
  int64_t written = 0;
  bool no_memory = false;
  if (!write_map(world, settings.output_path, &reason, &written, &no_memory)) {
    if (no_memory) std::fputs("garagegen: not enough memory for the map\n", stderr);
    else std::fprintf(stderr, "garagegen: cannot write '%s': %s\n", shown_text(settings.output_path).c_str(),
                      shown_text(reason).c_str());
    return 1;
  }
  // A map that servers may refuse to re-save is still a map: a warning, not a failure.
  std::fputs(map_size_warning(settings.output_path, written).c_str(), stderr);
  if (layout == GarageLayout::varied) {
    std::printf("Design: %s\n", describe_design(design, generated.garage).c_str());
  }
  std::fputs("Finished\n", stdout);
  return 0;
}

}  // namespace garagegen
