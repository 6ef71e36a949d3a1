#include "support/huge_page_speed.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace garagegen {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr int kProbeTouches = 8;

// A page the host still holds takes about 0.05 ms, one it must find memory for about 20 ms.
constexpr int64_t kSlowPageNanoseconds = 1'000'000;

// What the caller and the touching thread share; the last of the two to let go frees it.
struct Probe {
  int pages;
  std::atomic<int> done{0};  // pages touched so far; pages when there was nothing to touch
  std::atomic<bool> stop{false};
  std::atomic<int> holders{2};
};

void let_go(Probe* probe) {
  if (probe->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete probe;
}

int64_t now_nanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void* touch_pages(void* context) {
  Probe* probe = static_cast<Probe*>(context);
  const size_t bytes = static_cast<size_t>(probe->pages + 1) * kHugePage;
  void* raw = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) {
    probe->done.store(probe->pages, std::memory_order_release);
  } else {
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    volatile uint8_t* pages = reinterpret_cast<uint8_t*>((start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1));
    madvise(const_cast<uint8_t*>(pages), static_cast<size_t>(probe->pages) * kHugePage, MADV_HUGEPAGE);
    // Each page goes back as soon as it is touched, so that the probe never holds more than
    // one (a slow answer leaves it finishing its page while the program takes its memory),
    // and a page given back is mostly the one handed out next. So the probe asks whether the
    // huge pages the system has at hand come quickly, eight times. Measured in turn, 30 runs
    // each: 19 fast runs (about 0.3 x the floor) with this probe, 14 when it held eight pages
    // to the end, 13 with huge pages always and no probe.
    for (int page = 0; page < probe->pages && !probe->stop.load(std::memory_order_acquire); ++page) {
      volatile uint8_t* first = pages + static_cast<size_t>(page) * kHugePage;
      *first = 1;
      madvise(const_cast<uint8_t*>(first), kHugePage, MADV_DONTNEED);
      probe->done.store(page + 1, std::memory_order_release);
    }
    munmap(raw, bytes);
  }
  let_go(probe);
  return nullptr;
}

bool measure_huge_pages() {
  Probe* probe = new (std::nothrow) Probe;
  if (probe == nullptr) return true;
  probe->pages = kProbeTouches;
  pthread_attr_t attributes;
  pthread_t thread;
  bool started = false;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, size_t{64} << 10);
    started = pthread_create(&thread, &attributes, touch_pages, probe) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (!started) {
    delete probe;
    return true;
  }
  // The caller has nothing else to do meanwhile: it watches the count, giving up the
  // processor between looks. A slow answer leaves the thread to finish the page it is on,
  // return the pages and end.
  int seen = 0;
  int64_t since = now_nanoseconds();
  bool quick = true;
  for (;;) {
    const int done = probe->done.load(std::memory_order_acquire);
    if (done == probe->pages) break;
    const int64_t now = now_nanoseconds();
    if (done != seen) {
      seen = done;
      since = now;
    } else if (now - since > kSlowPageNanoseconds) {
      probe->stop.store(true, std::memory_order_release);
      quick = false;
      break;
    }
    sched_yield();
  }
  let_go(probe);
  return quick;
}

}  // namespace

bool huge_pages_come_quickly() {
  static const bool quick = measure_huge_pages();
  return quick;
}

}  // namespace garagegen
