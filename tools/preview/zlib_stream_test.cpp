#include "tools/preview/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace garagegen {
namespace {

// zlib's own one-call decoder, which checks the header and the Adler-32 of the whole.
std::vector<uint8_t> inflate_for_test(const std::vector<uint8_t>& stream, size_t size) {
  std::vector<uint8_t> bytes(size + 1);
  uLongf length = static_cast<uLongf>(bytes.size());
  if (uncompress(bytes.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return {0xEE};
  bytes.resize(length);
  return bytes;
}

TEST(ZlibCompress, InflatesBackExactlyAcrossPieceBoundaries) {
  std::mt19937 random(7);
  // Repetitive text with noise, so that matches reach back across piece boundaries.
  std::vector<uint8_t> source(3 * kZlibPieceBytes + 12345);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint8_t>(random() % 16 == 0 ? random() : "garage deck "[i % 12]);
  const size_t kSizes[] = {
      0, 1, 2, 100, kZlibPieceBytes - 1, kZlibPieceBytes, kZlibPieceBytes + 1, 2 * kZlibPieceBytes, source.size()};
  for (size_t size : kSizes) {
    const std::vector<uint8_t> bytes(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(size));
    for (int level : {1, kPageZlibLevel, 9}) {
      if (level == 9 && size > 100) continue;  // slow on so repetitive a text, and no different in kind
      bool no_memory = true;
      const std::vector<uint8_t> stream = zlib_compress(bytes, level, &no_memory);
      EXPECT_FALSE(no_memory);
      ASSERT_GE(stream.size(), 6u) << size;
      EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0) << "header check bits";
      EXPECT_EQ(stream[0], 0x78) << "deflate, 32 KiB window";
      EXPECT_EQ(inflate_for_test(stream, size), bytes) << size << " bytes at level " << level;
    }
  }
}

TEST(ZlibCompress, PiecesCostLittleAgainstOneStreamAndGiveTheSameBytesEachTime) {
  std::mt19937 random(11);
  std::vector<uint8_t> bytes(2 * kZlibPieceBytes + 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(random() % 16 == 0 ? random() : i / 5);
  const std::vector<uint8_t> stream = zlib_compress(bytes, kPageZlibLevel, nullptr);
  std::vector<uint8_t> whole(compressBound(static_cast<uLong>(bytes.size())));
  uLongf length = static_cast<uLongf>(whole.size());
  ASSERT_EQ(compress2(whole.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), kPageZlibLevel), Z_OK);
  EXPECT_LE(stream.size(), length + length / 100);
  for (int round = 0; round < 2; ++round) EXPECT_EQ(zlib_compress(bytes, kPageZlibLevel, nullptr), stream);
}

// Rows are packed each behind a byte of 0, as if that stream lay in memory: the same bytes
// come back, across pieces that start inside a row or on its lead byte.
TEST(ZlibCompress, RowsInflateToEachRowBehindAZeroByte) {
  std::mt19937 random(5);
  struct Case {
    size_t row_bytes, count, piece_bytes;
  };
  const Case kCases[] = {{1536, 200, 32768}, {32767, 3, 32768}, {3, 40000, 40000}, {0, 5, 32768}, {10, 1, 1}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> pixels(c.row_bytes * c.count);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(random() % 8 == 0 ? random() : i / 7);
    std::vector<uint8_t> laid_out;
    for (size_t row = 0; row < c.count; ++row) {
      laid_out.push_back(0);
      laid_out.insert(laid_out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(row * c.row_bytes),
                      pixels.begin() + static_cast<std::ptrdiff_t>((row + 1) * c.row_bytes));
    }
    bool no_memory = true;
    const std::vector<uint8_t> stream = finish_zlib_packing(
        start_zlib_packing(ZlibRows{pixels.data(), c.row_bytes, c.count}, 3, c.piece_bytes), &no_memory);
    EXPECT_FALSE(no_memory);
    EXPECT_EQ(inflate_for_test(stream, laid_out.size()), laid_out) << c.row_bytes << " x " << c.count;
    // Nearly as small as the laid-out stream packed in one go.
    std::vector<uint8_t> whole(compressBound(static_cast<uLong>(laid_out.size())));
    uLongf length = static_cast<uLongf>(whole.size());
    ASSERT_EQ(compress2(whole.data(), &length, laid_out.data(), static_cast<uLong>(laid_out.size()), 3), Z_OK);
    EXPECT_LE(stream.size(), length + length / 50 + 64) << c.row_bytes << " x " << c.count;
  }
}

TEST(ZlibCompress, RefusesLevelsOutsideZeroToNine) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  bool no_memory = true;
  EXPECT_TRUE(zlib_compress(bytes, 10, &no_memory).empty());
  EXPECT_FALSE(no_memory);
  EXPECT_TRUE(zlib_compress(bytes, -1, nullptr).empty());
  EXPECT_EQ(inflate_for_test(zlib_compress(bytes, 0, nullptr), 3), bytes);
}

}  // namespace
}  // namespace garagegen
