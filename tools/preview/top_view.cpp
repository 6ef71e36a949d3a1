#include "tools/preview/top_view.h"

#include <bit>
#include <vector>

#include "tools/map_analysis/column_masks.h"

namespace garagegen {

namespace {

constexpr int kNoVoxel = -1000;
constexpr int kSearchLimit = 64;  // how far visible_colour looks for a stored colour  // height of an empty column, below every real one

// Brightness of a voxel that lies depth voxels below the cut: 1.15 right under it,
// falling by 0.6 over the 63 voxels of the world's height.
float depth_factor(int depth) { return 1.15f - 0.6f * static_cast<float>(depth) / 63.0f; }

}  // namespace

VoxelColor visible_colour(const VoxelWorld& world, int x, int y, int z) {
  VoxelColor stored = voxel_color(world, x, y, z);
  if (stored != 0) return stored;
  // Walk from the voxel along each of the six directions while the voxel stays solid;
  // the first coloured voxel met at the smallest distance wins (directions in the order
  // -z, +z, -y, +y, -x, +x on ties).
  // Nearest first along z, whose voxels lie side by side in memory: a far walk along x
  // (through a wall, say) is then cut short by what z and y found.
  const int kSteps[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  VoxelColor best = 0x80808080;
  int best_distance = kSearchLimit + 1;
  for (const auto& step : kSteps) {
    for (int d = 1; d < best_distance; ++d) {
      int vx = x + step[0] * d;
      int vy = y + step[1] * d;
      int vz = z + step[2] * d;
      if (vx < 0 || vx >= kWorldX || vy < 0 || vy >= kWorldY || vz < 0 || vz >= kWorldZ) break;
      if (!is_solid(world, vx, vy, vz)) break;
      if (const VoxelColor found = voxel_color(world, vx, vy, vz); found != 0) {
        best = found;
        best_distance = d;
        break;
      }
    }
  }
  return best;
}

Image render_cut_view(const VoxelWorld& world, int cut_z) {
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) return Image{};
  return render_cut_view(world, masks, cut_z);
}

Image render_cut_view(const VoxelWorld& world, const ColumnMasks& masks, int cut_z) {
  Image image = make_image(kWorldX, kWorldY, kBackgroundColour);
  if (image.width == 0) return image;
  // Heights and colours of each column's topmost voxel at or below the cut, y outer.
  std::vector<int> height(kColumnCount, kNoVoxel);
  std::vector<VoxelColor> colour(kColumnCount, 0);
  uint64_t below_cut = cut_z >= kWorldZ - 1 ? ~uint64_t{0} : (uint64_t{1} << (cut_z + 1)) - 1;
  // Row by row, the order the world keeps its colours in.
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      uint64_t word = masks.bits[column_mask_index(x, y)] & below_cut;
      if (word == 0) continue;
      int z = 63 - std::countl_zero(word);
      height[y * kWorldX + x] = z;
      colour[y * kWorldX + x] = visible_colour(world, x, y, z);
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
      // A rise of one voxel (the steps of a ramp) gets a faint line, so that ramps show
      // which way they climb.
      if (west > h + 1 || north > h + 1) {
        factor *= 0.72f;
      } else if (h > west + 1 || h > north + 1) {
        factor *= 1.22f;
      } else if (west > h || north > h) {
        factor *= 0.93f;
      } else if (h > west || h > north) {
        factor *= 1.07f;
      }
      set_pixel(image, x, y, shade_rgb(colour[y * kWorldX + x] & 0xFFFFFF, factor));
    }
  }
  return image;
}

Image render_top_view(const VoxelWorld& world) { return render_cut_view(world, kWorldZ - 1); }

}  // namespace garagegen
