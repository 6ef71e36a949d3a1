#include "tools/preview/top_view.h"

#include <vector>

namespace garagegen {

namespace {

constexpr int kNoVoxel = -1000;
constexpr int kSearchLimit = 64;  // how far visible_colour looks for a stored colour  // height of an empty column, below every real one

// Brightness of a voxel that lies depth voxels below the cut: 1.15 right under it,
// falling by 0.6 over the 63 voxels of the world's height.
float depth_factor(int depth) { return 1.15f - 0.6f * static_cast<float>(depth) / 63.0f; }

}  // namespace

VoxelColor visible_colour(const VoxelWorld& world, int x, int y, int z) {
  VoxelColor stored = world.color[voxel_index(x, y, z)];
  if (stored != 0) return stored;
  // Walk from the voxel along each of the six directions while the voxel stays solid;
  // the first coloured voxel met at the smallest distance wins (directions in the order
  // -x, +x, -y, +y, -z, +z on ties).
  const int kSteps[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  VoxelColor best = 0x80808080;
  int best_distance = kSearchLimit + 1;
  for (const auto& step : kSteps) {
    for (int d = 1; d < best_distance; ++d) {
      int vx = x + step[0] * d;
      int vy = y + step[1] * d;
      int vz = z + step[2] * d;
      if (vx < 0 || vx >= kWorldX || vy < 0 || vy >= kWorldY || vz < 0 || vz >= kWorldZ) break;
      int index = voxel_index(vx, vy, vz);
      if (world.solid[index] == 0) break;
      if (world.color[index] != 0) {
        best = world.color[index];
        best_distance = d;
        break;
      }
    }
  }
  return best;
}

Image render_cut_view(const VoxelWorld& world, int cut_z) {
  Image image = make_image(kWorldX, kWorldY, kBackgroundColour);
  if (image.width == 0) return image;
  // Heights and colours of each column's topmost voxel at or below the cut, y outer.
  std::vector<int> height(kColumnCount, kNoVoxel);
  std::vector<VoxelColor> colour(kColumnCount, 0);
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      const uint8_t* solid = world.solid.get() + voxel_index(x, y, 0);
      for (int z = cut_z; z >= 0; --z) {
        if (solid[z] != 0) {
          height[y * kWorldX + x] = z;
          colour[y * kWorldX + x] = visible_colour(world, x, y, z);
          break;
        }
      }
    }
  }
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      int h = height[y * kWorldX + x];
      if (h == kNoVoxel) continue;
      float factor = depth_factor(cut_z - h);
      // Light falls from the -x, -y corner: an edge that rises from its neighbour there
      // catches it, a column at the foot of a higher neighbour lies in its shadow.
      int west = x > 0 ? height[y * kWorldX + x - 1] : h;
      int north = y > 0 ? height[(y - 1) * kWorldX + x] : h;
      if (west > h + 1 || north > h + 1) {
        factor *= 0.72f;
      } else if (h > west + 1 || h > north + 1) {
        factor *= 1.22f;
      }
      set_pixel(image, x, y, shade_rgb(colour[y * kWorldX + x] & 0xFFFFFF, factor));
    }
  }
  return image;
}

Image render_top_view(const VoxelWorld& world) { return render_cut_view(world, kWorldZ - 1); }

}  // namespace garagegen
