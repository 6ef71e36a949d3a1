#include "tools/map_analysis/walk_analysis.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

#include "support/parallel_ranges.h"
#include "tools/map_analysis/column_masks.h"

namespace garagegen {

namespace {

// Bit z set when cells z + 1 .. z + 3 of the column are air (cells above z = 63 are air:
// the shifts bring in zeros from the top).
uint64_t open_above(uint64_t column) { return ~(column >> 1) & ~(column >> 2) & ~(column >> 3); }

// Spreads the bits of from downward through the cells set in through, stopping at the
// first cell not set (a fill by doubling: six shifts cover the 64 cells).
uint64_t spread_down(uint64_t from, uint64_t through) {
  from |= through & (from >> 1);
  through &= through >> 1;
  from |= through & (from >> 2);
  through &= through >> 2;
  from |= through & (from >> 4);
  through &= through >> 4;
  from |= through & (from >> 8);
  through &= through >> 8;
  from |= through & (from >> 16);
  through &= through >> 16;
  from |= through & (from >> 32);
  return from;
}

// The same upward.
uint64_t spread_up(uint64_t from, uint64_t through) {
  from |= through & (from << 1);
  through &= through << 1;
  from |= through & (from << 2);
  through &= through << 2;
  from |= through & (from << 4);
  through &= through << 4;
  from |= through & (from << 8);
  through &= through << 8;
  from |= through & (from << 16);
  through &= through << 16;
  from |= through & (from << 32);
  return from;
}

// The shifts that copy each bit into the distance cells beside it by doubling, 1, 2, 4, ...,
// the last one making up the rest (for 19: 1, 2, 4, 8, 4); 0 past the last.
struct SmearShifts {
  int shift[7];
};

constexpr SmearShifts smear_shifts(int distance) {
  SmearShifts shifts{};
  int n = 0;
  for (int covered = 0; covered < distance && n < 7;) {
    const int shift = std::min(covered + 1, distance - covered);
    shifts.shift[n++] = shift;
    covered += shift;
  }
  return shifts;
}

// bits with each set bit copied into the kDistance cells below it (cells below z = 0 drop
// out): the same doubling as spread_down, on no mask. The shifts are known when the code is
// compiled, so the loop unrolls into a few shifts (a loop working them out as it goes was
// not unrolled, and cost a few per cent of a search).
template <int kDistance>
constexpr uint64_t smear_down(uint64_t bits) {
  constexpr SmearShifts shifts = smear_shifts(kDistance);
  for (int shift : shifts.shift) {
    if (shift != 0) bits |= bits >> shift;
  }
  return bits;
}

// The same upward (cells above z = 63 drop out).
template <int kDistance>
constexpr uint64_t smear_up(uint64_t bits) {
  constexpr SmearShifts shifts = smear_shifts(kDistance);
  for (int shift : shifts.shift) {
    if (shift != 0) bits |= bits << shift;
  }
  return bits;
}

static_assert(smear_down<kWalkMaxDrop - 1>(uint64_t{1} << 40) == (((uint64_t{1} << 19) - 1) << 22));
static_assert(smear_up<kWalkMaxDrop>(1) == (uint64_t{1} << 20) - 1);
static_assert(smear_up<63>(1) == ~uint64_t{0});
static_assert(smear_down<1>(uint64_t{1} << 5) == 0b110000);

// The forward moves out of the places from of one column, with what the column itself
// decides worked out once for its four neighbours: from (kept for the level walks and the
// falls) and the places that a jump may start from (four above them air), shifted up.
struct ForwardMoves {
  uint64_t from;
  uint64_t climbs;  // step and jump landings, before the neighbour's places are applied
};

ForwardMoves forward_moves(uint64_t from, uint64_t at, bool jumping) {
  uint64_t climbs = from << kWalkStepUp;
  if (jumping) climbs |= (from & ~(at >> kWalkJumpHeadroom)) << kWalkJumpUp;
  return ForwardMoves{from, climbs};
}

// The places of the neighbouring column to (solid flags) that one move leads to.
uint64_t moves_into(const ForwardMoves& moves, uint64_t to) {
  uint64_t targets = column_places(to);
  uint64_t over = moves.from & open_above(to);
  uint64_t reached = (moves.climbs & targets) | (over & to);  // steps, jumps, level walks
  // Falls start in air and end on the voxel below the lowest air cell they pass. A fall
  // from z that lands on z' passes the air cells z .. z' + 1; within the drop limit those
  // are at most kWalkMaxDrop - 1 below z. The cells of one run of air lie below the
  // nearest start above them, so keeping the cells near some start keeps the short falls.
  uint64_t air = over & ~to;
  if (air != 0) reached |= ((spread_down(air, ~to) & smear_down<kWalkMaxDrop - 1>(air)) >> 1) & to;
  return reached;
}

// The backward moves into the places into of one column (solid flags at), as moves_into
// taken backwards, with what depends on that column alone worked out once: the places
// a step or a jump starts from lie one or two below, and a fall onto a place starts at its
// height or anywhere in the air above it up to the drop limit, with headroom there for the
// player to come over.
struct BackwardMoves {
  uint64_t steps;  // into >> step up
  uint64_t jumps;  // into >> jump up; 0 when not jumping
  uint64_t falls;  // heights that a level walk or a fall into into starts from
};

BackwardMoves backward_moves(uint64_t into, uint64_t at, bool jumping) {
  return BackwardMoves{into >> kWalkStepUp, jumping ? into >> kWalkJumpUp : 0,
                       spread_up(into, ~at) & smear_up<kWalkMaxDrop>(into) & open_above(at)};
}

// The places of the neighbouring column from (solid flags) from which one move leads in.
uint64_t moves_out_of(const BackwardMoves& moves, uint64_t from) {
  uint64_t leaving = moves.steps | moves.falls;
  if (moves.jumps != 0) leaving |= moves.jumps & ~(from >> kWalkJumpHeadroom);
  return leaving & column_places(from);
}

// Spreads set along one-way links between neighbouring columns until nothing changes:
// prepare(bits, solid flags) works out once what the bits of a column pass on, and
// link(prepared, solid flags of n) the bits of the neighbouring column n that they lead
// to. Only the bits a column gained since it was last visited are passed on, which gives
// the same result in any order because every link is a union over single bits. The
// columns waiting for a visit form a stack: the last column gained is visited first, so
// the spread follows a corridor while its columns are still in the cache (twice as fast
// on a maze as taking them first come, first served, for the same number of visits).
template <typename Prepare, typename Link>
bool spread_into(std::span<const uint64_t> solid, const PlaceSet& seeds, Prepare prepare, Link link, uint64_t* reached,
                 bool may_throw) {
  // On the caller's thread a want of memory throws as every allocation there does; on a
  // thread of its own, where nothing may throw, it gives false.
  const std::unique_ptr<uint64_t[]> fresh(may_throw ? new uint64_t[kColumnCount]
                                                    : new (std::nothrow) uint64_t[kColumnCount]);
  const std::unique_ptr<int[]> stack(may_throw ? new int[kColumnCount] : new (std::nothrow) int[kColumnCount]);
  if (!fresh || !stack) return false;  // a column is on the stack at most once
  size_t count = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    uint64_t bits = seeds.words[c] & column_places(solid[c]);
    reached[c] = bits;
    fresh[c] = bits;
    if (bits != 0) stack[count++] = c;
  }
  const auto pass_on = [&](const auto& prepared, int next) {
    uint64_t gained = link(prepared, solid[next]) & ~reached[next];
    if (gained == 0) return;
    reached[next] |= gained;
    if (fresh[next] == 0) stack[count++] = next;
    fresh[next] |= gained;
  };
  while (count > 0) {
    int c = stack[--count];
    const auto prepared = prepare(fresh[c], solid[c]);
    fresh[c] = 0;
    int x = c / kWorldY, y = c % kWorldY;
    if (x > 0) pass_on(prepared, c - kWorldY);
    if (x + 1 < kWorldX) pass_on(prepared, c + kWorldY);
    if (y > 0) pass_on(prepared, c - 1);
    if (y + 1 < kWorldY) pass_on(prepared, c + 1);
  }
  return true;
}

// The reach (backward: the reach taken backwards) of seeds into reached (kColumnCount
// words, all written). REQUIRES: solid and seeds hold kColumnCount words.
bool reach_into(std::span<const uint64_t> solid, const PlaceSet& seeds, bool backward, bool jumping, uint64_t* reached,
                bool may_throw) {
  if (backward)
    return spread_into(
        solid, seeds, [jumping](uint64_t bits, uint64_t at) { return backward_moves(bits, at, jumping); },
        [](const BackwardMoves& moves, uint64_t from) { return moves_out_of(moves, from); }, reached, may_throw);
  return spread_into(
      solid, seeds, [jumping](uint64_t bits, uint64_t at) { return forward_moves(bits, at, jumping); },
      [](const ForwardMoves& moves, uint64_t to) { return moves_into(moves, to); }, reached, may_throw);
}

PlaceSet reach_on_this_thread(std::span<const uint64_t> solid, const PlaceSet& seeds, bool backward, bool jumping) {
  PlaceSet result;
  if (solid.size() != kColumnCount || seeds.words.size() != kColumnCount) return result;
  result.words.resize(kColumnCount);
  reach_into(solid, seeds, backward, jumping, result.words.data(), true);
  return result;
}

struct ReachRun {
  std::span<const uint64_t> solid;
  std::span<ReachTask> tasks;
  bool* short_of_memory;  // per task
  const SideWork* side;   // task number tasks.size() when given
};

// The tasks begin .. end - 1 of the run, into words reserved on the caller's thread.
// Nothing here throws.
void run_reaches(void* context, int begin, int end) {
  const ReachRun& run = *static_cast<const ReachRun*>(context);
  for (int i = begin; i < end; ++i) {
    if (static_cast<size_t>(i) == run.tasks.size()) {
      run.side->work(run.side->context);
      continue;
    }
    const ReachTask& task = run.tasks[static_cast<size_t>(i)];
    // The words were reserved on the caller's thread: sizing them here allocates nothing
    // (so cannot throw), and their pages are first touched on this thread, beside the
    // others, rather than one set after another before the threads start.
    task.result->words.resize(kColumnCount);
    bool done = reach_into(run.solid, *task.from, task.backward, task.jumping, task.result->words.data(), false);
    if (done && task.then_jumping) {
      task.then_jumping->words.resize(kColumnCount);
      done = reach_into(run.solid, *task.result, false, true, task.then_jumping->words.data(), false);
    }
    run.short_of_memory[i] = !done;
  }
}

}  // namespace

