// What one call of run_in_ranges costs when its ranges do nothing: the price a caller pays
// for sharing work between threads, which a run pays a dozen times.
#include <benchmark/benchmark.h>

#include "support/parallel_ranges.h"

namespace garagegen {
namespace {

void do_nothing(void*, int, int) {}

void BM_RunInRangesCall(benchmark::State& state) {
  for (auto _ : state) run_in_ranges(512, do_nothing, nullptr);
}
BENCHMARK(BM_RunInRangesCall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
