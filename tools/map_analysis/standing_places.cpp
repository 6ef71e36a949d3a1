#include "tools/map_analysis/standing_places.h"

#include <algorithm>
#include <bit>

namespace garagegen {

namespace {

// Calls visit(x, y, z, open) for every standing place of area, x outer, then y, then z,
// with z the voxel stood on.
template <typename Visit>
void for_each_place(const ColumnMasks& masks, const StartArea& area, Visit visit) {
  for (int x = area.x0; x <= area.x1; ++x) {
    for (int y = area.y0; y <= area.y1; ++y) {
      uint64_t column = masks.bits[column_mask_index(x, y)];
      uint64_t places = standing_bits(column);
      int top = 63 - std::countl_zero(column);  // places exist only where something is solid
      while (places != 0) {
        int z = std::countr_zero(places) - 1;
        visit(x, y, z, z == top);
        places &= places - 1;
      }
    }
  }
}

}  // namespace

AreaPlaces find_standing_places(const ColumnMasks& masks, const StartArea& area) {
  AreaPlaces result;
  result.area = area;
  int64_t per_height[kWorldZ] = {};
  for_each_place(masks, area, [&](int, int, int z, bool) { ++per_height[z]; });
  for (int64_t n : per_height) result.places += n;

  // group_of[z]: index into result.groups for the places standing on z.
  int group_of[kWorldZ];
  std::fill_n(group_of, kWorldZ, -1);
  int other = -1;
  for (int z = 0; z < kWorldZ; ++z) {
    if (per_height[z] == 0) continue;
    if (per_height[z] * 100 >= result.places * kGroupPercent) {
      group_of[z] = static_cast<int>(result.groups.size());
      result.groups.push_back(PlaceGroup{false, z});
    } else if (other < 0) {
      other = z;
    }
  }
  if (other >= 0) {
    for (int z = 0; z < kWorldZ; ++z)
      if (per_height[z] != 0 && group_of[z] < 0) group_of[z] = static_cast<int>(result.groups.size());
    result.groups.push_back(PlaceGroup{true, other});
  }
  for (PlaceGroup& group : result.groups) group.box = VoxelBox{kWorldX, kWorldY, kWorldZ, -1, -1, -1};

  for_each_place(masks, area, [&](int x, int y, int z, bool open) {
    PlaceGroup& group = result.groups[group_of[z]];
    ++group.places;
    ++(open ? group.open_to_sky : group.under_cover);
    VoxelBox& box = group.box;
    box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
    box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
    box.z0 = std::min(box.z0, z), box.z1 = std::max(box.z1, z);
  });

  // Distances are measured from twice the middle, so they stay whole numbers.
  std::vector<int64_t> best(result.groups.size(), INT64_MAX);
  for_each_place(masks, area, [&](int x, int y, int z, bool) {
    int g = group_of[z];
    const VoxelBox& box = result.groups[g].box;
    int64_t dx = 2 * x - (box.x0 + box.x1), dy = 2 * y - (box.y0 + box.y1);
    int64_t distance = dx * dx + dy * dy;
    // Places come x, then y, then z ascending, so the first of equal distance is the one wanted.
    if (distance < best[g]) {
      best[g] = distance;
      result.groups[g].centre = StandPlace{x, y, z};
    }
  });
  return result;
}

}  // namespace garagegen
