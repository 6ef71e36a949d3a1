// Work that splits into independent ranges, run on a few threads at once.
#pragma once

namespace garagegen {

// The most threads run_in_ranges uses, the caller's included.
inline constexpr int kMaxRangeThreads = 8;

// Splits 0 .. count - 1 into up to kMaxRangeThreads consecutive ranges (one per processor)
// and calls work(context, begin, end) once for each, every range but the first on a thread of
// its own; returns when all are done. Once start_range_threads has been called, the threads
// it started take the ranges; before that, each call starts threads of its own and joins
// them. A range whose thread cannot be started runs on the caller's thread, so the work is
// done either way. work must not throw and the ranges must not write to the same memory;
// work may itself call run_in_ranges.
void run_in_ranges(int count, void (*work)(void* context, int begin, int end), void* context);

// Starts the threads that run_in_ranges then keeps for every call (they end when the
// program exits), without waiting for them to run, so that they get ready while the caller
// goes on: starting them takes about a millisecond here, a call to them about 10
// microseconds. Calls after the first do nothing.
void start_range_threads();

}  // namespace garagegen
