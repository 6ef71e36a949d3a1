// vxlpreview --web's work on the default map (seed 1337 with the sample vehicles, made as
// garagegen makes it), piece by piece: the analysis for the page, the balance analysis with
// and without the routes, the zlib packing of the map bytes at each level, and the whole page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/default_map_test_support.h"
#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/preview/page_template.h"
#include "tools/preview/web_view.h"
#include "tools/preview/zlib_stream.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/start_areas.h"

namespace garagegen {
namespace {

// The default map's bytes, made once as garagegen makes them.
const std::vector<uint8_t>& default_map_bytes() {
  static const std::vector<uint8_t> bytes = [] {
    VoxelWorld world = make_voxel_world();
    if (!world_allocated(world) || !make_default_map(world)) return std::vector<uint8_t>{};
    return encode_map(world);
  }();
  return bytes;
}

bool read_default_map(VoxelWorld& world) {
  world = make_voxel_world();
  std::string reason;
  return world_allocated(world) && !default_map_bytes().empty() && read_map(default_map_bytes(), world, &reason);
}

void BM_PageAnalysis(benchmark::State& state) {
  VoxelWorld world;
  if (!read_default_map(world)) return state.SkipWithError("cannot make the map");
  for (auto _ : state) benchmark::DoNotOptimize(analyse_for_page(world, "garage.vxl"));
}
BENCHMARK(BM_PageAnalysis)->Unit(benchmark::kMillisecond);

// The balance analysis of the default map's metadata without (0) and with (1) the routes the
// page shows: what the routes add to the page.
void BM_PageBalance(benchmark::State& state) {
  VoxelWorld world;
  if (!read_default_map(world)) return state.SkipWithError("cannot make the map");
  const ColumnMasks masks = make_column_masks(world);
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const std::optional<MapMetadata> metadata = choose_map_metadata(solid, default_start_areas());
  if (!metadata) return state.SkipWithError("no metadata");
  for (auto _ : state) benchmark::DoNotOptimize(find_map_balance(solid, *metadata, state.range(0) == 1));
}
BENCHMARK(BM_PageBalance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PackMap(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = default_map_bytes();
  if (bytes.empty()) return state.SkipWithError("cannot make the map");
  size_t size = 0;
  for (auto _ : state) size = zlib_compress(bytes, static_cast<int>(state.range(0)), nullptr).size();
  state.counters["packed_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PackMap)->Arg(1)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholePage(benchmark::State& state) {
  VoxelWorld world;
  if (!read_default_map(world)) return state.SkipWithError("cannot make the map");
  size_t size = 0;
  for (auto _ : state) size = make_web_page(page_template(), default_map_bytes(), world, "garage.vxl", nullptr).size();
  state.counters["page_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
