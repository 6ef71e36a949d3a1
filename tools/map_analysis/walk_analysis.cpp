#include "tools/map_analysis/walk_analysis.h"

#include <algorithm>
#include <bit>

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

// The places of the neighbouring column to (solid flags) that one move leads to from the
// places from of column at (solid flags).
uint64_t moves_into(uint64_t from, uint64_t at, uint64_t to, bool jumping) {
  uint64_t targets = column_places(to);
  uint64_t reached = (from << kWalkStepUp) & targets;
  if (jumping) reached |= ((from & ~(at >> kWalkJumpHeadroom)) << kWalkJumpUp) & targets;
  uint64_t over = from & open_above(to);
  reached |= over & to;  // a level walk: the voxel there is solid at the same height
  // Falls start in air and end on the voxel below the lowest air cell they pass.
  uint64_t fallen = spread_down(over & ~to, ~to);
  reached |= (fallen >> 1) & to;
  return reached;
}

// The places of the neighbouring column from (solid flags) from which one move leads into
// the places into of column at (solid flags): moves_into taken backwards.
uint64_t moves_out_of(uint64_t into, uint64_t at, uint64_t from, bool jumping) {
  uint64_t sources = column_places(from);
  uint64_t leaving = (into >> kWalkStepUp) & sources;
  if (jumping) leaving |= (into >> kWalkJumpUp) & sources & ~(from >> kWalkJumpHeadroom);
  // A fall onto a place starts at its height or anywhere in the air above it, with
  // headroom there for the player to come over.
  leaving |= spread_up(into, ~at) & open_above(at) & sources;
  return leaving;
}

// Spreads set along one-way links between neighbouring columns until nothing changes:
// link(bits, c, n) gives the bits of column n that the bits of column c lead to. Only the
// bits a column gained since it was last visited are passed on, which gives the same
// result because every link is a union over single bits.
template <typename Link>
PlaceSet spread(std::span<const uint64_t> solid, const PlaceSet& seeds, Link link) {
  PlaceSet result;
  if (solid.size() != kColumnCount || seeds.words.size() != kColumnCount) return result;
  result.words.resize(kColumnCount);
  std::vector<uint64_t> fresh(kColumnCount);
  std::vector<int> queue(kColumnCount);  // a ring: a column is in it at most once
  size_t head = 0, count = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    uint64_t bits = seeds.words[c] & column_places(solid[c]);
    result.words[c] = bits;
    fresh[c] = bits;
    if (bits != 0) queue[count++] = c;
  }
  while (count > 0) {
    int c = queue[head];
    head = (head + 1) % kColumnCount;
    --count;
    uint64_t bits = fresh[c];
    fresh[c] = 0;
    int x = c / kWorldY, y = c % kWorldY;
    int neighbours[4];
    int n = 0;
    if (x > 0) neighbours[n++] = c - kWorldY;
    if (x + 1 < kWorldX) neighbours[n++] = c + kWorldY;
    if (y > 0) neighbours[n++] = c - 1;
    if (y + 1 < kWorldY) neighbours[n++] = c + 1;
    for (int i = 0; i < n; ++i) {
      int next = neighbours[i];
      uint64_t gained = link(bits, c, next) & ~result.words[next];
      if (gained == 0) continue;
      result.words[next] |= gained;
      if (fresh[next] == 0) queue[(head + count++) % kColumnCount] = next;
      fresh[next] |= gained;
    }
  }
  return result;
}

}  // namespace

uint64_t column_places(uint64_t column) { return column & open_above(column); }

PlaceSet find_places(std::span<const uint64_t> solid) {
  PlaceSet places;
  if (solid.size() != kColumnCount) return places;
  places.words.resize(kColumnCount);
  for (int c = 0; c < kColumnCount; ++c) places.words[c] = column_places(solid[c]);
  return places;
}

PlaceSet reach_from(std::span<const uint64_t> solid, const PlaceSet& from, bool jumping) {
  return spread(solid, from, [&](uint64_t bits, int c, int next) {
    return moves_into(bits, solid[c], solid[next], jumping);
  });
}

PlaceSet reaching_to(std::span<const uint64_t> solid, const PlaceSet& to, bool jumping) {
  return spread(solid, to, [&](uint64_t bits, int c, int next) {
    return moves_out_of(bits, solid[c], solid[next], jumping);
  });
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
  std::array<int64_t, kWorldZ> counts = count_places_by_height(reached_by_both);
  int64_t all = 0;
  for (int64_t n : counts) all += n;
  std::vector<int> storeys;
  for (int z = 0; z < kWorldZ; ++z)
    if (counts[z] > 0 && 100 * counts[z] >= all) storeys.push_back(z);
  return storeys;
}

}  // namespace garagegen
