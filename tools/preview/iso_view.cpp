#include "tools/preview/iso_view.h"

#include <algorithm>

#include "tools/preview/top_view.h"

namespace garagegen {

namespace {

inline void put(uint8_t* p, Rgb colour) {
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
}

}  // namespace

Image render_iso_view(const VoxelWorld& world) {
  Image image = make_image(kIsoWidth, kIsoHeight, kBackgroundColour);
  if (image.width == 0) return image;
  const uint8_t* solid = world.solid.get();
  const VoxelColor* color = world.color.get();
  size_t row_bytes = static_cast<size_t>(image.width) * 3;
  // Higher voxels a little brighter, so that the decks of the terrace tell apart.
  float height_factor[kWorldZ];
  for (int z = 0; z < kWorldZ; ++z) height_factor[z] = 0.82f + 0.3f * static_cast<float>(z) / 63.0f;

  for (int s = 0; s <= (kWorldX - 1) + (kWorldY - 1); ++s) {
    int x_first = std::max(0, s - (kWorldY - 1));
    int x_last = std::min(kWorldX - 1, s);
    for (int x = x_first; x <= x_last; ++x) {
      int y = s - x;
      const uint8_t* column = solid + voxel_index(x, y, 0);
      const uint8_t* east = x + 1 < kWorldX ? solid + voxel_index(x + 1, y, 0) : nullptr;
      const uint8_t* south = y + 1 < kWorldY ? solid + voxel_index(x, y + 1, 0) : nullptr;
      int u = 2 * (x - y) + (kWorldY - 1) * 2;
      for (int z = 0; z < kWorldZ; ++z) {
        if (column[z] == 0) continue;
        bool top_open = z + 1 == kWorldZ || column[z + 1] == 0;
        bool east_open = east == nullptr || east[z] == 0;
        bool south_open = south == nullptr || south[z] == 0;
        if (!top_open && !east_open && !south_open) continue;
        VoxelColor stored = color[voxel_index(x, y, z)];
        Rgb base = (stored != 0 ? stored : visible_colour(world, x, y, z)) & 0xFFFFFF;
        float f = height_factor[z];
        Rgb top = shade_rgb(base, kIsoTopShade * f);
        Rgb right = shade_rgb(base, kIsoRightShade * f);
        Rgb left = shade_rgb(base, kIsoLeftShade * f);
        int v = s + kIsoSideRows * (kWorldZ - 1 - z);
        uint8_t* p = image.rgb.data() + static_cast<size_t>(v) * row_bytes + static_cast<size_t>(u) * 3;
        put(p, top);
        put(p + 3, top);
        put(p + 6, top);
        put(p + 9, top);
        for (int row = 1; row <= kIsoSideRows; ++row) {
          uint8_t* q = p + row * row_bytes;
          put(q, left);
          put(q + 3, left);
          put(q + 6, right);
          put(q + 9, right);
        }
      }
    }
  }
  return image;
}

}  // namespace garagegen
