#include "garage/floor_shade.h"

#include <algorithm>
#include <cstddef>

#include "support/gradient_noise.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

// What every column of the field is made from; each column x only writes its own values.
struct ShadeRows {
  float z, lo, span, k;
  int32_t x_period, y_period;
  const float* nx;  // the noise coordinates along x
  const float* ny;  // the noise coordinates along y
  int y_count;      // the values made per column: 512, or 256 when the row repeats
  bool x_repeats;   // column x + 256 repeats column x (and only x < 256 are made)
  float* out;       // the field, 512 values per x
};

void shade_rows(void* context, int first_x, int end_x) {
  const ShadeRows& rows = *static_cast<const ShadeRows*>(context);
  const double scale = static_cast<double>(0.8333333f);  // the float nearest to 5/6
  float noise[512];
  for (int x = first_x; x < end_x; ++x) {
    const float nx = rows.nx[x];
    // A row of noise first, then the shaping over the row: two loops without a call
    // between the long chains of dependent arithmetic run markedly faster.
    perlin_noise3_row(nx, rows.ny, rows.y_count, rows.z, rows.x_period, rows.y_period, 0, noise);
    float* out = rows.out + static_cast<size_t>(x) * 512;
    for (int y = 0; y < rows.y_count; ++y) {
      const double t = (static_cast<double>(noise[y]) * scale + 1.0) * 0.5;
      const double shaped = t + (t * t * t - t) * static_cast<double>(rows.k);
      out[y] = static_cast<float>(static_cast<double>(rows.lo) + shaped * static_cast<double>(rows.span));
    }
    // The repeats are copies, made here too: every value of the field is first written by
    // these threads.
    if (rows.y_count == 256) std::copy_n(out, 256, out + 256);
    if (rows.x_repeats) std::copy_n(out, 512, out + 256 * 512);
  }
}

// Whether the noise coordinates 256 on along an axis give the same noise: every noise
// lattice coordinate is reduced modulo 256 before the lookups, so two whole coordinates 256
// apart land on the same lattice point with the same fraction (0), whatever the wrap. The
// garage's own field steps one lattice unit per column, so its 512 x 512 values are four
// copies of 256 x 256, and only those are worked out.
bool repeats_after_256(const float coordinates[512]) {
  for (int i = 0; i < 256; ++i) {
    const float c = coordinates[i];
    const bool whole = c > -16777216.0f && c < 16777216.0f && c == static_cast<float>(static_cast<int32_t>(c));
    if (!whole || coordinates[i + 256] != c + 256.0f) return false;
  }
  return true;
}

}  // namespace

void generate_floor_shade(FloorShadeField& field, int32_t x_period, int32_t y_period, float lo, float hi, float k,
                          float x_offset, float y_offset, float z) {
  // The precision of every step is part of the map: the steps and noise coordinates are
  // floats, the shaping runs in double and the result is rounded once to a float.
  const float sx = static_cast<float>(static_cast<double>(x_period) * (1.0 / 512.0));
  const float sy = static_cast<float>(static_cast<double>(y_period) * (1.0 / 512.0));
  field.values.resize(512 * 512);
  float nx[512], ny[512];
  for (int x = 0; x < 512; ++x) nx[x] = static_cast<float>(static_cast<double>(x) * sx + x_offset);
  for (int y = 0; y < 512; ++y) ny[y] = static_cast<float>(static_cast<double>(y) * sy + y_offset);
  const bool x_repeats = repeats_after_256(nx), y_repeats = repeats_after_256(ny);
  // Every value depends on its own (x, y) alone: the columns are made on a few threads.
  ShadeRows rows{z, lo, hi - lo, k, x_period, y_period, nx, ny, y_repeats ? 256 : 512, x_repeats,
                 field.values.data()};
  run_in_ranges(x_repeats ? 256 : 512, shade_rows, &rows);
}

}  // namespace garagegen
