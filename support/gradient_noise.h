// Three-dimensional gradient noise with a wrap per axis: a lattice of gradients taken
// from the twelve edge directions of a cube, blended with the quintic fade
// 6t^5 - 15t^4 + 10t^3. A pure function of its arguments and three constant tables.
#pragma once

#include <array>
#include <cstdint>

namespace garagegen {

// The lattice hash: entries 0..255 are a permutation of 0..255, entries 256..511 repeat
// them, so a lookup at an index up to 511 needs no wrap. Fixed for good: it decides the
// floor colours of every map.
extern const std::array<int32_t, 512> noise_permutation;

// The twelve gradient vectors (x, y, z), cube edge directions.
extern const std::array<std::array<float, 3>, 12> noise_gradients;

// Maps the low six bits of a corner hash to a gradient: 0..11, then 0, 9, 1, 11, then
// 0..11 four times over.
extern const std::array<uint8_t, 64> noise_gradient_index;

// Noise at (x, y, z) in lattice units, every intermediate value a 32-bit float. A wrap
// of 1..256 repeats the noise every wrap units along that axis, a wrap above 256 every
// 256 units, a wrap of 0 leaves the axis unwrapped. Any input is accepted: every lattice
// coordinate is finally reduced modulo 256, so an unwrapped axis outside [0, 256) or a
// negative wrap still looks up inside the table, and NaN, infinite or huge coordinates
// are reduced before their floor becomes an integer (a non-finite one acts as 0).
float perlin_noise3(float x, float y, float z, int32_t x_wrap, int32_t y_wrap, int32_t z_wrap);

// perlin_noise3(x, ys[i], z, x_wrap, y_wrap, z_wrap) into out[i] for i in 0 .. count - 1, the
// same values bit for bit: the x and z axes' cells, which the points share, are worked out
// once, and the points are not a call each.
void perlin_noise3_row(float x, const float* ys, int count, float z, int32_t x_wrap, int32_t y_wrap, int32_t z_wrap,
                       float* out);

}  // namespace garagegen
