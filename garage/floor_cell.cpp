#include "garage/floor_cell.h"

#include "garage/garage_dimensions.h"

namespace garagegen {

namespace {

// Shift counts per channel and level: 0 takes the shade once into the channel, 1 twice.
// Level 0 is neutral grey, 1 leans to magenta, 2 to yellow, 3 to cyan, 4 is grey again.
constexpr int kTintGreen[5] = {0, 0, 1, 1, 0};
constexpr int kTintRed[5] = {0, 1, 1, 0, 0};
constexpr int kTintBlue[5] = {0, 1, 0, 1, 0};

constexpr const GarageDimensions& kDim = kClassicDimensions;

// Remainder modulo the bay width in 64 bits, so that no combination of arguments can
// overflow; a cell is on a line when it falls in the first line_width of a bay.
bool on_line(int64_t v) { return v % kDim.bay_width < kDim.line_width; }

// The field value of (x, y) truncated toward zero; a value outside the int range (which
// the garage's own field never holds) counts as 0 rather than converting undefinedly.
int32_t cell_shade(const FloorShadeField& field, int32_t x, int32_t y) {
  float value = field.values[static_cast<size_t>(x) * 512 + static_cast<size_t>(y)];
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<int32_t>(value);
}

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// The marking rule, first matching case decides; inlined into the cell loop, which runs
// it a million times per garage.
[[gnu::always_inline]] inline bool is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right,
                                             int32_t level) {
  const int64_t L = x_left, R = x_right;
  const int64_t depth = kDim.bay_depth;
  // Edge bays against the side rails.
  if (x < L + depth || x > R - depth) {
    return within(y, kDim.side_rows_y0 + 1, kDim.side_rows_y1 - 1) && on_line(int64_t{y} - kDim.side_rows_y0);
  }
  // Bays against the walls at both y ends.
  if (y < kDim.side_rows_y0) return on_line(x - L - depth);
  if (y > kDim.side_rows_y1) return on_line(R - depth - x);
  // The central block, ramps included.
  if (within(x, kDim.well_x0, kDim.well_x1)) {
    const int64_t c0 = kDim.block_cross_y[0], c1 = kDim.block_cross_y[1], w = kDim.block_cross_width - 1;
    if (within(y, c0, c0 + w) || within(y, c1, c1 + w)) return true;
    if (within(y, c0 - depth, c0 + depth) || within(y, c1 - depth, c1 + depth)) {
      return on_line(int64_t{x} - kDim.well_x0);
    }
    if (z0 == 0 && within(y, kDim.well_y0, kDim.well_y1)) return false;  // the ground under the ramps
    const int64_t half = depth - 1;
    if (within(y, kDim.well_y0 - half, kDim.well_y0 + half) ||
        within(y, kDim.ramp_split_y - half, kDim.ramp_split_y + half) ||
        within(y, kDim.well_y1 - half, kDim.well_y1 + half)) {
      return on_line(int64_t{x} - kDim.well_x0);
    }
    return false;
  }
  // The aisles: the double rows of the lowest levels.
  if (y < kDim.aisle_rows_y0 || y >= kDim.aisle_rows_y1 || level >= kDim.aisle_levels ||
      x < L + kDim.aisle_end_margin || x >= R - kDim.aisle_end_margin) {
    return false;
  }
  const int64_t shift = int64_t{kDim.aisle_shift} * level;
  const int64_t g = x < kDim.well_x0 ? (L + kDim.well_x0 + kDim.aisle_centre_inset) / 2 + shift
                                     : (R + kDim.well_x1 - kDim.aisle_centre_inset) / 2 - shift;
  if (x < g - depth || x > g + depth) return false;
  if (x == g || x == g - 1) return true;
  return on_line(int64_t{y} - kDim.aisle_rows_y0);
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

// One cell: the slab from z0 to z1, then the top voxel repainted when the cell is marked.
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
  if (is_marked(x, y, z0, x_left, x_right, level)) {
    fill_column(world, x, y, z0, z1 - 1, floor_slab_color(shade, level));
    fill_column(world, x, y, z1, z1, floor_line_color(shade));
  } else {
    fill_column(world, x, y, z0, z1, floor_slab_color(shade, level));
  }
}

}  // namespace

void draw_floor_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                     int32_t x_left, int32_t x_right, int32_t level) {
  draw_cell(world, field, x, y, z0, z1, x_left, x_right, level);
}

void draw_floor_area(VoxelWorld& world, const FloorShadeField& field, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                     int32_t z0, int32_t z1, int32_t x_left, int32_t x_right, int32_t level) {
  if (x0 > x1 || y0 > y1) return;
  // y outer, x inner: the order of cells, and the order the world keeps its colours in.
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) draw_cell(world, field, x, y, z0, z1, x_left, x_right, level);
  }
}

}  // namespace garagegen