uint64_t column_places(uint64_t column) { return column & open_above(column); }

uint64_t walking_moves_into(uint64_t from, uint64_t at, uint64_t to) {
  return moves_into(forward_moves(from, at, false), to);
}

uint64_t walking_moves_out_of(uint64_t into, uint64_t at, uint64_t from) {
  return moves_out_of(backward_moves(into, at, false), from);
}

uint64_t walking_move_starts(uint64_t into, uint64_t at) {
  const BackwardMoves moves = backward_moves(into, at, false);
  return moves.steps | moves.falls;
}

PlaceSet find_places(std::span<const uint64_t> solid) {
  PlaceSet places;
  if (solid.size() != kColumnCount) return places;
  places.words.resize(kColumnCount);
  for (int c = 0; c < kColumnCount; ++c) places.words[c] = column_places(solid[c]);
  return places;
}

PlaceSet reach_from(std::span<const uint64_t> solid, const PlaceSet& from, bool jumping) {
  return reach_on_this_thread(solid, from, false, jumping);
}

PlaceSet reaching_to(std::span<const uint64_t> solid, const PlaceSet& to, bool jumping) {
  return reach_on_this_thread(solid, to, true, jumping);
}

bool find_reaches(std::span<const uint64_t> solid, std::span<ReachTask> tasks, const SideWork* side) {
  if (solid.size() != kColumnCount) return false;
  for (const ReachTask& task : tasks)
    if (task.from->words.size() != kColumnCount) return false;
  for (ReachTask& task : tasks) {
    task.result->words.clear();
    task.result->words.reserve(kColumnCount);
    if (task.then_jumping) {
      task.then_jumping->words.clear();
      task.then_jumping->words.reserve(kColumnCount);
    }
  }
  std::unique_ptr<bool[]> short_of_memory(new bool[tasks.size()]());
  ReachRun run{solid, tasks, short_of_memory.get(), side};
  run_in_ranges(static_cast<int>(tasks.size()) + (side ? 1 : 0), run_reaches, &run);
  // A task that ran short of memory on its thread runs again here, as it would alone.
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (!short_of_memory[i]) continue;
    const ReachTask& task = tasks[i];
    *task.result = task.backward ? reaching_to(solid, *task.from, task.jumping) : reach_from(solid, *task.from, task.jumping);
    if (task.then_jumping) *task.then_jumping = reach_from(solid, *task.result, true);
  }
  return true;
}

