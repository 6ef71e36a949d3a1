// Loading every model of shared/kv6 a thousand times: the KV6 reader parsing bytes already
// in memory, against reading the same files whole from disk (from the page cache once warm,
// and from the disk itself with the cache dropped), and the two together as
// load_kv6_model does them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/file_access.h"
#include "vehicles/kv6_reader.h"

namespace garagegen {
namespace {

std::vector<std::string> model_paths() {
  return list_files_recursive(GARAGEGEN_SOURCE_DIR "/../shared/kv6", "*.kv6");
}

void count_files(benchmark::State& state, size_t files, size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseFromMemory(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> files;
  size_t bytes = 0;
  for (const std::string& path : model_paths()) {
    if (auto contents = read_whole_file(path, kMaxKv6FileBytes)) {
      bytes += contents->size();
      files.push_back(std::move(*contents));
    }
  }
  if (files.empty()) {
    state.SkipWithError("shared/kv6 is absent");
    return;
  }
  for (auto _ : state) {
    for (const std::vector<uint8_t>& file : files) {
      std::optional<VehicleModel> model = parse_kv6_model(file);
      benchmark::DoNotOptimize(model);
    }
  }
  count_files(state, files.size(), bytes);
}

// The part of parsing that any reader pays: a zeroed grid for every model (for the larger
// models fresh pages from the system, each touched once).
void BM_ZeroedGridsOnly(benchmark::State& state) {
  std::vector<size_t> cells;
  for (const std::string& path : model_paths()) {
    if (auto contents = read_whole_file(path, kMaxKv6FileBytes)) {
      if (auto sizes = read_kv6_sizes(*contents)) {
        cells.push_back(size_t(sizes->xsize) * size_t(sizes->ysize) * size_t(sizes->zsize));
      }
    }
  }
  if (cells.empty()) {
    state.SkipWithError("shared/kv6 is absent");
    return;
  }
  for (auto _ : state) {
    for (size_t n : cells) {
      std::unique_ptr<VoxelColor[]> grid(new (std::nothrow) VoxelColor[n]());
      benchmark::DoNotOptimize(grid);
    }
  }
  count_files(state, cells.size(), 0);
}

void BM_ReadFromDisk(benchmark::State& state) {
  const std::vector<std::string> paths = model_paths();
  if (paths.empty()) {
    state.SkipWithError("shared/kv6 is absent");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& path : paths) {
      std::optional<std::vector<uint8_t>> contents = read_whole_file(path, kMaxKv6FileBytes);
      bytes += contents ? contents->size() : 0;
      benchmark::DoNotOptimize(contents);
    }
  }
  count_files(state, paths.size(), bytes);
}

// Asks the system to drop its cached pages of a file, so that the next read goes to the
// disk (advice only: a file system may keep them).
void evict_from_page_cache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The same reads with the files evicted from the page cache before each round: what a
// run's first load of a vehicle folder costs.
void BM_ReadFromDiskCold(benchmark::State& state) {
  const std::vector<std::string> paths = model_paths();
  if (paths.empty()) {
    state.SkipWithError("shared/kv6 is absent");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& path : paths) evict_from_page_cache(path);
    state.ResumeTiming();
    bytes = 0;
    for (const std::string& path : paths) {
      std::optional<std::vector<uint8_t>> contents = read_whole_file(path, kMaxKv6FileBytes);
      bytes += contents ? contents->size() : 0;
      benchmark::DoNotOptimize(contents);
    }
  }
  count_files(state, paths.size(), bytes);
}

void BM_LoadKv6Model(benchmark::State& state) {
  const std::vector<std::string> paths = model_paths();
  if (paths.empty()) {
    state.SkipWithError("shared/kv6 is absent");
    return;
  }
  for (auto _ : state) {
    for (const std::string& path : paths) {
      std::optional<VehicleModel> model = load_kv6_model(path);
      benchmark::DoNotOptimize(model);
    }
  }
  count_files(state, paths.size(), 0);
}

// One iteration loads all the files once; a thousand iterations, as asked.
BENCHMARK(BM_ParseFromMemory)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZeroedGridsOnly)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFromDisk)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFromDiskCold)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadKv6Model)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
