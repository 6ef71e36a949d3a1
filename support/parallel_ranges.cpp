#include "support/parallel_ranges.h"

#include <pthread.h>
#include <sched.h>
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

// A generator run makes a dozen calls or more (the floor shade, the floors, each ceiling, the
// vehicles, the map's encoding), and on a virtual machine a new thread takes from a fifth of
// a millisecond to a few milliseconds to run: a program that calls start_range_threads has
// its threads started once, and they then wait for each call's ranges. Worker i takes range
// i of each call (range 0 is the caller's). The pool serves one call at a time; a call that
// finds it busy (a range that itself calls run_in_ranges, or a second thread calling at
// once) starts threads of its own, as does every call of a program that never asked for
// the pool. (Kept threads keep what the allocator set aside for each of them, which a
// program under a tight limit on its address space may need for threads of its own.)
//
// Waking a sleeping thread costs as much as starting one here (the host has to wake the
// processor it sleeps on), and a run's calls follow each other within a few milliseconds:
// a worker that has done its range watches for the next call for a while before it sleeps.
struct RangePool {
  std::atomic<bool> busy{false};      // a call (or the exit handler) holds the workers
  std::atomic<bool> claimed{false};   // the workers have been started, or are being started
  // The current call: its number times kCallStep plus its count of ranges. A worker that
  // has no range in a call learns that from the word it read, and so never looks at the
  // ranges, which the next call may already be writing.
  std::atomic<uint32_t> call{0};
  std::atomic<int> pending{0};        // workers' ranges of the current call not yet done
  std::atomic<bool> stopping{false};  // the process is exiting: workers return
  std::atomic<int> created{-1};       // workers 1 .. created exist; -1 while they are being started
  std::atomic<int> ready{0};          // workers that wait for calls
  int wanted = 0;                     // workers to start: one fewer than the ranges a call has
  Range ranges[kMaxRangeThreads];
  pthread_t threads[kMaxRangeThreads];  // index 0 unused
};

RangePool pool;

constexpr uint32_t kCallStep = 16;  // more than kMaxRangeThreads
static_assert(kMaxRangeThreads < static_cast<int>(kCallStep));

// How long a worker watches for the next call before it sleeps.
constexpr auto kWatchTime = std::chrono::microseconds(500);

// Waits until value differs from old: watching for kWatchTime, then sleeping. While it
// watches it yields the processor, so that a thread it waits for on the same processor
// (there are more threads than processors when the machine is busy) gets to run.
template <typename T>
T wait_for_change(const std::atomic<T>& value, T old) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (int round = 0;; ++round) {
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    if (round < 64) {
      __builtin_ia32_pause();
    } else {
      sched_yield();
      if (std::chrono::steady_clock::now() > until) break;
    }
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

void* pool_worker(void* index_pointer);

// Starts worker index; false when the system will not start another thread.
bool start_worker(int index) {
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kRangeThreadStack);
  const bool started = pthread_create(&pool.threads[index], have_attributes ? &attributes : nullptr, pool_worker,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(index))) == 0;
  if (have_attributes) pthread_attr_destroy(&attributes);
  return started;
}

// Starts workers first .. pool.wanted, one after another, stopping at the first that
// cannot be started; then says how many there are.
void start_workers(int first) {
  int index = first;
  while (index <= pool.wanted && start_worker(index)) ++index;
  pool.created.store(index - 1, std::memory_order_release);
}

