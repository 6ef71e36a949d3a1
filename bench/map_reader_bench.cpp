// Reading the default map (seed 1337 with the sample vehicles), the step every tool starts
// with: read_map on its bytes in memory (the column words and the colours the file stores),
// and read_map_in_pieces from its file, as the tools read it, with colours (the pictures)
// and without (vxlcheck).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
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

// The default map in a file of its own, removed at the end; path empty when it cannot be made.
struct DefaultMapFile {
  std::string dir, path;
  DefaultMapFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "map-reader-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    const std::vector<uint8_t> bytes = default_map();
    FILE* file = std::fopen((dir + "/garage.vxl").c_str(), "wb");
    if (!file) return;
    const bool written = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) == 0 && written) path = dir + "/garage.vxl";
  }
  ~DefaultMapFile() {
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
};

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

// Arg 1: with colours, 0: solid flags only. The file is in the page cache after the first run.
void BM_ReadDefaultMapFileInPieces(benchmark::State& state) {
  static const DefaultMapFile file;
  VoxelWorld world = make_voxel_world();
  if (file.path.empty() || !world_allocated(world)) {
    state.SkipWithError("cannot make the map");
    return;
  }
  for (auto _ : state) {
    const MapReading reading = read_map_in_pieces(file.path, world, state.range(0) != 0);
    if (!reading.decoded) state.SkipWithError("the map does not read");
    benchmark::DoNotOptimize(reading.facts);
  }
}
BENCHMARK(BM_ReadDefaultMapFileInPieces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
