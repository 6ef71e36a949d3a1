#include "support/parallel_ranges.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

// A run makes a dozen calls or more (the floor shade, the floors, each ceiling, the map's
// encoding), and starting seven threads costs about 0.2 ms a call on a virtual machine: the
// threads are started once, by the first call that needs them, and then wait for the next
// call's ranges. Worker i takes range i of each call (range 0 is the caller's). The pool
// serves one call at a time; a call that finds it busy (a range that itself calls
// run_in_ranges, or a second thread calling at once) starts threads of its own as before.
//
// Waking a sleeping thread costs as much as starting one here (the host has to wake the
// processor it sleeps on), and a run's calls follow each other within a few milliseconds:
// a worker that has done its range watches for the next call for a while before it sleeps.
struct RangePool {
  std::atomic<bool> busy{false};        // a call is using the workers
  // The current call: its number times kCallStep plus its count of ranges. A worker that
  // has no range in a call learns that from the word it read, and so never looks at the
  // ranges, which the next call may already be writing.
  std::atomic<uint32_t> call{0};
  std::atomic<int> pending{0};          // workers' ranges of the current call not yet done
  std::atomic<bool> stopping{false};    // the process is exiting: workers return
  Range ranges[kMaxRangeThreads];
  pthread_t threads[kMaxRangeThreads];  // workers 1 .. started, index 0 unused
  uint32_t seen_at_start[kMaxRangeThreads];  // the call before the one that started worker i
  int started = 0;                      // workers running
  bool hooks_set = false;               // the exit and fork handlers are registered
};

RangePool pool;

constexpr uint32_t kCallStep = 16;  // more than kMaxRangeThreads
static_assert(kMaxRangeThreads < static_cast<int>(kCallStep));

// How long a worker watches for the next call before it sleeps.
constexpr auto kWatchTime = std::chrono::microseconds(500);

// Waits until value differs from old: watching for kWatchTime, then sleeping.
template <typename T>
T wait_for_change(const std::atomic<T>& value, T old) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (int round = 0;; ++round) {
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    if (round % 64 == 63 && std::chrono::steady_clock::now() > until) break;
    __builtin_ia32_pause();
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

void* pool_worker(void* index_pointer) {
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(index_pointer));
  uint32_t seen = pool.seen_at_start[index];  // so that the call that started it is new to it
  for (;;) {
    seen = wait_for_change(pool.call, seen);
    if (pool.stopping.load(std::memory_order_acquire)) break;
    if (index >= static_cast<int>(seen % kCallStep)) continue;  // a call with fewer ranges than workers
    run_range(&pool.ranges[index]);
    if (pool.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) pool.pending.notify_one();
  }
  return nullptr;
}

// At exit the workers are told to stop and joined, so that none outlives the program's
// own teardown.
void stop_pool() {
  if (pool.busy.exchange(true, std::memory_order_acquire)) return;  // exit from inside a call
  pool.stopping.store(true, std::memory_order_release);
  pool.call.store((pool.call.load(std::memory_order_relaxed) / kCallStep + 1) * kCallStep,
                  std::memory_order_release);  // a call of no ranges
  pool.call.notify_all();
  for (int i = 1; i <= pool.started; ++i) pthread_join(pool.threads[i], nullptr);
  pool.started = 0;
}

// A child of fork has none of its parent's workers: it starts with an empty pool of its own.
void reset_pool_in_child() {
  pool.started = 0;
  pool.busy.store(false);
  pool.pending.store(0);
}

// Starts workers until there are wanted (or one cannot be started). Called by the call that
// holds the pool.
void start_workers(int wanted) {
  if (pool.started >= wanted) return;
  if (!pool.hooks_set) {
    if (std::atexit(stop_pool) != 0) return;  // without the exit handler no worker is started
    pthread_atfork(nullptr, nullptr, reset_pool_in_child);
    pool.hooks_set = true;
  }
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kRangeThreadStack);
  while (pool.started < wanted) {
    const int index = pool.started + 1;
    pool.seen_at_start[index] = pool.call.load(std::memory_order_relaxed);
    if (pthread_create(&pool.threads[index], have_attributes ? &attributes : nullptr, pool_worker,
                       reinterpret_cast<void*>(static_cast<intptr_t>(index))) != 0) {
      break;
    }
    pool.started = index;
  }
  if (have_attributes) pthread_attr_destroy(&attributes);
}

// The ranges on threads started for this call alone, joined before it returns.
void run_on_own_threads(Range* ranges, int parts) {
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

}  // namespace

void run_in_ranges(int count, void (*work)(void* context, int begin, int end), void* context) {
  if (count <= 0) return;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const int parts = static_cast<int>(std::clamp<long>(std::min<long>(processors, count), 1, kMaxRangeThreads));
  Range ranges[kMaxRangeThreads];
  for (int i = 0; i < parts; ++i)
    ranges[i] = Range{work, context, static_cast<int>(int64_t{count} * i / parts),
                      static_cast<int>(int64_t{count} * (i + 1) / parts)};
  if (parts == 1) {
    run_range(&ranges[0]);
    return;
  }

  if (pool.busy.exchange(true, std::memory_order_acquire)) {
    run_on_own_threads(ranges, parts);
    return;
  }
  start_workers(parts - 1);
  // The ranges past the workers there are run here, after the caller's own.
  const int on_workers = std::min(parts - 1, pool.started);
  std::copy_n(ranges, parts, pool.ranges);
  pool.pending.store(on_workers, std::memory_order_relaxed);
  if (on_workers > 0) {
    const uint32_t number = pool.call.load(std::memory_order_relaxed) / kCallStep + 1;
    pool.call.store(number * kCallStep + static_cast<uint32_t>(1 + on_workers), std::memory_order_release);
    pool.call.notify_all();
  }

  run_range(&ranges[0]);
  for (int i = 1 + on_workers; i < parts; ++i) run_range(&ranges[i]);

  for (int left = pool.pending.load(std::memory_order_acquire); left > 0;)
    left = wait_for_change(pool.pending, left);
  pool.busy.store(false, std::memory_order_release);
}

}  // namespace garagegen