void* pool_worker(void* index_pointer) {
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(index_pointer));
  // No call is made before every worker is ready, so this call is one the worker has no
  // part in.
  uint32_t seen = pool.call.load(std::memory_order_acquire);
  // The first worker starts the others, so that the program goes on meanwhile.
  if (index == 1) start_workers(2);
  pool.ready.fetch_add(1, std::memory_order_release);
  // The first call may be a while off: until then the worker sleeps rather than watches. (A
  // watching thread also makes the caller's every return of memory to the system dearer:
  // the system then has to tell the processor it watches on as well.)
  pool.call.wait(seen, std::memory_order_acquire);
  for (;;) {
    seen = wait_for_change(pool.call, seen);
    if (pool.stopping.load(std::memory_order_acquire)) break;
    if (index >= static_cast<int>(seen % kCallStep)) continue;  // a call with fewer ranges than workers
    run_range(&pool.ranges[index]);
    if (pool.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) pool.pending.notify_one();
  }
  return nullptr;
}

// Waits until every worker started is ready for calls; returns how many there are.
int await_workers() {
  for (;;) {
    const int created = pool.created.load(std::memory_order_acquire);
    if (created >= 0 && pool.ready.load(std::memory_order_acquire) == created) return created;
    sched_yield();
  }
}

// At exit the workers are told to stop and joined, so that none outlives the program's
// own teardown.
void stop_pool() {
  // Nothing to stop in a child of fork that started no workers of its own.
  if (!pool.claimed.load(std::memory_order_acquire)) return;
  if (pool.busy.exchange(true, std::memory_order_acquire)) return;  // exit from inside a call
  const int created = await_workers();
  pool.stopping.store(true, std::memory_order_release);
  pool.call.store((pool.call.load(std::memory_order_relaxed) / kCallStep + 1) * kCallStep,
                  std::memory_order_release);  // a call of no ranges
  pool.call.notify_all();
  for (int i = 1; i <= created; ++i) pthread_join(pool.threads[i], nullptr);
  pool.created.store(0);
}

// A child of fork has none of its parent's workers: it starts with an empty pool of its
// own (the exit and fork handlers stay registered).
void reset_pool_in_child() {
  pool.created.store(-1);
  pool.ready.store(0);
  pool.busy.store(false);
  pool.pending.store(0);
  pool.claimed.store(false);
}

// Claims the start of the workers for the caller: false when it was claimed before, or
// when the exit handler cannot be registered (then no worker is started, and each call
// starts threads of its own).
bool claim_start() {
  if (pool.claimed.exchange(true)) return false;
  static bool hooks_set = false;
  if (!hooks_set) {
    if (std::atexit(stop_pool) != 0) {
      pool.claimed.store(false);  // the calls go on starting threads of their own
      return false;
    }
    pthread_atfork(nullptr, nullptr, reset_pool_in_child);
    hooks_set = true;
  }
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  pool.wanted = static_cast<int>(std::clamp<long>(processors, 1, kMaxRangeThreads)) - 1;
  return true;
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

  if (!pool.claimed.load(std::memory_order_acquire) || pool.busy.exchange(true, std::memory_order_acquire)) {
    run_on_own_threads(ranges, parts);
    return;
  }
  // Every call waits until the workers started are ready.
  const int on_workers = std::min(parts - 1, await_workers());
  std::copy_n(ranges, parts, pool.ranges);
  pool.pending.store(on_workers, std::memory_order_relaxed);
  if (on_workers > 0) {
    const uint32_t number = pool.call.load(std::memory_order_relaxed) / kCallStep + 1;
    pool.call.store(number * kCallStep + static_cast<uint32_t>(1 + on_workers), std::memory_order_release);
    pool.call.notify_all();
  }

  // The ranges past the workers there are (when some could not be started) are run here.
  run_range(&ranges[0]);
  for (int i = 1 + on_workers; i < parts; ++i) run_range(&ranges[i]);

  for (int left = pool.pending.load(std::memory_order_acquire); left > 0;)
    left = wait_for_change(pool.pending, left);
  pool.busy.store(false, std::memory_order_release);
}

void start_range_threads() {
  if (!claim_start()) return;
  // Only the first worker is started here; it starts the others.
  if (pool.wanted < 1 || !start_worker(1)) pool.created.store(0, std::memory_order_release);
}

}  // namespace garagegen
