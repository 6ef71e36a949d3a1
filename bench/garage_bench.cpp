// The garage: build_garage alone, its floor shade on its own, and the whole run without
// vehicles (allocating the world, building the garage, encoding the map).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "garage/floor_shade.h"
#include "garage/garage_builder.h"
#include "garage/garage_design.h"
#include "garage/seeded_garage_test_support.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

void BM_GenerateFloorShade(benchmark::State& state) {
  FloorShadeField field;
  for (auto _ : state) {
    generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, 106.25418853759766f);
    benchmark::DoNotOptimize(field.values.data());
  }
}
BENCHMARK(BM_GenerateFloorShade)->Unit(benchmark::kMillisecond);

// Drawing is the same work whatever the world already holds (every step overwrites its
// voxels), so one world serves every round; the first round touches its pages.
void BM_BuildGarage(benchmark::State& state) {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  FloorShadeField field;
  for (auto _ : state) {
    GarageLists lists;
    RandomState random;
    random_seed(random, 1);
    build_garage(world, lists, field, random);
    benchmark::DoNotOptimize(lists.parking_spaces.data());
  }
}
BENCHMARK(BM_BuildGarage)->Unit(benchmark::kMillisecond);

// The varied designs of seeds 1 to 50 in turn, one design a round, against
// BM_BuildGarage (scripts/time_designs.sh times whole runs, median and worst). The
// designs are chosen before the timing; a design draws over what the round before left,
// which takes the same work as an empty world.
void BM_BuildVariedGarage(benchmark::State& state) {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  std::vector<GarageDesign> designs;
  for (int seed = 1; seed <= 50; ++seed) designs.push_back(choose_varied_design(seed));
  FloorShadeField field;
  size_t next = 0;
  for (auto _ : state) {
    GarageLists lists;
    RandomState random;
    random_seed(random, static_cast<int32_t>(next + 1));
    build_garage(world, lists, field, random, designs[next]);
    benchmark::DoNotOptimize(lists.parking_spaces.data());
    next = (next + 1) % designs.size();
  }
}
BENCHMARK(BM_BuildVariedGarage)->Unit(benchmark::kMillisecond);

// The parts of the whole run that are not the garage, for reading its total: allocating
// and first touching the world, and encoding the finished garage.
void BM_MakeVoxelWorld(benchmark::State& state) {
  for (auto _ : state) {
    VoxelWorld world = make_voxel_world();
    benchmark::DoNotOptimize(world.columns.get());
  }
}
BENCHMARK(BM_MakeVoxelWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeGarage(benchmark::State& state) {
  const std::unique_ptr<SeededGarage> garage = make_seeded_garage(1);
  if (!garage) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  VoxelWorld& world = garage->world;
  for (auto _ : state) {
    // Each round turns the world over; encoding an upside-down garage is the same work.
    std::vector<uint8_t> map = encode_map(world);
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_EncodeGarage)->Unit(benchmark::kMillisecond);

void BM_WholeRunWithoutVehicles(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    VoxelWorld world = make_voxel_world();
    if (!world_allocated(world)) {
      state.SkipWithError("cannot allocate the world");
      return;
    }
    GarageLists lists;
    FloorShadeField field;
    RandomState random;
    random_seed(random, 1);
    build_garage(world, lists, field, random);
    std::vector<uint8_t> map = encode_map(world);
    bytes = map.size();
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["map_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeRunWithoutVehicles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
