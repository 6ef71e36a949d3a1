#include "support/gradient_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace garagegen {
namespace {

// Classic improved noise written the textbook way, in double, over the same tables: a
// check of the hash chain, the corner offsets and the blend order, not of rounding.
double reference_noise(double x, double y, double z, int mask_x, int mask_y, int mask_z) {
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
  auto grad = [](int hash, double dx, double dy, double dz) {
    const auto& g = noise_gradients[noise_gradient_index[hash & 63]];
    return g[0] * dx + g[1] * dy + g[2] * dz;
  };
  const auto& p = noise_permutation;
  int fx = static_cast<int>(std::floor(x)), fy = static_cast<int>(std::floor(y)), fz = static_cast<int>(std::floor(z));
  int X0 = fx & mask_x, X1 = (fx + 1) & mask_x, Y0 = fy & mask_y, Y1 = (fy + 1) & mask_y;
  int Z0 = fz & mask_z, Z1 = (fz + 1) & mask_z;
  x -= fx, y -= fy, z -= fz;
  double u = fade(x), v = fade(y), w = fade(z);
  int A = p[X0], B = p[X1];
  int AA = p[A + Y0], AB = p[A + Y1], BA = p[B + Y0], BB = p[B + Y1];
  return lerp(w,
              lerp(v, lerp(u, grad(p[AA + Z0], x, y, z), grad(p[BA + Z0], x - 1, y, z)),
                   lerp(u, grad(p[AB + Z0], x, y - 1, z), grad(p[BB + Z0], x - 1, y - 1, z))),
              lerp(v, lerp(u, grad(p[AA + Z1], x, y, z - 1), grad(p[BA + Z1], x - 1, y, z - 1)),
                   lerp(u, grad(p[AB + Z1], x, y - 1, z - 1), grad(p[BB + Z1], x - 1, y - 1, z - 1))));
}

TEST(NoisePermutation, BeginsWithTheFixedEntriesAndRepeatsAPermutation) {
  const int32_t first[16] = {23, 125, 161, 52, 103, 117, 70, 37, 247, 101, 203, 169, 124, 126, 44, 123};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(noise_permutation[i], first[i]) << i;
  int seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    ASSERT_GE(noise_permutation[i], 0);
    ASSERT_LE(noise_permutation[i], 255);
    ++seen[noise_permutation[i]];
    EXPECT_EQ(noise_permutation[i + 256], noise_permutation[i]) << i;
  }
  for (int v = 0; v < 256; ++v) EXPECT_EQ(seen[v], 1) << v;
  // The entries beyond the fixed sixteen decide every map's floor colours: pin a few.
  EXPECT_EQ(noise_permutation[16], 221);
  EXPECT_EQ(noise_permutation[128], 226);
  EXPECT_EQ(noise_permutation[255], 157);
}

TEST(NoiseGradientIndex, ChoosesFourGradientsSixTimesAndTheRestFive) {
  const uint8_t first16[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 9, 1, 11};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(noise_gradient_index[i], first16[i]) << i;
  for (int i = 16; i < 64; ++i) EXPECT_EQ(noise_gradient_index[i], (i - 16) % 12) << i;
  int count[12] = {};
  for (uint8_t g : noise_gradient_index) ++count[g];
  for (int g = 0; g < 12; ++g) EXPECT_EQ(count[g], (g == 0 || g == 1 || g == 9 || g == 11) ? 6 : 5) << g;
  // Every gradient is a cube edge direction: two components of magnitude 1, one 0.
  for (const auto& g : noise_gradients) EXPECT_EQ(std::fabs(g[0]) + std::fabs(g[1]) + std::fabs(g[2]), 2.0f);
  EXPECT_EQ(noise_gradients[9][1], -1.0f);
  EXPECT_EQ(noise_gradients[9][2], 1.0f);
}

TEST(PerlinNoise3, IsZeroAtLatticePoints) {
  const float points[][3] = {{0, 0, 0}, {1, 2, 3}, {255, 255, 255}, {17, 300, 5}, {-3, -7, 100}, {511, 0, 42}};
  for (const auto& p : points) {
    EXPECT_EQ(perlin_noise3(p[0], p[1], p[2], 512, 512, 0), 0.0f);
    EXPECT_EQ(perlin_noise3(p[0], p[1], p[2], 7, 0, 256), 0.0f);
  }
}

TEST(PerlinNoise3, MatchesTextbookImprovedNoiseOverTheSameTables) {
  const float points[][3] = {{0.5f, 0.25f, 0.75f}, {3.1f, 7.9f, 100.3f}, {200.6f, 12.2f, 0.05f},
                             {254.9f, 255.5f, 106.254f}, {18.0f, 44.0f, 106.25419f}, {99.99f, 0.01f, 1.5f}};
  for (const auto& p : points) {
    double expected = reference_noise(p[0], p[1], p[2], 255, 255, 255);
    EXPECT_NEAR(perlin_noise3(p[0], p[1], p[2], 256, 256, 256), expected, 1e-5) << p[0] << "," << p[1];
    // A wrap of 7 on x masks with 6 (the lattice keeps its low bits).
    double wrapped = reference_noise(p[0], p[1], p[2], 6, 255, 255);
    EXPECT_NEAR(perlin_noise3(p[0], p[1], p[2], 7, 300, 0), wrapped, 1e-5);
  }
}

