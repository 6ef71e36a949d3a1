// What one call of run_in_ranges costs when its ranges do nothing: the price a caller pays
// for sharing work between threads, which a run pays a dozen times.
#include <benchmark/benchmark.h>

#include "support/parallel_ranges.h"

namespace garagegen {
namespace {

void do_nothing(void*, int, int) {}

// Each call starting threads of its own (the first benchmark: nothing has started the
// kept threads yet), then the threads start_range_threads keeps.
void BM_RunInRangesCallOwnThreads(benchmark::State& state) {
  for (auto _ : state) run_in_ranges(512, do_nothing, nullptr);
}
BENCHMARK(BM_RunInRangesCallOwnThreads)->Unit(benchmark::kMicrosecond);

void BM_RunInRangesCallKeptThreads(benchmark::State& state) {
  start_range_threads();
  for (auto _ : state) run_in_ranges(512, do_nothing, nullptr);
}
BENCHMARK(BM_RunInRangesCallKeptThreads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
