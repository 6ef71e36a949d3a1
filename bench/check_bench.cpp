// The whole check of a garage map, as vxlcheck does it: read the file, decode it, and
// build the report with its floating parts, standing places and walk analysis, as text
// and as JSON. Two maps: the garage alone, and the default map (seed 1337, the sample
// vehicles); and the whole of `vxlcheck MAP --json OUT` on the default map, writing
// included (standard output goes to /dev/null meanwhile). Then the hardest map known for
// the check, sixteen stacked mazes (world/stacked_mazes_test_support.h): its check, and
// the whole of `vxlcheck MAP --json OUT --meta OUT`, which must stay within a second. On
// the default map and the mazes also the metadata's choice alone (its shortest-walk
// searches included) and the balance of that choice alone, without and with the routes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/generation.h"
#include "garage/seeded_garage_test_support.h"
#include "tools/check/check_json.h"
#include "tools/check/check_main.h"
#include "tools/check/check_text.h"
#include "tools/check/map_check.h"
#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/stacked_mazes_test_support.h"

namespace garagegen {
namespace {

const char* const kSamples = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";

// The two maps in a temporary directory, made once for all the runs.
struct BenchMaps {
  std::string dir;
  std::string garage_path;   // empty when it could not be made
  std::string default_path;  // empty when it could not be made
  std::string maze_path;     // empty when it could not be made
  BenchMaps() {
    std::string pattern = (std::filesystem::temp_directory_path() / "check-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    std::string reason;
    {
      std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
      if (!garage) return;
      if (write_map(garage->world, dir + "/garage.vxl", &reason)) garage_path = dir + "/garage.vxl";
    }
    VoxelWorld world = make_voxel_world();
    GarageLists lists;
    RandomState random;
    random_seed(random, 1337);
    OptionTable options;
    options.entries[static_cast<unsigned char>('v')] = std::string(kSamples);
    FILE* quiet = std::fopen("/dev/null", "w");
    if (!world_allocated(world) || !quiet) return;
    run_generation(world, lists, random, options, 0, quiet);
    std::fclose(quiet);
    if (write_map(world, dir + "/default.vxl", &reason)) default_path = dir + "/default.vxl";
    VoxelWorld mazes = make_voxel_world();
    if (!world_allocated(mazes)) return;
    make_stacked_mazes(mazes, 1);
    if (write_map(mazes, dir + "/mazes.vxl", &reason)) maze_path = dir + "/mazes.vxl";
  }
  ~BenchMaps() {
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
};

const BenchMaps& bench_maps() {
  static BenchMaps maps;
  return maps;
}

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

void check_map(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("cannot make the map");
    return;
  }
  for (auto _ : state) {
    // The world is allocated in every run, as vxlcheck does once per process.
    VoxelWorld world = make_voxel_world();
    std::vector<uint8_t> bytes = read_bytes(path);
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
    std::string text = format_check_report(*report, path);
    std::string json = check_json_text(check_report_json(*report, path));
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(json.data());
  }
}

void BM_CheckGarageMap(benchmark::State& state) { check_map(state, bench_maps().garage_path); }
BENCHMARK(BM_CheckGarageMap)->Unit(benchmark::kMillisecond);

void BM_CheckDefaultMap(benchmark::State& state) { check_map(state, bench_maps().default_path); }
BENCHMARK(BM_CheckDefaultMap)->Unit(benchmark::kMillisecond);

// Runs vxlcheck with the arguments after the map's, standard output to /dev/null.
void run_vxlcheck(benchmark::State& state, const std::string& map_path, std::vector<std::string> options) {
  if (map_path.empty()) {
    state.SkipWithError("cannot make the map");
    return;
  }
  std::vector<std::string> words = {"vxlcheck", map_path};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  int saved = dup(1), quiet = open("/dev/null", O_WRONLY);
  if (saved < 0 || quiet < 0 || dup2(quiet, 1) < 0) {
    state.SkipWithError("cannot silence standard output");
    return;
  }
  int status = 0;
  for (auto _ : state) status |= run_check(static_cast<int>(words.size()), argv.data());
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(quiet);
  if (status != 0) state.SkipWithError("vxlcheck failed");
}

void BM_VxlcheckDefaultMapWithJson(benchmark::State& state) {
  run_vxlcheck(state, bench_maps().default_path, {"--json", bench_maps().dir + "/default.json"});
}
BENCHMARK(BM_VxlcheckDefaultMapWithJson)->Unit(benchmark::kMillisecond);

// The column masks of the map at path; no bits when it cannot be read.
ColumnMasks masks_of(const std::string& path) {
  VoxelWorld world = make_voxel_world();
  ReadProblem problem;
  if (path.empty() || !world_allocated(world) || !read_map_file(path, world, &problem)) return ColumnMasks{};
  return make_column_masks(world);
}

// The balance of a map alone: the shortest walks between the spawns, flags and bases that
// the metadata chooses (the metadata's own choice not timed); with the routes when the
// argument is 1.
void balance_of(benchmark::State& state, const std::string& path) {
  const ColumnMasks masks = masks_of(path);
  if (!masks.bits) {
    state.SkipWithError("cannot read the map");
    return;
  }
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const std::optional<MapMetadata> metadata = choose_map_metadata(solid, default_start_areas());
  if (!metadata) {
    state.SkipWithError("no metadata");
    return;
  }
  for (auto _ : state) {
    std::optional<MapBalance> balance = find_map_balance(solid, *metadata, state.range(0) != 0);
    benchmark::DoNotOptimize(balance);
  }
}

// The metadata's choice alone: the candidates, the spawns, and the searches that choose the
// flags and bases.
void choice_of(benchmark::State& state, const std::string& path) {
  const ColumnMasks masks = masks_of(path);
  if (!masks.bits) {
    state.SkipWithError("cannot read the map");
    return;
  }
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  for (auto _ : state) {
    std::optional<MapMetadata> metadata = choose_map_metadata(solid, default_start_areas());
    benchmark::DoNotOptimize(metadata);
  }
}

void BM_MetadataDefaultMap(benchmark::State& state) { choice_of(state, bench_maps().default_path); }
BENCHMARK(BM_MetadataDefaultMap)->Unit(benchmark::kMillisecond);

void BM_MetadataStackedMazes(benchmark::State& state) { choice_of(state, bench_maps().maze_path); }
BENCHMARK(BM_MetadataStackedMazes)->Unit(benchmark::kMillisecond);

void BM_BalanceDefaultMap(benchmark::State& state) { balance_of(state, bench_maps().default_path); }
BENCHMARK(BM_BalanceDefaultMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BalanceStackedMazes(benchmark::State& state) { balance_of(state, bench_maps().maze_path); }
BENCHMARK(BM_BalanceStackedMazes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckStackedMazes(benchmark::State& state) { check_map(state, bench_maps().maze_path); }
BENCHMARK(BM_CheckStackedMazes)->Unit(benchmark::kMillisecond);

void BM_VxlcheckStackedMazesWithJsonAndMeta(benchmark::State& state) {
  const std::string& dir = bench_maps().dir;
  run_vxlcheck(state, bench_maps().maze_path, {"--json", dir + "/mazes.json", "--meta", dir + "/mazes.txt"});
}
BENCHMARK(BM_VxlcheckStackedMazesWithJsonAndMeta)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