TEST(PerlinNoise3, RepeatsEveryWrapUnitsAndEvery256AboveThat) {
  const float x = 3.375f, y = 10.625f, z = 5.8125f;
  // A wrap of w from 1 to 256 makes a shift of w along that axis invisible.
  for (int w : {1, 2, 8, 64, 256}) {
    const float shift = static_cast<float>(w);
    EXPECT_EQ(perlin_noise3(x + shift, y, z, w, 0, 0), perlin_noise3(x, y, z, w, 0, 0)) << w;
    EXPECT_EQ(perlin_noise3(x, y + shift, z, 0, w, 0), perlin_noise3(x, y, z, 0, w, 0)) << w;
    EXPECT_EQ(perlin_noise3(x, y, z + shift, 0, 0, w), perlin_noise3(x, y, z, 0, 0, w)) << w;
  }
  // Above 256 the period is 256: a wrap of 256 equals a wrap of 1000.
  EXPECT_EQ(perlin_noise3(x, y, z, 1000, 1000, 1000), perlin_noise3(x, y, z, 256, 256, 256));
  EXPECT_EQ(perlin_noise3(x + 256, y, z, 1000, 0, 0), perlin_noise3(x, y, z, 1000, 0, 0));
  EXPECT_EQ(perlin_noise3(x, y, z, 512, 512, 0), perlin_noise3(x, y, z, 256, 256, 0));
}

TEST(PerlinNoise3, WholeXAndYDependOnlyOnTheZBlend) {
  // u = v = 0: the result is lerp(N(0,0,0), N(0,0,1), w), each corner zf * gz or
  // (zf - 1) * gz with gz in {-1, 0, 1}.
  const float zf = 0.25f;
  const float w = ((6.0f * zf - 15.0f) * zf + 10.0f) * zf * zf * zf;
  for (int x = 0; x < 40; x += 3) {
    float n = perlin_noise3(static_cast<float>(x), 7.0f, 9.0f + zf, 512, 512, 0);
    bool found = false;
    for (int g0 = -1; g0 <= 1; ++g0)
      for (int g1 = -1; g1 <= 1; ++g1) {
        float a = zf * static_cast<float>(g0), b = (zf - 1.0f) * static_cast<float>(g1);
        if (n == (b - a) * w + a) found = true;
      }
    EXPECT_TRUE(found) << x << " gives " << n;
  }
}

TEST(PerlinNoise3, KeepsEveryLookupInsideTheTableForAnyInput) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Coordinates an unwrapped axis (or any axis) may be handed; none may index outside
  // the table or convert a floor undefinedly (the sanitizer build checks both).
  const float coordinates[] = {1e30f, -1e30f, nan, inf, -inf, 256.0f, 256.5f, -0.5f, -300.25f,
                               2147483648.0f, -2147483904.0f, 2147483520.0f, 3.4e38f, -3.4e38f};
  const int32_t wraps[] = {0, -1, -256, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1,
                           255, 256, 257};
  for (float c : coordinates) {
    for (int32_t w : wraps) {
      float n = perlin_noise3(c, 0.5f, c, w, 512, w);
      EXPECT_TRUE(std::isfinite(n)) << c << " wrap " << w;
      EXPECT_LE(std::fabs(n), 1.5f);
    }
  }
  // Huge and non-finite values are whole (or treated as 0): with whole x and y too, 0.
  for (float c : {1e30f, -1e30f, nan, inf, -inf}) EXPECT_EQ(perlin_noise3(3.0f, 4.0f, c, 512, 512, 0), 0.0f) << c;
}

TEST(PerlinNoise3, ReducesAnUnwrappedAxisModulo256) {
  // The floor shade's z reaches exactly 256.0 when its draw lies within 2^-25 of 1.
  EXPECT_EQ(perlin_noise3(10.0f, 20.0f, 256.0f, 512, 512, 0), 0.0f);
  EXPECT_EQ(perlin_noise3(1.5f, 2.25f, 256.0f, 0, 0, 0), perlin_noise3(1.5f, 2.25f, 0.0f, 0, 0, 0));
  EXPECT_EQ(perlin_noise3(1.5f, 2.25f, 300.75f, 0, 0, 0), perlin_noise3(1.5f, 2.25f, 44.75f, 0, 0, 0));
  EXPECT_EQ(perlin_noise3(1.5f, 2.25f, -0.25f, 0, 0, 0), perlin_noise3(1.5f, 2.25f, 255.75f, 0, 0, 0));
}

TEST(PerlinNoise3Row, GivesPerlinNoise3OfEachPointBitForBit) {
  // Rows along y of ordinary, whole, negative and huge coordinates, under several wraps;
  // the bits are compared, so that even the sign of a zero must agree.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float ys[600];
  for (int i = 0; i < 600; ++i) ys[i] = static_cast<float>(i) * 0.37f - 40.0f;
  ys[5] = nan;
  ys[6] = 1e30f;
  ys[7] = -2147483904.0f;
  for (float x : {0.0f, 3.0f, 17.625f, -5.5f, 300.1f, 1e30f, nan}) {
    for (float z : {0.0f, 106.25418853759766f, -0.75f, 256.0f}) {
      for (int32_t wrap : {0, 512, 256, 7, -3}) {
        float out[600];
        perlin_noise3_row(x, ys, 600, z, wrap, wrap == 7 ? 9 : wrap, 0, out);
        for (int i = 0; i < 600; ++i) {
          const float one = perlin_noise3(x, ys[i], z, wrap, wrap == 7 ? 9 : wrap, 0);
          uint32_t row_bits, one_bits;
          std::memcpy(&row_bits, &out[i], 4);
          std::memcpy(&one_bits, &one, 4);
          ASSERT_EQ(row_bits, one_bits) << x << " " << ys[i] << " " << z << " wrap " << wrap;
        }
      }
    }
  }
}

}  // namespace
}  // namespace garagegen
