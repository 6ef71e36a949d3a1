#include "support/parallel_ranges.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace garagegen {

namespace {

// Each thread's stack: the work runs plain loops.
constexpr size_t kRangeThreadStack = size_t{256} << 10;

struct Range {
  void (*work)(void*, int, int);
  void* context;
  int begin, end;
};

void* run_range(void* range) {
  const Range& r = *static_cast<const Range*>(range);
  r.work(r.context, r.begin, r.end);
  return nullptr;
}

}  // namespace

void run_in_ranges(int count, void (*work)(void* context, int begin, int end), void* context) {
  if (count <= 0) return;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const int parts = static_cast<int>(std::clamp<long>(std::min<long>(processors, count), 1, kMaxRangeThreads));
  Range ranges[kMaxRangeThreads];
  for (int i = 0; i < parts; ++i)
    ranges[i] = Range{work, context, static_cast<int>(int64_t{count} * i / parts),
                      static_cast<int>(int64_t{count} * (i + 1) / parts)};
  pthread_t threads[kMaxRangeThreads];
  bool started[kMaxRangeThreads] = {};
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kRangeThreadStack);
  for (int i = 1; i < parts; ++i)
    started[i] = pthread_create(&threads[i], have_attributes ? &attributes : nullptr, run_range, &ranges[i]) == 0;
  if (have_attributes) pthread_attr_destroy(&attributes);
  run_range(&ranges[0]);
  for (int i = 1; i < parts; ++i) {
    if (started[i]) pthread_join(threads[i], nullptr);
    else run_range(&ranges[i]);
  }
}

}  // namespace garagegen
