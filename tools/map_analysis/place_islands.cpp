#include "tools/map_analysis/place_islands.h"

#include <algorithm>
#include <bit>

#include "tools/map_analysis/column_masks.h"

namespace garagegen {

namespace {

struct ColumnBits {
  int column;     // column_mask_index
  uint64_t bits;  // places of the island there that still pass their links on
};

void take_into(PlaceIsland& island, int x, int y, uint64_t bits) {
  island.places += std::popcount(bits);
  VoxelBox& box = island.box;
  box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
  box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
  box.z0 = std::min(box.z0, std::countr_zero(bits));
  box.z1 = std::max(box.z1, 63 - std::countl_zero(bits));
}

}  // namespace

std::optional<PlaceIslands> find_place_islands(const PlaceSet& set, int max_listed) {
  if (set.words.size() != kColumnCount) return std::nullopt;
  std::vector<uint64_t> left = set.words;  // places not yet in an island
  std::vector<PlaceIsland> islands;
  std::vector<ColumnBits> pending;
  // Seeds are taken in the order y, x, z upward, so each island starts at its first place
  // and the islands come out in the order of their first places.
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      int c = column_mask_index(x, y);
      while (left[c] != 0) {
        uint64_t seed = left[c] & -left[c];
        left[c] &= ~seed;
        PlaceIsland island;
        island.box = VoxelBox{x, y, kWorldZ, x, y, -1};
        take_into(island, x, y, seed);
        pending.push_back(ColumnBits{c, seed});
        while (!pending.empty()) {
          ColumnBits at = pending.back();
          pending.pop_back();
          int ax = at.column / kWorldY, ay = at.column % kWorldY;
          uint64_t near = at.bits | (at.bits << 1) | (at.bits >> 1);
          const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
          for (int i = 0; i < 4; ++i) {
            int nx = ax + dx[i], ny = ay + dy[i];
            if (nx < 0 || nx >= kWorldX || ny < 0 || ny >= kWorldY) continue;
            int n = column_mask_index(nx, ny);
            uint64_t joined = left[n] & near;
            if (joined == 0) continue;
            left[n] &= ~joined;
            take_into(island, nx, ny, joined);
            pending.push_back(ColumnBits{n, joined});
          }
        }
        islands.push_back(island);
      }
    }
  }
  std::stable_sort(islands.begin(), islands.end(),
                   [](const PlaceIsland& a, const PlaceIsland& b) { return a.places > b.places; });
  PlaceIslands result;
  result.count = static_cast<int64_t>(islands.size());
  if (islands.size() > static_cast<size_t>(max_listed)) islands.resize(static_cast<size_t>(max_listed));
  result.largest = std::move(islands);
  return result;
}

}  // namespace garagegen
