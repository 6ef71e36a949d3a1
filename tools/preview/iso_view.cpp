#include "tools/preview/iso_view.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/preview/top_view.h"

namespace garagegen {

namespace {

inline void put(uint8_t* p, Rgb colour) {
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
}

// How many columns ahead along a diagonal the view fetches colours.
constexpr int kPrefetchAhead = 8;

}  // namespace

Image render_iso_view(const VoxelWorld& world) {
  Image image = make_image(kIsoWidth, kIsoHeight, kBackgroundColour);
  if (image.width == 0) return image;
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) return Image{};
  size_t row_bytes = static_cast<size_t>(image.width) * 3;
  // Higher voxels a little brighter, so that the decks of the terrace tell apart.
  float height_factor[kWorldZ];
  for (int z = 0; z < kWorldZ; ++z) height_factor[z] = 0.82f + 0.3f * static_cast<float>(z) / 63.0f;

  // The packed flags (2 MiB) stay in cache while the columns are visited diagonally.
  for (int s = 0; s <= (kWorldX - 1) + (kWorldY - 1); ++s) {
    int x_first = std::max(0, s - (kWorldY - 1));
    int x_last = std::min(kWorldX - 1, s);
    for (int x = x_first; x <= x_last; ++x) {
      int y = s - x;
      // Along a diagonal the columns lie far apart in the world: fetch a few ahead.
      if (x + kPrefetchAhead <= x_last) prefetch_column_colors(world, x + kPrefetchAhead, y - kPrefetchAhead);
      uint64_t column = masks.bits[column_mask_index(x, y)];
      if (column == 0) continue;
      uint64_t east = x + 1 < kWorldX ? masks.bits[column_mask_index(x + 1, y)] : 0;
      uint64_t south = y + 1 < kWorldY ? masks.bits[column_mask_index(x, y + 1)] : 0;
      // Voxels with an open top (the world's top counts as open), +x or +y face.
      uint64_t open = column & (~(column >> 1) | ~east | ~south);
      int u = 2 * (x - y) + (kWorldY - 1) * 2;
      // Faces on the world's edge belong to voxels that the map stores no colour for; one
      // colour found for such a voxel serves the rest of its solid run (a wall's end).
      VoxelColor run_colour = 0;
      int run_top = -1;
      VoxelColor colours[kWorldZ];
      column_colors(world, x, y, open, colours);  // the column's colours in one visit
      while (open != 0) {
        int z = std::countr_zero(open);
        open &= open - 1;
        VoxelColor stored = colours[z];
        if (stored == 0) {
          if (z > run_top) {
            run_colour = visible_colour(world, x, y, z);
            run_top = z + std::countr_one(column >> z) - 1;
          }
          stored = run_colour;
        }
        Rgb base = stored & 0xFFFFFF;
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
