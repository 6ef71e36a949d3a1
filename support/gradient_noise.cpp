#include "support/gradient_noise.h"

#include <cmath>

namespace garagegen {

namespace {

// Entries 16..255 are a fixed shuffle of the values the first sixteen leave out, made
// once with a small LCG and written out; they must never change.
constexpr int32_t kPermutationHalf[256] = {
    23,  125, 161, 52,  103, 117, 70,  37,  247, 101, 203, 169, 124, 126, 44,  123,
    221, 242, 86,  12,  208, 151, 164, 122, 27,  25,  94,  65,  31,  39,  16,  142,
    182, 19,  200, 97,  155, 218, 64,  178, 29,  198, 202, 233, 132, 183, 231, 57,
    100, 177, 6,   232, 79,  8,   150, 80,  81,  186, 113, 9,   243, 72,  98,  134,
    172, 176, 69,  21,  33,  42,  191, 77,  244, 137, 215, 144, 168, 199, 185, 195,
    251, 224, 196, 211, 87,  207, 13,  154, 20,  227, 110, 96,  89,  24,  209, 148,
    40,  38,  141, 234, 170, 230, 222, 73,  237, 0,   214, 140, 217, 30,  163, 228,
    36,  158, 15,  48,  17,  229, 47,  238, 115, 5,   99,  223, 152, 130, 75,  248,
    226, 1,   245, 54,  2,   252, 11,  188, 92,  139, 53,  180, 162, 61,  190, 156,
    206, 56,  106, 102, 210, 109, 85,  60,  212, 121, 28,  138, 145, 112, 66,  246,
    58,  135, 160, 225, 136, 205, 171, 118, 201, 18,  67,  236, 45,  32,  187, 239,
    116, 235, 189, 88,  83,  240, 84,  149, 249, 131, 7,   253, 91,  76,  108, 59,
    114, 90,  167, 111, 181, 193, 35,  173, 107, 93,  14,  4,   184, 41,  254, 68,
    146, 192, 174, 220, 159, 43,  46,  34,  104, 179, 250, 165, 10,  255, 3,   219,
    241, 82,  74,  147, 127, 78,  129, 120, 51,  105, 22,  143, 49,  133, 50,  204,
    55,  62,  63,  194, 213, 216, 197, 71,  175, 26,  166, 119, 128, 153, 95,  157,
};

constexpr std::array<int32_t, 512> doubled_permutation() {
  std::array<int32_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[i] = kPermutationHalf[i & 255];
  return table;
}

// One axis of the lattice: the cell's two lattice coordinates and the fraction.
struct AxisCell {
  uint32_t c0;
  uint32_t c1;
  float fraction;
};

AxisCell axis_cell(float coordinate, int32_t wrap) {
  // Unsigned arithmetic: wrap - 1 and c0 + 1 must not overflow for any input.
  const uint32_t mask = (wrap < 256 ? static_cast<uint32_t>(wrap) - 1u : 255u) & 255u;
  const double value = static_cast<double>(coordinate);
  int64_t c0;
  double floor_value;
  if (value > -2147483648.0 && value < 2147483648.0) {
    // The floor in double without a library call: truncate, then step down for negative
    // fractions. Exact for every value in this range.
    c0 = static_cast<int64_t>(value);
    if (static_cast<double>(c0) > value) --c0;
    floor_value = static_cast<double>(c0);
  } else if (std::isfinite(value)) {
    // Beyond the int range every float is whole; only its value modulo 256 matters after
    // the final reduction, and fmod is exact.
    floor_value = value;
    c0 = static_cast<int64_t>(std::fmod(value, 256.0));
  } else {
    return AxisCell{0, 1, 0.0f};  // NaN and infinities act as coordinate 0
  }
  AxisCell cell;
  cell.c0 = static_cast<uint32_t>(c0) & mask;
  cell.c1 = (static_cast<uint32_t>(c0) + 1u) & mask;
  cell.fraction = coordinate - static_cast<float>(floor_value);
  return cell;
}

float fade(float t) { return ((6.0f * t - 15.0f) * t + 10.0f) * t * t * t; }

float lerp(float p, float q, float t) { return (q - p) * t + p; }

float grad(int32_t hash, float dx, float dy, float dz) {
  const std::array<float, 3>& g = noise_gradients[noise_gradient_index[hash & 63]];
  return (dy * g[1] + dz * g[2]) + dx * g[0];
}

}  // namespace

const std::array<int32_t, 512> noise_permutation = doubled_permutation();

const std::array<std::array<float, 3>, 12> noise_gradients = {{
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
    {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
}};

const std::array<uint8_t, 64> noise_gradient_index = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 9, 1, 11,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
};

namespace {

// One axis's cell and its faded fraction.
struct FadedCell {
  AxisCell cell;
  float faded;
};

FadedCell faded_cell(float coordinate, int32_t wrap) {
  const AxisCell cell = axis_cell(coordinate, wrap);
  return FadedCell{cell, fade(cell.fraction)};
}

// The noise of one point from its three axes' cells.
[[gnu::always_inline]] inline float noise_of_cells(const FadedCell& x, const FadedCell& y, const FadedCell& z) {
  const AxisCell &cx = x.cell, &cy = y.cell, &cz = z.cell;
  float xf = cx.fraction, yf = cy.fraction, zf = cz.fraction;
  float u = x.faded, v = y.faded, w = z.faded;

  const std::array<int32_t, 512>& p = noise_permutation;
  int32_t r0 = p[cx.c0], r1 = p[cx.c1];
  int32_t r00 = p[r0 + cy.c0], r01 = p[r0 + cy.c1];
  int32_t r10 = p[r1 + cy.c0], r11 = p[r1 + cy.c1];

  float b00 = lerp(grad(p[r00 + cz.c0], xf, yf, zf), grad(p[r10 + cz.c0], xf - 1, yf, zf), u);
  float b10 = lerp(grad(p[r01 + cz.c0], xf, yf - 1, zf), grad(p[r11 + cz.c0], xf - 1, yf - 1, zf), u);
  float b01 = lerp(grad(p[r00 + cz.c1], xf, yf, zf - 1), grad(p[r10 + cz.c1], xf - 1, yf, zf - 1), u);
  float b11 = lerp(grad(p[r01 + cz.c1], xf, yf - 1, zf - 1), grad(p[r11 + cz.c1], xf - 1, yf - 1, zf - 1), u);
  float m0 = lerp(b00, b10, v);
  float m1 = lerp(b01, b11, v);
  return lerp(m0, m1, w);
}

}  // namespace

float perlin_noise3(float x, float y, float z, int32_t x_wrap, int32_t y_wrap, int32_t z_wrap) {
  return noise_of_cells(faded_cell(x, x_wrap), faded_cell(y, y_wrap), faded_cell(z, z_wrap));
}

void perlin_noise3_row(float x, const float* ys, int count, float z, int32_t x_wrap, int32_t y_wrap, int32_t z_wrap,
                       float* out) {
  const FadedCell cx = faded_cell(x, x_wrap), cz = faded_cell(z, z_wrap);
  for (int i = 0; i < count; ++i) out[i] = noise_of_cells(cx, faded_cell(ys[i], y_wrap), cz);
}

}  // namespace garagegen
