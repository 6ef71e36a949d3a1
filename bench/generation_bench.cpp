// The whole default run (seed 1337, 300 vehicles, the sample vehicles): world allocation,
// vehicle loading, garage, placement and map encoding, then each pass on its own so that
// the total can be read as a profile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "driver/generation.h"
#include "garage/floor_shade.h"
#include "garage/garage_builder.h"
#include "garage/seeded_garage_test_support.h"
#include "vehicles/placement.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

// The directory is joined to the path by literal concatenation, so the build must define
// GARAGEGEN_SOURCE_DIR as a quoted string.
const char* const kSamples = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";

// Opened at the first call and then shared by every benchmark here, so opening it is not paid for
// in each round. Callers must not close it, as later rounds write to the same stream.
FILE* null_output() {
  static FILE* out = std::fopen("/dev/null", "w");
  return out;
}

OptionTable default_options() {
  OptionTable options;
  // Options are indexed by character code; the cast keeps the index from going negative where char
  // is signed.
  options.entries[static_cast<unsigned char>('v')] = std::string(kSamples);
  return options;
}

// World, lists and random state are made anew in each round, so each one repeats the run of seed
// 1337 from the start. Encoding is inside the timing, and the size reported afterwards is that of
// the last round.
void BM_WholeDefaultRun(benchmark::State& state) {
  const OptionTable options = default_options();
  size_t bytes = 0;
  for (auto _ : state) {
    VoxelWorld world = make_voxel_world();
    GarageLists lists;
    RandomState random;
    random_seed(random, 1337);
    run_generation(world, lists, random, options, 0, null_output());
    bytes = encode_map(world).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["map_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeDefaultRun)->Unit(benchmark::kMillisecond);

void BM_AllocateWorld(benchmark::State& state) {
  for (auto _ : state) {
    VoxelWorld world = make_voxel_world();
    benchmark::DoNotOptimize(world.columns.get());
  }
}
BENCHMARK(BM_AllocateWorld)->Unit(benchmark::kMillisecond);

void BM_LoadVehicles(benchmark::State& state) {
  GeneratorSettings settings;
  settings.vehicle_dir = kSamples;
  for (auto _ : state) {
    VehicleLibrary library = load_vehicle_library(settings, null_output());
    benchmark::DoNotOptimize(library.models.data());
  }
}
BENCHMARK(BM_LoadVehicles)->Unit(benchmark::kMillisecond);

// The world, lists and seed are prepared with the clock stopped, which leaves build_garage as the
// main cost. They are destroyed at the end of the round, after the clock has resumed, so freeing
// the world does count.
void BM_BuildGarage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    VoxelWorld world = make_voxel_world();
    GarageLists lists;
    FloorShadeField field;
    RandomState random;
    random_seed(random, 1337);
    state.ResumeTiming();
    build_garage(world, lists, field, random);
    benchmark::DoNotOptimize(lists.parking_spaces.data());
  }
}
BENCHMARK(BM_BuildGarage)->Unit(benchmark::kMillisecond);

// Models and garage are prepared once, before the timing. The world is shared by all rounds and
// keeps what earlier ones stamped, while the lists are copied anew each time.
void BM_PlaceVehicles(benchmark::State& state) {
  GeneratorSettings settings;
  settings.vehicle_dir = kSamples;
  const VehicleLibrary library = load_vehicle_library(settings, null_output());
  const std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  if (!garage) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  VoxelWorld& world = garage->world;
  for (auto _ : state) {
    // Stamping into an already filled world costs the same as into a fresh one.
    GarageLists lists = garage->lists;
    // A copy, so that each round draws the same random numbers; a reference would carry the
    // advanced state into the next round.
    RandomState random = garage->random;
    const PlacementResult result = place_vehicles(world, lists, random, library.models, library.rotations, 300,
                                                  0.4f, 0, null_output());
    benchmark::DoNotOptimize(result.placed);
  }
}
BENCHMARK(BM_PlaceVehicles)->Unit(benchmark::kMillisecond);

// The full run with vehicles happens once, untimed. encode_map turns the world over, so successive
// rounds encode it in alternating orientations.
void BM_EncodeMap(benchmark::State& state) {
  VoxelWorld world = make_voxel_world();
  GarageLists lists;
  RandomState random;
  random_seed(random, 1337);
  run_generation(world, lists, random, default_options(), 0, null_output());
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = encode_map(world);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_EncodeMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
