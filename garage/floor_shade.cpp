#include "garage/floor_shade.h"

#include "support/gradient_noise.h"

namespace garagegen {

void generate_floor_shade(FloorShadeField& field, int32_t x_period, int32_t y_period, float lo, float hi, float k,
                          float x_offset, float y_offset, float z) {
  // The precision of every step is part of the map: the steps and noise coordinates are
  // floats, the shaping runs in double and the result is rounded once to a float.
  const float sx = static_cast<float>(static_cast<double>(x_period) * (1.0 / 512.0));
  const float sy = static_cast<float>(static_cast<double>(y_period) * (1.0 / 512.0));
  const float span = hi - lo;
  const double scale = static_cast<double>(0.8333333f);  // the float nearest to 5/6
  field.values.resize(512 * 512);
  float* out = field.values.data();
  float ny[512];
  for (int y = 0; y < 512; ++y) ny[y] = static_cast<float>(static_cast<double>(y) * sy + y_offset);
  float noise[512];
  for (int x = 0; x < 512; ++x) {
    const float nx = static_cast<float>(static_cast<double>(x) * sx + x_offset);
    // A row of noise first, then the shaping over the row: two loops without a call
    // between the long chains of dependent arithmetic run markedly faster.
    for (int y = 0; y < 512; ++y) noise[y] = perlin_noise3(nx, ny[y], z, x_period, y_period, 0);
    for (int y = 0; y < 512; ++y) {
      const double t = (static_cast<double>(noise[y]) * scale + 1.0) * 0.5;
      const double shaped = t + (t * t * t - t) * static_cast<double>(k);
      *out++ = static_cast<float>(static_cast<double>(lo) + shaped * static_cast<double>(span));
    }
  }
}

}  // namespace garagegen