PlaceSet places_in_area(const PlaceSet& places, const StartArea& area) {
  PlaceSet inside;
  if (places.words.size() != kColumnCount) return inside;
  inside.words.resize(kColumnCount);
  int x0 = std::max(area.x0, 0), x1 = std::min(area.x1, kWorldX - 1);
  int y0 = std::max(area.y0, 0), y1 = std::min(area.y1, kWorldY - 1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) inside.words[column_mask_index(x, y)] = places.words[column_mask_index(x, y)];
  return inside;
}

PlaceSet places_in_both(const PlaceSet& a, const PlaceSet& b) {
  PlaceSet both;
  if (a.words.size() != b.words.size()) return both;
  both.words.resize(a.words.size());
  for (size_t c = 0; c < a.words.size(); ++c) both.words[c] = a.words[c] & b.words[c];
  return both;
}

int64_t count_places(const PlaceSet& places) {
  int64_t count = 0;
  for (uint64_t word : places.words) count += std::popcount(word);
  return count;
}

std::array<int64_t, kWorldZ> count_places_by_height(const PlaceSet& places) {
  std::array<int64_t, kWorldZ> counts{};
  for (uint64_t word : places.words) {
    while (word != 0) {
      ++counts[std::countr_zero(word)];
      word &= word - 1;
    }
  }
  return counts;
}

std::vector<int> find_storeys(const PlaceSet& reached_by_both) {
  return storeys_of_counts(count_places_by_height(reached_by_both));
}

std::vector<int> storeys_of_counts(const std::array<int64_t, kWorldZ>& counts) {
  int64_t all = 0;
  for (int64_t n : counts) all += n;
  std::vector<int> storeys;
  for (int z = 0; z < kWorldZ; ++z)
    if (counts[z] > 0 && 100 * counts[z] >= all) storeys.push_back(z);
  return storeys;
}

}  // namespace garagegen
