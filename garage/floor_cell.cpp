#include "garage/floor_cell.h"

namespace garagegen {

namespace {

// Shift counts per channel and level: 0 takes the shade once into the channel, 1 twice.
// Level 0 is neutral grey, 1 leans to magenta, 2 to yellow, 3 to cyan, 4 is grey again.
constexpr int kTintGreen[5] = {0, 0, 1, 1, 0};
constexpr int kTintRed[5] = {0, 1, 1, 0, 0};
constexpr int kTintBlue[5] = {0, 1, 0, 1, 0};

// Remainder modulo 18 in 64 bits, so that no combination of arguments can overflow.
int64_t r18(int64_t v) { return v % 18; }

// The field value of (x, y) truncated toward zero; a value outside the int range (which
// the garage's own field never holds) counts as 0 rather than converting undefinedly.
int32_t cell_shade(const FloorShadeField& field, int32_t x, int32_t y) {
  float value = field.values[static_cast<size_t>(x) * 512 + static_cast<size_t>(y)];
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<int32_t>(value);
}

// The marking rule, first matching case decides; inlined into the cell loop, which runs
// it a million times per garage.
[[gnu::always_inline]] inline bool is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right,
                                             int32_t level) {
  const int64_t L = x_left, R = x_right;
  // Edge bays against the side rails.
  if (x < L + 26 || x > R - 26) return y >= 39 && y <= 473 && r18(int64_t{y} - 38) < 2;
  // Bays against the walls at y 0..11 and 500..511.
  if (y < 38) return r18(x - L - 26) < 2;
  if (y > 474) return r18(R - 26 - x) < 2;
  // The central block, ramps included.
  if (x >= 174 && x <= 338) {
    if ((y >= 94 && y <= 96) || (y >= 418 && y <= 420)) return true;
    if ((y >= 68 && y <= 120) || (y >= 392 && y <= 444)) return r18(int64_t{x} - 174) < 2;
    if (z0 == 0 && y >= 176 && y <= 336) return false;  // the ground under the ramps
    if ((y >= 151 && y <= 201) || (y >= 231 && y <= 281) || (y >= 311 && y <= 361)) {
      return r18(int64_t{x} - 174) < 2;
    }
    return false;
  }
  // The aisles: the double rows of levels 0 and 1.
  if (y < 62 || y > 449 || level >= 2 || x < L + 50 || x >= R - 50) return false;
  const int64_t g = x < 174 ? (L + 186) / 2 + 6 * int64_t{level} : (R + 326) / 2 - 6 * int64_t{level};
  if (x < g - 26 || x > g + 26) return false;
  if (x == g || x == g - 1) return true;
  return r18(int64_t{y} - 62) < 2;
}

}  // namespace

VoxelColor floor_slab_color(int32_t shade, int32_t level) {
  if (level < 0 || level > 4) level = 0;
  uint32_t s = static_cast<uint32_t>(shade);
  return 0x80404040u + ((s << kTintRed[level]) << 16) + ((s << kTintGreen[level]) << 8) + (s << kTintBlue[level]);
}

VoxelColor floor_line_color(int32_t shade) { return 0x80FFFFFFu - static_cast<uint32_t>(shade) * 0x010101u; }

bool floor_cell_is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right, int32_t level) {
  return is_marked(x, y, z0, x_left, x_right, level);
}

namespace {

// One cell, written straight into the column: this runs a million times per garage, so
// the two runs of fill_column are stored here without the calls. Same effect: the slab
// from z0 to z1, then the top voxel repainted when the cell is marked.
inline void draw_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                      int32_t x_left, int32_t x_right, int32_t level) {
  const int32_t shade = cell_shade(field, x, y);
  if (z0 == -1) z0 = 0;
  if (z1 < z0) {
    // Nothing of the slab to draw; a marked cell still sets its one top voxel, if that
    // lies inside the column.
    if (z1 >= 0 && z1 < kWorldZ && is_marked(x, y, z0, x_left, x_right, level)) {
      fill_column(world, x, y, z1, z1, floor_line_color(shade));
    }
    return;
  }
  const int start = voxel_index(x, y, z0);
  const int count = z1 - z0 + 1;
  const VoxelColor slab = floor_slab_color(shade, level);
  VoxelColor* color = world.color.get() + start;
  uint8_t* solid = world.solid.get() + start;
  const bool marked = is_marked(x, y, z0, x_left, x_right, level);
  for (int i = 0; i < count; ++i) color[i] = slab;
  if (marked) color[count - 1] = floor_line_color(shade);
  for (int i = 0; i < count; ++i) solid[i] = 1;
}

}  // namespace

void draw_floor_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                     int32_t x_left, int32_t x_right, int32_t level) {
  draw_cell(world, field, x, y, z0, z1, x_left, x_right, level);
}

void draw_floor_area(VoxelWorld& world, const FloorShadeField& field, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                     int32_t z0, int32_t z1, int32_t x_left, int32_t x_right, int32_t level) {
  if (x0 > x1 || y0 > y1) return;
  // The order of cells is y outer, x inner; every cell is its own column and depends on
  // nothing drawn before, so visiting x outer and y inner gives the same world while
  // walking memory in order (a column's y neighbour is 64 voxels on, its x neighbour 32768).
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) draw_cell(world, field, x, y, z0, z1, x_left, x_right, level);
  }
}

}  // namespace garagegen
