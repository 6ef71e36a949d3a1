/*
 * Pins the generators' exact output, since a change to a constant, a shift or the order of draws
 * would change what every seed produces. The tests cover the LCG, the main stream, the scaled and
 * ranged draws built on it, and the shuffle with its exchange routine. Each builds its own
 * RandomState, so they can run in any order.
 */
#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace garagegen {
namespace {

TEST(LcgNext, FromZeroGivesTheKnownSequence) {
  RandomState random;
  EXPECT_EQ(lcg_next(random), 0x2C707386u);
  EXPECT_EQ(lcg_next(random), 0x67CF70CFu);
  EXPECT_EQ(lcg_next(random), 0x99E68C77u);
}

// Seeding already twists the block eight times and leaves it marked used up, so the first draw
// here twists once more before tempering word 0.
TEST(RandomU32, SeedOneGivesTheKnownSequence) {
  RandomState random;
  random_seed(random, 1);
  EXPECT_EQ(random_u32(random), 1782649530u);
  EXPECT_EQ(random_u32(random), 1357951247u);
  EXPECT_EQ(random_u32(random), 3775162501u);
}

TEST(RandomU32, NeverSeededBehavesAsSeedZero) {
  RandomState never;
  EXPECT_EQ(random_u32(never), 3970344436u);
  EXPECT_EQ(random_u32(never), 2468795490u);
  EXPECT_EQ(random_u32(never), 4150360804u);
  RandomState zero;
  random_seed(zero, 0);
  EXPECT_EQ(random_u32(zero), 3970344436u);
}

// Seeding borrows the LCG to fill the 624 state words, so it must put the caller's state back.
TEST(RandomSeed, LeavesTheLcgStateUnchanged) {
  RandomState random;
  random.lcg_seed = 12345;
  random_seed(random, 99);
  EXPECT_EQ(random.lcg_seed, 12345u);
}

TEST(RandomUnit, FirstDrawAfterSeedOne) {
  RandomState random;
  random_seed(random, 1);
  EXPECT_DOUBLE_EQ(random_unit(random), 0.4150554374791682);
}

TEST(RandomRange, FirstDrawAfterSeedOne) {
  RandomState random;
  random_seed(random, 1);
  // The first draw is 1782649530 and the span 256 - 170 + 1 = 87; the remainder is 42, and 170 +
  // 42 = 212.
  EXPECT_EQ(random_range(random, 170, 256), 212);
}

TEST(RandomRange, SingleValueRangeStillConsumesOneDraw) {
  RandomState a;
  RandomState b;
  random_seed(a, 7);
  random_seed(b, 7);
  EXPECT_EQ(random_range(a, 5, 5), 5);
  // Keeps b level with a, whose draw was taken although a span of 1 leaves only one answer.
  random_u32(b);
  EXPECT_EQ(random_u32(a), random_u32(b));
}

TEST(RandomRange, WholeThirtyTwoBitRangeDoesNotDivideByZero) {
  RandomState random;
  random_seed(random, 1);
  EXPECT_EQ(random_range(random, INT32_MIN, INT32_MAX), static_cast<int32_t>(1782649530u + 0x80000000u));
}

TEST(RandomUnit, NeverReachesOne) {
  RandomState random;
  random_seed(random, 3);
  for (int i = 0; i < 100000; ++i) ASSERT_LT(random_unit(random), 1.0);
  // The loop is unlikely to meet the largest draw, so its product is checked directly.
  EXPECT_LT(0xFFFFFFFFu * 2.3283064365386963e-10, 1.0);
}

TEST(ShuffleArray, TenIntegersWithSeedOne) {
  RandomState random;
  random.lcg_seed = 777;
  std::vector<int32_t> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  shuffle_array(random, values.data(), 10, sizeof(int32_t), 1);
  // The first LCG value from seed 1 is 0xF05FF3BE, which is 8 mod 10, so elements 9 and 8 change
  // places and 8 ends up last.
  EXPECT_EQ(values, (std::vector<int32_t>{9, 0, 6, 4, 3, 7, 5, 1, 2, 8}));
  EXPECT_EQ(random.lcg_seed, 777u);
}

// Records of 16 bytes (the parking spaces' size) take the same exchanges as the integers
// above, and every field of a record moves with it.
TEST(ShuffleArray, SixteenByteRecordsMoveWholeInTheSameOrder) {
  struct Record {
    int32_t index, twice, negated, tag;
  };
  // Keeps the records on shuffle_array's separate branch for 16-byte elements.
  static_assert(sizeof(Record) == 16);
  RandomState random;
  random.lcg_seed = 777;
  std::vector<Record> records;
  for (int32_t i = 0; i < 10; ++i) records.push_back({i, 2 * i, -i, 1000 + i});
  shuffle_array(random, records.data(), 10, sizeof(Record), 1);
  const int32_t expected[] = {9, 0, 6, 4, 3, 7, 5, 1, 2, 8};
  for (int n = 0; n < 10; ++n) {
    const Record& r = records[static_cast<size_t>(n)];
    EXPECT_EQ(r.index, expected[n]) << n;
    EXPECT_EQ(r.twice, 2 * r.index);
    EXPECT_EQ(r.negated, -r.index);
    EXPECT_EQ(r.tag, 1000 + r.index);
  }
  EXPECT_EQ(random.lcg_seed, 777u);
}

TEST(ShuffleArray, TwoElementsWithSeedOneAreExchanged) {
  RandomState random;
  std::vector<int32_t> values = {1, 2};
  shuffle_array(random, values.data(), 2, sizeof(int32_t), 1);
  EXPECT_EQ(values, (std::vector<int32_t>{2, 1}));
}

TEST(ShuffleArray, SeedZeroContinuesTheLcgAndCountsBelowTwoDrawNothing) {
  RandomState random;
  int32_t one = 5;
  shuffle_array(random, &one, 1, sizeof(int32_t), 0);
  // The exchange loop starts at count and stops below 2, so the null base is never read.
  shuffle_array(random, nullptr, 0, sizeof(int32_t), 0);
  EXPECT_EQ(random.lcg_seed, 0u);
  std::vector<int32_t> values = {0, 1, 2};
  shuffle_array(random, values.data(), 3, sizeof(int32_t), 0);
  EXPECT_NE(random.lcg_seed, 0u);
}

TEST(SwapElements, ExchangesBlocksOfEverySize) {
  // Sizes on both sides of the 256-byte scratch block, and the word sizes.
  for (size_t size : {1u, 4u, 8u, 12u, 256u, 257u, 600u}) {
    std::vector<unsigned char> a(size), b(size);
    for (size_t i = 0; i < size; ++i) {
      a[i] = static_cast<unsigned char>(i);
      // i mod 256 and 255 minus it are never equal, so a byte left unexchanged shows up.
      b[i] = static_cast<unsigned char>(255 - i % 256);
    }
    auto a0 = a, b0 = b;
    swap_elements(a.data(), b.data(), size);
    EXPECT_EQ(a, b0) << size;
    EXPECT_EQ(b, a0) << size;
  }
  int same = 3;
  swap_elements(&same, &same, sizeof same);
  EXPECT_EQ(same, 3);
}

}  // namespace
}  // namespace garagegen
