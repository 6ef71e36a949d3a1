#include "garage/floor_shade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "support/gradient_noise.h"
#include "support/random.h"

namespace garagegen {
namespace {

// The garage's own call: 512 columns span 512 lattice units, values from 5 to 25.
FloorShadeField garage_field(float z) {
  FloorShadeField field;
  generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, z);
  return field;
}

float garage_z_for_seed(int32_t seed) {
  RandomState random;
  random_seed(random, seed);
  return static_cast<float>(random_unit(random) * 256.0);
}

// The value of (x, y) worked out on its own, step by step as the field's comment says.
float plain_value(int x, int y, int32_t period, float lo, float hi, float k, float x_offset, float y_offset,
                  float z) {
  const float sx = static_cast<float>(static_cast<double>(period) * (1.0 / 512.0));
  const float nx = static_cast<float>(static_cast<double>(x) * sx + x_offset);
  const float ny = static_cast<float>(static_cast<double>(y) * sx + y_offset);
  const double t = (static_cast<double>(perlin_noise3(nx, ny, z, period, period, 0)) *
                        static_cast<double>(0.8333333f) + 1.0) * 0.5;
  const double shaped = t + (t * t * t - t) * static_cast<double>(k);
  return static_cast<float>(static_cast<double>(lo) + shaped * static_cast<double>(hi - lo));
}

TEST(GenerateFloorShade, EveryValueIsItsOwnNoiseSample) {
  // The garage's field (whole lattice coordinates, which repeat after 256 columns), one
  // moved by whole units, and fields whose coordinates are not whole on one axis or both.
  struct Case {
    int32_t period;
    float x_offset, y_offset, k;
  };
  const float z = garage_z_for_seed(5);
  for (const Case& c : {Case{512, 0.0f, 0.0f, 0.0f}, Case{512, 3.0f, -7.0f, 0.5f}, Case{512, 0.5f, 0.0f, 0.0f},
                        Case{512, 0.0f, 0.25f, 0.0f}, Case{300, 0.0f, 0.0f, 0.0f}}) {
    FloorShadeField field;
    generate_floor_shade(field, c.period, c.period, 5.0f, 25.0f, c.k, c.x_offset, c.y_offset, z);
    for (int x = 0; x < 512; x += 3)
      for (int y = 0; y < 512; y += 5)
        ASSERT_EQ(field.values[x * 512 + y], plain_value(x, y, c.period, 5.0f, 25.0f, c.k, c.x_offset, c.y_offset, z))
            << c.period << " " << c.x_offset << " " << c.y_offset << " at " << x << "," << y;
  }
}

TEST(GenerateFloorShade, SeedOneGivesTheNineKnownValues) {
  const float z = garage_z_for_seed(1);
  EXPECT_EQ(static_cast<double>(z), 106.25418853759766);
  FloorShadeField field = garage_field(z);
  std::set<float> distinct(field.values.begin(), field.values.end());
  // The nine values for seed 1, rounded to six decimals.
  const double expected[9] = {12.439373, 13.110495, 13.781616, 14.328878, 15.0,
                              15.671122, 16.218384, 16.889505, 17.560627};
  ASSERT_EQ(distinct.size(), 9u);
  int i = 0;
  for (float v : distinct) EXPECT_NEAR(v, expected[i++], 5e-7);
}

TEST(GenerateFloorShade, RepeatsEvery256ColumnsAndStaysInsideTheRange) {
  FloorShadeField field = garage_field(garage_z_for_seed(7));
  const float lowest = 5.0f + 20.0f / 12.0f, highest = 25.0f - 20.0f / 12.0f;
  for (int x = 0; x < 512; ++x) {
    for (int y = 0; y < 512; ++y) {
      float v = field.values[x * 512 + y];
      ASSERT_GT(v, lowest) << x << "," << y;
      ASSERT_LT(v, highest) << x << "," << y;
      ASSERT_EQ(v, field.values[(x % 256) * 512 + (y % 256)]) << x << "," << y;
    }
  }
  std::set<float> distinct(field.values.begin(), field.values.end());
  EXPECT_LE(distinct.size(), 9u);
  EXPECT_GE(distinct.size(), 2u);  // neighbouring samples are unrelated: not one flat value
}

TEST(GenerateFloorShade, IsTheMidpointWhereTheNoiseIsZero) {
  // A whole z puts every sample on a lattice point; z = 256.0 is where a draw within 2^-25
  // of 1 rounds to, outside the unwrapped axis's [0, 256).
  for (float z : {0.0f, 106.0f, 256.0f}) {
    FloorShadeField field = garage_field(z);
    for (float v : field.values) ASSERT_EQ(v, 15.0f) << z;
  }
}

TEST(GenerateFloorShade, GivesTheSameFieldForTheSameSeedAndAnotherForAnother) {
  FloorShadeField a = garage_field(garage_z_for_seed(3));
  FloorShadeField b = garage_field(garage_z_for_seed(3));
  EXPECT_EQ(a.values, b.values);
  FloorShadeField c = garage_field(garage_z_for_seed(4));
  EXPECT_NE(a.values, c.values);
}

TEST(GenerateFloorShade, ShapesWithKAndUsesThePeriodAsWrap) {
  // k = 1 gives lo + t^3 (hi - lo): with the noise 0 (whole z), t = 0.5 and 10 + 0.125 * 80.
  FloorShadeField field;
  generate_floor_shade(field, 512, 512, 10.0f, 90.0f, 1.0f, 0.0f, 0.0f, 3.0f);
  for (float v : field.values) ASSERT_EQ(v, 20.0f);
  // An x offset of one lattice unit moves the field by one column (sx = 1), and the
  // wrap brings column 511 + 1 back to column 0's cell.
  const float z = 42.6875f;
  FloorShadeField plain = garage_field(z);
  generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 1.0f, 0.0f, z);
  for (int x = 0; x < 512; ++x)
    for (int y = 0; y < 512; ++y) ASSERT_EQ(field.values[x * 512 + y], plain.values[((x + 1) % 512) * 512 + y]);
  // Half a unit per column (a period of 256) samples between lattice points as well.
  generate_floor_shade(field, 256, 256, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, z);
  std::set<float> distinct(field.values.begin(), field.values.end());
  EXPECT_GT(distinct.size(), 9u);
}

}  // namespace
}  // namespace garagegen
