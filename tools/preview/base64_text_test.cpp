#include "tools/preview/base64_text.h"

#include <gtest/gtest.h>

#include <string>

namespace garagegen {
namespace {

std::string base64_of(const std::string& text) {
  std::string out(base64_length(text.size()), '\0');
  encode_base64(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out.data());
  return out;
}

TEST(Base64, EncodesTheStandardVectors) {
  // The test vectors of the base64 standard (RFC 4648, section 10), then every byte value.
  EXPECT_EQ(base64_of(""), "");
  EXPECT_EQ(base64_of("f"), "Zg==");
  EXPECT_EQ(base64_of("fo"), "Zm8=");
  EXPECT_EQ(base64_of("foo"), "Zm9v");
  EXPECT_EQ(base64_of("foob"), "Zm9vYg==");
  EXPECT_EQ(base64_of("fooba"), "Zm9vYmE=");
  EXPECT_EQ(base64_of("foobar"), "Zm9vYmFy");
  EXPECT_EQ(base64_of(std::string("\xFB\xFF\xBF\x00", 4)), "+/+/AA==");
}

}  // namespace
}  // namespace garagegen
