#include "garage/floor_shade.h"

#include <cstddef>

#include "support/gradient_noise.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

// What every column of the field is made from; each column x only writes its own 512 values.
struct ShadeRows {
  float sx, x_offset, z, lo, span, k;
  int32_t x_period, y_period;
  const float* ny;  // the 512 noise coordinates along y
  float* out;       // the field, 512 values per x
};

void shade_rows(void* context, int first_x, int end_x) {
  const ShadeRows& rows = *static_cast<const ShadeRows*>(context);
  const double scale = static_cast<double>(0.8333333f);  // the float nearest to 5/6
  float noise[512];
  for (int x = first_x; x < end_x; ++x) {
    const float nx = static_cast<float>(static_cast<double>(x) * rows.sx + rows.x_offset);
    // A row of noise first, then the shaping over the row: two loops without a call
    // between the long chains of dependent arithmetic run markedly faster.
    for (int y = 0; y < 512; ++y) noise[y] = perlin_noise3(nx, rows.ny[y], rows.z, rows.x_period, rows.y_period, 0);
    float* out = rows.out + static_cast<size_t>(x) * 512;
    for (int y = 0; y < 512; ++y) {
      const double t = (static_cast<double>(noise[y]) * scale + 1.0) * 0.5;
      const double shaped = t + (t * t * t - t) * static_cast<double>(rows.k);
      out[y] = static_cast<float>(static_cast<double>(rows.lo) + shaped * static_cast<double>(rows.span));
    }
  }
}

}  // namespace

void generate_floor_shade(FloorShadeField& field, int32_t x_period, int32_t y_period, float lo, float hi, float k,
                          float x_offset, float y_offset, float z) {
  // The precision of every step is part of the map: the steps and noise coordinates are
  // floats, the shaping runs in double and the result is rounded once to a float.
  const float sx = static_cast<float>(static_cast<double>(x_period) * (1.0 / 512.0));
  const float sy = static_cast<float>(static_cast<double>(y_period) * (1.0 / 512.0));
  field.values.resize(512 * 512);
  float ny[512];
  for (int y = 0; y < 512; ++y) ny[y] = static_cast<float>(static_cast<double>(y) * sy + y_offset);
  // Every value depends on its own (x, y) alone: the columns are made on a few threads.
  ShadeRows rows{sx, x_offset, z, lo, hi - lo, k, x_period, y_period, ny, field.values.data()};
  run_in_ranges(512, shade_rows, &rows);
}

}  // namespace garagegen
