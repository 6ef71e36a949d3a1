/*
 * Runs the span walk on small hand-made columns: whole ones must give their span count and end,
 * cut ones 0 with the position unmoved.
 */
#include "world/map_spans.h"

#include <gtest/gtest.h>

#include <vector>

namespace garagegen {
namespace {

TEST(SkipColumn, StepsOverEverySpanOrRefusesAColumnCutShort) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int spans;   // 0: refused
    size_t end;  // where *pos ends
  };
  // In the third case N = 2 takes 8 bytes and the last span, with E < S, only its 4-byte header:
  // 12.
  const Case cases[] = {
      {"last span, two top colours", {0, 10, 11, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 1, 12},
      {"last span, empty top run (E = S - 1)", {0, 64, 63, 0}, 1, 4},
      {"a span of N = 2, then the last", {2, 5, 5, 0, 9, 9, 9, 9, 0, 20, 19, 7}, 2, 12},
      {"bytes after the column stay", {0, 64, 63, 0, 0xff}, 1, 4},
      {"header cut short", {0, 64, 63}, 0, 0},
      {"top colours cut short", {0, 10, 11, 0, 1, 1, 1, 1, 2, 2}, 0, 0},
      {"N runs past the end", {3, 5, 5, 0, 9, 9, 9, 9}, 0, 0},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    EXPECT_EQ(skip_column(c.bytes, &pos), c.spans) << c.what;
    EXPECT_EQ(pos, c.end) << c.what;
  }
}

TEST(SpanHeaderAt, ReadsNSEAInThatOrder) {
  const std::vector<uint8_t> bytes = {9, 1, 2, 3, 4, 5};
  // Starting at 1 proves the offset reaches all four reads: the 9 must not appear.
  std::optional<SpanHeader> header = span_header_at(bytes, 1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->n, 1);
  EXPECT_EQ(header->s, 2);
  EXPECT_EQ(header->e, 3);
  EXPECT_EQ(header->a, 4);
  // 6 - 3 leaves three bytes, one short of a header.
  EXPECT_FALSE(span_header_at(bytes, 3));
}

}  // namespace
}  // namespace garagegen
