/*
 * Pins the byte layout of the fixed-width encoders against literal byte lists, then checks that
 * the decoders and the appending helpers keep to the same layout.
 */
#include "support/byte_coding.h"

#include <gtest/gtest.h>

namespace garagegen {
namespace {

// The least significant byte comes first, whatever the host's byte order.
TEST(ByteCoding, PutsTheLowByteFirst) {
  uint8_t bytes[8];
  encode_fixed16(bytes, 0x1234);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 2), (std::vector<uint8_t>{0x34, 0x12}));
  encode_fixed32(bytes, 0x6C78764B);  // the KV6 magic reads "Kvxl"
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{'K', 'v', 'x', 'l'}));
  encode_fixed64(bytes, 0x0807060504030201ull);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ByteCoding, DecodesWhatItEncodes) {
  // Bytes of 0x80 and above show that each is widened unsigned: a sign-extended 0xff in the low
  // place would turn 0x01ff into 0xffff.
  const uint8_t bytes[] = {0xff, 0x01, 0x80, 0x7f, 0x00, 0x10, 0x20, 0xfe};
  EXPECT_EQ(decode_fixed16(bytes), 0x01ffu);
  EXPECT_EQ(decode_fixed32(bytes), 0x7f8001ffu);
  EXPECT_EQ(decode_fixed64(bytes), 0xfe2010007f8001ffull);
  std::vector<uint8_t> out;
  put_fixed32(out, 0xdeadbeef);
  put_fixed16(out, 0xabcd);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xef, 0xbe, 0xad, 0xde, 0xcd, 0xab}));
  EXPECT_EQ(decode_fixed32(out.data()), 0xdeadbeefu);
  // The 16-bit value starts at offset 4, since each put appends right behind the bytes already
  // there, without padding.
  EXPECT_EQ(decode_fixed16(out.data() + 4), 0xabcdu);
}

}  // namespace
}  // namespace garagegen
