// read_map on the default map (seed 1337 with the sample vehicles), the step every tool
// starts with: the column words and the colours the file stores.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/default_map_test_support.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

// The default map's bytes, made in memory.
std::vector<uint8_t> default_map() {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world) || !make_default_map(world)) return {};
  return encode_map(world);
}

void BM_ReadDefaultMap(benchmark::State& state) {
  const std::vector<uint8_t> bytes = default_map();
  VoxelWorld world = make_voxel_world();
  if (bytes.empty() || !world_allocated(world)) {
    state.SkipWithError("cannot make the map");
    return;
  }
  for (auto _ : state) {
    std::string reason;
    bool read = read_map(bytes, world, &reason);
    benchmark::DoNotOptimize(read);
  }
  state.counters["map_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadDefaultMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
