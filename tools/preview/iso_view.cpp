#include "tools/preview/iso_view.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "support/parallel_ranges.h"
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

// The picture is drawn in upright strips, one per thread. A column's block covers the four
// pixel columns from u = 2 * (x - y) + 1022 on, so a strip holds the columns of a range of
// x - y (and one more to its left, whose right half reaches in), and a pixel is painted by
// its strip alone, in the order the whole picture would paint it: far to near, then upward.
constexpr int kIsoStrips = 8;

constexpr int kMinD = -(kWorldY - 1);  // the least x - y
constexpr int kMaxD = kWorldX - 1;     // the greatest

struct IsoStrips {
  const VoxelWorld& world;
  Image& image;
  float height_factor[kWorldZ];
  int first_d[kIsoStrips + 1];  // strip k holds the columns with x - y from first_d[k] to first_d[k + 1] - 1
};

// The left edge of the pixel columns of blocks with x - y = d.
constexpr int block_left(int d) { return 2 * d + (kWorldY - 1) * 2; }

int floor_half(int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); }

// Draws strip k: the columns whose blocks reach into its pixel columns, clipped to them.
void draw_strip(const IsoStrips& strips, int k) {
  const VoxelWorld& world = strips.world;
  const uint64_t* bits = solid_columns(world).data();
  Image& image = strips.image;
  const int d_first = strips.first_d[k] - 1, d_end = strips.first_d[k + 1];
  const int u_begin = k == 0 ? 0 : block_left(strips.first_d[k]);
  const int u_end = k == kIsoStrips - 1 ? kIsoWidth : block_left(strips.first_d[k + 1]);
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  for (int s = 0; s <= (kWorldX - 1) + (kWorldY - 1); ++s) {
    // x - y = 2x - s runs from d_first to d_end - 1.
    const int x_first = std::max({0, s - (kWorldY - 1), floor_half(s + d_first + 1)});
    const int x_last = std::min({kWorldX - 1, s, floor_half(s + d_end - 1)});
    for (int x = x_first; x <= x_last; ++x) {
      int y = s - x;
      // Along a diagonal the columns lie far apart in the world: fetch a few ahead.
      if (x + kPrefetchAhead <= x_last) prefetch_column_colors(world, x + kPrefetchAhead, y - kPrefetchAhead);
      uint64_t column = bits[column_index(x, y)];
      if (column == 0) continue;
      uint64_t east = x + 1 < kWorldX ? bits[column_index(x + 1, y)] : 0;
      uint64_t south = y + 1 < kWorldY ? bits[column_index(x, y + 1)] : 0;
      // Voxels with an open top (the world's top counts as open), +x or +y face.
      uint64_t open = column & (~(column >> 1) | ~east | ~south);
      int u = block_left(x - y);
      // The block's pixel columns inside the strip: 0 to 3 of them, the left half the +y face.
      const int i_first = std::max(0, u_begin - u), i_end = std::min(4, u_end - u);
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
        float f = strips.height_factor[z];
        Rgb top = shade_rgb(base, kIsoTopShade * f);
        Rgb right = shade_rgb(base, kIsoRightShade * f);
        Rgb left = shade_rgb(base, kIsoLeftShade * f);
        int v = s + kIsoSideRows * (kWorldZ - 1 - z);
        uint8_t* p = image.rgb.data() + static_cast<size_t>(v) * row_bytes + static_cast<size_t>(u) * 3;
        if (i_first == 0 && i_end == 4) {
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
        } else {
          for (int i = i_first; i < i_end; ++i) {
            put(p + 3 * i, top);
            for (int row = 1; row <= kIsoSideRows; ++row) put(p + row * row_bytes + 3 * i, i < 2 ? left : right);
          }
        }
      }
    }
  }
}

void draw_strips(void* context, int begin, int end) {
  for (int k = begin; k < end; ++k) draw_strip(*static_cast<const IsoStrips*>(context), k);
}

}  // namespace

Image render_iso_view(const VoxelWorld& world) {
  Image image = make_image(kIsoWidth, kIsoHeight, kBackgroundColour);
  if (image.width == 0) return image;
  IsoStrips strips{world, image, {}, {}};
  // Higher voxels a little brighter, so that the decks of the terrace tell apart.
  for (int z = 0; z < kWorldZ; ++z) strips.height_factor[z] = 0.82f + 0.3f * static_cast<float>(z) / 63.0f;
  // Strips of about as many columns each: kWorldY - |d| columns have x - y = d.
  strips.first_d[0] = kMinD;
  int64_t so_far = 0;
  int k = 1;
  for (int d = kMinD; d <= kMaxD && k < kIsoStrips; ++d) {
    so_far += kWorldY - (d < 0 ? -d : d);
    while (k < kIsoStrips && so_far * kIsoStrips >= int64_t{k} * kColumnCount) strips.first_d[k++] = d + 1;
  }
  while (k < kIsoStrips) strips.first_d[k++] = kMaxD + 1;
  strips.first_d[kIsoStrips] = kMaxD + 1;
  // The colours and flags are only read, and each strip writes its own pixels.
  run_in_ranges(kIsoStrips, draw_strips, &strips);
  return image;
}

}  // namespace garagegen
