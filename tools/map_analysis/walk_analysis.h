// Where a player can walk: the places a player stands on and the moves between them,
// worked out on whole columns at a time.
//
// A place (x, y, z) is a solid voxel z with air at z + 1, z + 2 and z + 3 (the player is
// less than a voxel wide and three voxels tall); cells above z = 63 count as air. From a
// place the player moves into one of the four neighbouring columns (x +- 1, y), (x, y +- 1);
// columns outside x, y 0-511 give no move:
//   step          onto the place at z + 1 there;
//   jump          onto the place at z + 2 there, when (x, y, z + 4) is air too;
//   walk or fall  when z + 1, z + 2 and z + 3 there are air: over, then down to the highest
//                 solid voxel z' at or below z there; no move when that column holds none,
//                 or when the drop z - z' is kWalkMaxDrop + 1 or more (a landing that kills).
// Walking uses steps and walk-or-fall moves, jumping all three. Moves are one-way.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {

// A set of places: one word per column, index x * 512 + y (the column-mask index), bit z
// set = the place standing on the solid voxel z (drawing order, z = 0 at the ground).
// Words empty = no result (the inputs were not whole maps).
struct PlaceSet {
  std::vector<uint64_t> words;
};

// One place by the solid voxel stood on: drawing order, z = 0 at the ground.
struct MetaPlace {
  int x, y, z;
};

// The headroom and reach that the moves allow, as the walk report states them.
inline constexpr int kWalkHeadroom = 3;      // air cells a place needs above its voxel
inline constexpr int kWalkStepUp = 1;        // a step climbs this much
inline constexpr int kWalkJumpUp = 2;        // a jump climbs this much
inline constexpr int kWalkJumpHeadroom = 4;  // the cell this far above the jumper must be air
inline constexpr int kWalkMaxDrop = 19;      // the longest fall (z - z') that a player survives

// The places of one column whose solid flags are column.
uint64_t column_places(uint64_t column);

// The places of the neighbouring column whose solid flags are to that one walking move
// (a step or a walk or fall) leads to from the places from of the column whose solid
// flags are at.
uint64_t walking_moves_into(uint64_t from, uint64_t at, uint64_t to);

// The places of the neighbouring column whose solid flags are from from which one walking
// move leads into the places into of the column whose solid flags are at: the same moves
// taken backwards. It is walking_move_starts(into, at) & column_places(from), the first
// part the same for all four neighbours.
uint64_t walking_moves_out_of(uint64_t into, uint64_t at, uint64_t from);
uint64_t walking_move_starts(uint64_t into, uint64_t at);

// Every place of the map. solid: the per-column solid masks, kColumnCount words (bit z =
// voxel z solid). Returns empty words when solid does not hold kColumnCount words.
PlaceSet find_places(std::span<const uint64_t> solid);

// Every place that a chain of moves leads to from a place of from, from included (bits of
// from that are no place are dropped). jumping: false for walking moves only. Returns
// empty words when solid or from does not hold kColumnCount words.
PlaceSet reach_from(std::span<const uint64_t> solid, const PlaceSet& from, bool jumping);

// Every place from which a chain of moves leads into to, to included (bits of to that are
// no place are dropped): the reach taken backwards. Returns empty words as reach_from does.
PlaceSet reaching_to(std::span<const uint64_t> solid, const PlaceSet& to, bool jumping);

// One reach of find_reaches: result receives reach_from(from, jumping), or with backward
// reaching_to(from, jumping); then_jumping, when given, receives reach_from(result, true)
// after it. from must not be another task's result.
struct ReachTask {
  const PlaceSet* from;
  bool backward = false;
  bool jumping = false;
  PlaceSet* result;
  PlaceSet* then_jumping = nullptr;
};

// Other work that a caller has done at the same time as the reaches, on a thread of its
// own (or one that a reach runs on when there are few processors): work(context) must not
// throw.
struct SideWork {
  void (*work)(void* context);
  void* context;
};

// Runs independent reaches at the same time, one range of them per processor (up to
// kMaxRangeThreads); the results are the same whatever the number of threads. The result
// words are allocated on the caller's thread and first written on the task's; a task that
// runs short of memory on its thread runs again on the caller's. side, when given, runs at the same time, as one more task.
// Returns false (results untouched, side not run) when solid or a from does not hold
// kColumnCount words.
bool find_reaches(std::span<const uint64_t> solid, std::span<ReachTask> tasks, const SideWork* side = nullptr);

// The places of places that stand in the columns of area (bounds included, clipped to the
// world). Returns empty words when places holds no result.
PlaceSet places_in_area(const PlaceSet& places, const StartArea& area);

// The places in both a and b. Returns empty words when the two differ in size.
PlaceSet places_in_both(const PlaceSet& a, const PlaceSet& b);

// How many places a set holds.
int64_t count_places(const PlaceSet& places);

// How many places of the set stand on each height z.
std::array<int64_t, kWorldZ> count_places_by_height(const PlaceSet& places);

// The storeys of a map, given the places that every team reaches walking: the heights z,
// rising, that hold at least one of them and at least 1% of all of them (100 x those at z
// >= all of them). None when the set is empty.
std::vector<int> find_storeys(const PlaceSet& reached_by_both);

// The storeys of find_storeys, given how many of the places stand on each height.
std::vector<int> storeys_of_counts(const std::array<int64_t, kWorldZ>& counts);

}  // namespace garagegen
