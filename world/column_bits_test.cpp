/*
 * Checks flag packing and the surface rule against column words worked out by hand.
 */
#include "world/column_bits.h"

#include <gtest/gtest.h>

namespace garagegen {
namespace {

TEST(PackSolidFlags, PutsFlagZIntoBitZ) {
  // 0 and 63 are the word's ends; 7 and 8, and 56, sit at edges of the groups of eight, where a
  // wrong byte order or group shift would move a bit.
  const int solid[] = {0, 7, 8, 31, 56, 63};
  uint8_t flags[64] = {};
  uint64_t expected = 0;
  for (int z : solid) {
    flags[z] = 1;
    expected |= uint64_t{1} << z;
  }
  EXPECT_EQ(pack_solid_flags(flags), expected);
  // With every flag set, a carry between partial products would spoil the result.
  uint8_t all[64];
  for (uint8_t& flag : all) flag = 1;
  EXPECT_EQ(pack_solid_flags(all), ~uint64_t{0});
}

TEST(SurfaceOf, KeepsSolidVoxelsWithAnAirFace) {
  struct Case {
    const char* what;
    uint64_t column, west, east, north, south, surface;
  };
  const uint64_t all = kOutsideColumn;
  // In the first case voxel 1 borders air at 0 and voxel 4 at 5, hence 0b10010; the second gives 0
  // because nothing beyond z 0 or 63 counts as air.
  const Case cases[] = {
      {"enclosed on all sides: only the ends of the run show", 0b11110, all, all, all, all, 0b10010},
      {"a whole solid column among solid ones hides everything", all, all, all, all, all, 0},
      {"an air cell beside z 2 shows it", all, all, ~uint64_t{0b100}, all, all, 0b100},
      {"air is never solid surface", 0, 0, 0, 0, 0, 0},
      {"a lone voxel shows", 0b1000, 0, 0, 0, 0, 0b1000},
  };
  for (const Case& c : cases) EXPECT_EQ(surface_of(c.column, c.west, c.east, c.north, c.south), c.surface) << c.what;
}

}  // namespace
}  // namespace garagegen
