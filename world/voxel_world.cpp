#include "world/voxel_world.h"

#include <algorithm>
#include <new>
#include <utility>

namespace garagegen {

VoxelWorld make_voxel_world() {
  VoxelWorld world;
  world.solid.reset(new (std::nothrow) uint8_t[kVoxelCount]());
  world.color.reset(new (std::nothrow) VoxelColor[kVoxelCount]());
  if (!world.solid || !world.color) return VoxelWorld{};
  return world;
}

void fill_column(VoxelWorld& world, int x, int y, int z0, int z1, VoxelColor colour) {
  if (z1 < z0) return;
  int start = voxel_index(x, y, z0);
  int count = z1 - z0 + 1;
  std::fill_n(world.color.get() + start, count, colour);
  std::fill_n(world.solid.get() + start, count, static_cast<uint8_t>(colour != 0 ? 1 : 0));
}

void fill_box(VoxelWorld& world, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor colour) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) fill_column(world, x, y, z0, z1, colour);
}

int is_surface_voxel(const VoxelWorld& world, int x, int y, int z) {
  const uint8_t* solid = world.solid.get();
  int i = voxel_index(x, y, z);
  if (!solid[i]) return 0;
  if (x > 0 && !solid[i - 32768]) return 1;
  if (x + 1 < kWorldX && !solid[i + 32768]) return 1;
  if (y > 0 && !solid[i - 64]) return 1;
  if (y + 1 < kWorldY && !solid[i + 64]) return 1;
  if (z > 0 && !solid[i - 1]) return 1;
  if (z + 1 < kWorldZ && !solid[i + 1]) return 1;
  return 0;
}

}  // namespace garagegen
