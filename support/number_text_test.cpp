#include "support/number_text.h"

#include <string_view>

#include <gtest/gtest.h>

namespace garagegen {
namespace {

TEST(TextToInt, ReadsLikeAtoiAndSaturates) {
  struct Case {
    std::string_view text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {"-42", -42},
      {"+7", 7},
      {" +12abc", 12},                 // leading blank, sign, digits up to the first non-digit
      {"\t\n\v\f\r 5", 5},             // every white space that isspace knows
      {"abc", 0},                      // no digits: 0, silently
      {"", 0},
      {"-", 0},                        // a sign alone
      {"+-3", 0},                      // one sign only
      {"- 3", 0},                      // no blank between sign and digits
      {"0042", 42},
      {"12 34", 12},
      {"2147483647", 2147483647},      // the largest value, exactly
      {"-2147483648", -2147483647 - 1},  // the smallest value, exactly
      {"2147483648", 2147483647},      // one past: saturates
      {"-2147483649", -2147483647 - 1},
      {"99999999999", 2147483647},     // -s 99999999999
      {"-99999999999", -2147483647 - 1},  // -n -99999999999
      {"000000000000000000000000000001", 1},       // many leading zeros are no overflow
      {"123456789012345678901234567890", 2147483647},  // far past every 64-bit value
  };
  for (const Case& t : cases) EXPECT_EQ(text_to_int(t.text), t.value) << "'" << t.text << "'";
}

}  // namespace
}  // namespace garagegen
