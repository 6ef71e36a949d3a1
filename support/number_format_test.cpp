/*
 * Table tests of the number texts: each row holds an input and the exact text expected for it. The
 * first test covers grouping alone, the second the noun and then the whole phrase built from both.
 */
#include "support/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace garagegen {
namespace {

TEST(GroupedNumber, CommasEveryThreeDigitsFromTheRight) {
  struct Case {
    int64_t value;
    const char* text;
  };
  // The rows sit on both sides of the first comma, 999 and 1000, and end with the two limits of
  // the type.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-1234, "-1,234"},
      {10485760, "10,485,760"},  // the size limit as the messages give it
      {100000, "100,000"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(grouped_number(c.value), c.text) << c.value;
}

TEST(Counted, SingularForOneOnlyAndTheFigureGroupedAsEver) {
  struct Case {
    int64_t count;
    const char* singular;
    const char* noun;
    const char* text;
  };
  // Just 1 takes the singular: 0 and -1 get the s, and "spawn place" gets it at its end.
  const Case cases[] = {
      {1, "byte", "byte", "1 byte"},
      {0, "byte", "bytes", "0 bytes"},
      {2, "byte", "bytes", "2 bytes"},
      {-1, "place", "places", "-1 places"},
      {11, "island", "islands", "11 islands"},
      {1001, "spawn place", "spawn places", "1,001 spawn places"},
      {1234567, "candidate", "candidates", "1,234,567 candidates"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noun_for(c.count, c.singular), c.noun) << c.count;
    EXPECT_EQ(counted(c.count, c.singular), c.text) << c.count;
  }
}

}  // namespace
}  // namespace garagegen
