#include "world/map_reader.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "support/byte_coding.h"
#include "support/number_format.h"
#include "world/map_spans.h"

namespace garagegen {

namespace {

std::string format(const char* pattern, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0) {
  char text[200];
  std::snprintf(text, sizeof text, pattern, a, b, c, d, e);
  return text;
}

// Prefixes a rule's text with the column and span it was found in.
bool refuse(std::string* reason, int x, int y, int span, const std::string& rule) {
  if (reason) *reason = format("column (%d, %d), span %d: ", x, y, span) + rule;
  return false;
}

// Bits first..first + count - 1 of a column word. REQUIRES: 0 <= first, 0 <= count,
// first + count <= 64.
inline uint64_t bit_run(int first, int count) {
  return count == 0 ? 0 : (~uint64_t{0} >> (64 - count)) << first;
}

// Decodes the spans of column (x, y) starting at bytes[*pos] into its solid word (which
// must be 0), the colours the file stores (color[z] for each bit z set in *coloured, which
// must be 0) and advances *pos past the column. The file counts z from the top; the column
// is kept the way it is drawn, so file z lands at 63 - z.
bool read_column(std::span<const uint8_t> bytes, size_t* pos, int x, int y, uint64_t* solid, uint64_t* coloured,
                 VoxelColor* color, std::string* reason) {
  // What the previous span leaves for this one: its S, its E and its bottom colours.
  int previous_s = 0, previous_e = 0, bottom_count = 0;
  const uint8_t* bottom_colours = nullptr;
  for (int span = 0;; ++span) {
    const std::optional<SpanHeader> fields = span_header_at(bytes, *pos);
    if (!fields) return refuse(reason, x, y, span, "the file ends inside the span header");
    const uint8_t* header = bytes.data() + *pos;
    const int n = fields->n, s = fields->s, e = fields->e, a = fields->a;
    if (span == 0 && a != 0) return refuse(reason, x, y, span, format("the first span has A = %d, not 0", a));
    if (span > 0) {
      if (a - bottom_count < previous_e + 1)
        return refuse(reason, x, y, span,
                      format("A = %d with %d bottom ", a, bottom_count) + noun_for(bottom_count, "colour") +
                          format(" overlaps the previous top run (A - %d must be at least E + 1 = %d)", bottom_count,
                                 previous_e + 1));
      if (a <= previous_s)
        return refuse(reason, x, y, span, format("A = %d is not more than the previous S = %d", a, previous_s));
    }
    if (s > 64) return refuse(reason, x, y, span, format("S = %d is more than 64", s));
    if (e > 63) return refuse(reason, x, y, span, format("E = %d is more than 63", e));
    if (e < s - 1) return refuse(reason, x, y, span, format("E = %d is less than S - 1 = %d", e, s - 1));
    if (s < a) return refuse(reason, x, y, span, format("S = %d is less than A = %d", s, a));
    if (s == 64 && (e != 63 || n != 0))
      return refuse(reason, x, y, span, format("S = 64 needs E = 63 and N = 0, not E = %d and N = %d", e, n));
    if (span > 0) {
      // Everything from the previous S down to just above A is solid; the bottom colours
      // end just above A.
      *solid |= bit_run(64 - a, a - previous_s);
      for (int i = 0; i < bottom_count; ++i) color[63 - (a - bottom_count + i)] = decode_fixed32(bottom_colours + 4 * i);
      *coloured |= bit_run(64 - a, bottom_count);
    }
    int top_count = e - s + 1;
    if (n != 0 && n - 1 < top_count)
      return refuse(reason, x, y, span,
                    format("N = %d is too small for %d top ", n, top_count) + noun_for(top_count, "colour"));
    const size_t length = span_length(*fields);
    if (bytes.size() - *pos < length) return refuse(reason, x, y, span, "the file ends inside the span's colours");
    for (int i = 0; i < top_count; ++i) color[63 - (s + i)] = decode_fixed32(header + 4 + 4 * i);
    if (top_count > 0) *coloured |= bit_run(64 - s - top_count, top_count);
    *pos += length;
    if (n == 0) {
      *solid |= bit_run(0, 64 - s);
      return true;
    }
    previous_s = s;
    previous_e = e;
    bottom_count = n - 1 - top_count;
    bottom_colours = header + 4 + 4 * top_count;
  }
}

}  // namespace

bool read_map(std::span<const uint8_t> bytes, VoxelWorld& world, std::string* reason, bool colours) {
  size_t pos = 0;
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      uint64_t solid = 0, coloured = 0;
      VoxelColor color[kWorldZ];
      const bool read = read_column(bytes, &pos, x, y, &solid, &coloured, color, reason);
      if (colours) set_column(world, x, y, solid, coloured, color);
      else set_solid_column(world, x, y, solid);
      if (!read) return false;
    }
  }
  if (pos != bytes.size()) {
    size_t extra = std::min<size_t>(bytes.size() - pos, 0x7fffffff);
    if (reason) *reason = format("%d ", static_cast<int>(extra)) + noun_for(static_cast<int64_t>(extra), "byte") +
                          " after the last column";
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_map_input(const std::string& path, ReadProblem* problem,
                                                   FileIdentity* identity) {
  ReadProblem found;
  std::optional<std::vector<uint8_t>> bytes = read_input_file(path, kMaxMapFileBytes, &found, identity);
  if (found.failure == ReadFailure::kTooLarge) found = ReadProblem{ReadFailure::kCannotRead, kMapTooLarge};
  if (problem) *problem = std::move(found);
  return bytes;
}

bool read_map_file(const std::string& path, VoxelWorld& world, ReadProblem* problem, FileIdentity* identity) {
  std::optional<std::vector<uint8_t>> bytes = read_map_input(path, problem, identity);
  if (!bytes) return false;
  std::string reason;
  if (read_map(*bytes, world, &reason)) return true;
  if (problem) *problem = ReadProblem{ReadFailure::kCannotRead, std::move(reason)};
  return false;
}

}  // namespace garagegen
