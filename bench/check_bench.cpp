// The whole check of a garage map, as vxlcheck does it: read the file, decode it, and
// build the report with its floating parts and standing places.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/check/check_json.h"
#include "tools/check/check_text.h"
#include "tools/check/map_check.h"
#include "world/map_reader.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

// Until the garage builder is in: four stepped decks with rails, columns and a floating
// block, about as many voxels and spans as the garage.
void draw_stand_in_garage(VoxelWorld& world) {
  for (int level = 0; level < 4; ++level) {
    int t = 2 + 17 * level, a = 40 * level, b = 511 - 40 * level;
    fill_box(world, a + 3, b - 3, 0, 511, t < 3 ? 0 : t - 3, t, 0x80707070);
    fill_box(world, a, a + 2, 0, 511, t + 1, t + 3, 0x80808080);
    fill_box(world, b - 2, b, 0, 511, t + 1, t + 3, 0x80808080);
    for (int x = a + 16; x < b; x += 16) fill_box(world, x, x, 0, 511, t - 5, t - 4, 0x80FFFFFF);
  }
  fill_box(world, 0, 511, 0, 11, 0, 59, 0x80202020);
  fill_box(world, 0, 511, 500, 511, 0, 59, 0x80202020);
  for (int x = 40; x < 480; x += 48)
    for (int y = 16; y < 500; y += 48) fill_box(world, x - 4, x + 3, y - 4, y + 3, 0, 61, 0x80604040);
}

// A garage map in a temporary file, made once for all the runs.
struct GarageMapFile {
  std::string dir;
  std::string path;
  GarageMapFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "check-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    VoxelWorld world = make_voxel_world();
    if (!world.solid) return;
    draw_stand_in_garage(world);
    std::string reason;
    if (write_map(world, dir + "/garage.vxl", &reason)) path = dir + "/garage.vxl";
  }
  ~GarageMapFile() {
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
};

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

void BM_CheckGarageMap(benchmark::State& state) {
  static GarageMapFile map;
  if (map.path.empty()) {
    state.SkipWithError("cannot make the garage map");
    return;
  }
  // The world is allocated once, as vxlcheck allocates it once per run; read_map
  // overwrites every voxel.
  VoxelWorld world = make_voxel_world();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = read_bytes(map.path);
    std::string reason;
    if (!read_map(bytes, world, &reason)) {
      state.SkipWithError(reason.c_str());
      return;
    }
    std::optional<CheckReport> report = make_check_report(world, bytes, default_start_areas(), &reason);
    if (!report) {
      state.SkipWithError(reason.c_str());
      return;
    }
    std::string text = format_check_report(*report, map.path);
    std::string json = check_json_text(check_report_json(*report, map.path));
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_CheckGarageMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
