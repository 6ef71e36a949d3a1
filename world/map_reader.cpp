#include "world/map_reader.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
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

// How reading a column ended.
enum class ColumnRead {
  kDone,     // the column is whole and keeps every rule
  kRefused,  // it breaks a rule, or the map ends inside it: *reason says which
  kShort,    // the bytes at hand end inside it, and more are to come
};

// Prefixes a rule's text with the column and span it was found in.
ColumnRead refuse(std::string* reason, int x, int y, int span, const std::string& rule) {
  if (reason) *reason = format("column (%d, %d), span %d: ", x, y, span) + rule;
  return ColumnRead::kRefused;
}

// Bits first..first + count - 1 of a column word. REQUIRES: 0 <= first, 0 <= count,
// first + count <= 64.
inline uint64_t bit_run(int first, int count) {
  return count == 0 ? 0 : (~uint64_t{0} >> (64 - count)) << first;
}

// Decodes the spans of column (x, y) starting at bytes[*pos] into its solid word (which
// must be 0), the colours the file stores (color[z] for each bit z set in *coloured, which
// must be 0) and advances *pos past the column, counting its spans in *spans. The file
// counts z from the top; the column is kept the way it is drawn, so file z lands at 63 - z.
// When the bytes end inside the column they are the map's end when at_end, and refused as
// such; otherwise more are to come and the column is kShort, *pos and *reason untouched.
// Without kColours the colours are only stepped over (color and *coloured left alone).
template <bool kColours>
ColumnRead read_column(std::span<const uint8_t> bytes, size_t* pos, bool at_end, int x, int y, uint64_t* solid,
                       uint64_t* coloured, VoxelColor* color, int* spans, std::string* reason) {
  // What the previous span leaves for this one: its S, its E and its bottom colours.
  int previous_s = 0, previous_e = 0, bottom_count = 0;
  const uint8_t* bottom_colours = nullptr;
  size_t at = *pos;
  for (int span = 0;; ++span) {
    const std::optional<SpanHeader> fields = span_header_at(bytes, at);
    if (!fields) return at_end ? refuse(reason, x, y, span, "the file ends inside the span header") : ColumnRead::kShort;
    const uint8_t* header = bytes.data() + at;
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
      if constexpr (kColours) {
        for (int i = 0; i < bottom_count; ++i) color[63 - (a - bottom_count + i)] = decode_fixed32(bottom_colours + 4 * i);
        *coloured |= bit_run(64 - a, bottom_count);
      }
    }
    const int top_count = e - s + 1;
    if (n != 0 && n - 1 < top_count)
      return refuse(reason, x, y, span,
                    format("N = %d is too small for %d top ", n, top_count) + noun_for(top_count, "colour"));
    const size_t length = span_length(*fields);
    if (bytes.size() - at < length)
      return at_end ? refuse(reason, x, y, span, "the file ends inside the span's colours") : ColumnRead::kShort;
    if constexpr (kColours) {
      for (int i = 0; i < top_count; ++i) color[63 - (s + i)] = decode_fixed32(header + 4 + 4 * i);
      if (top_count > 0) *coloured |= bit_run(64 - s - top_count, top_count);
    }
    at += length;
    if (n == 0) {
      *solid |= bit_run(0, 64 - s);
      *pos = at;
      *spans = span + 1;
      return ColumnRead::kDone;
    }
    previous_s = s;
    previous_e = e;
    bottom_count = n - 1 - top_count;
    bottom_colours = header + 4 + 4 * top_count;
  }
}

// How far decoding a map has come: the columns decoded so far (file order, y outer) and the
// most spans one of them has, first where.
struct MapDecode {
  int columns = 0;
  int max_spans = 0;
  int max_spans_at = 0;  // the column's place in file order
};

// Decodes columns from bytes[*pos] on into world, from the next one decode has not
// decoded: until all are (kDone, *pos just past the last), one breaks a rule or the map
// ends inside it (kRefused, the world holding it as far as it was read), or, with more
// bytes to come (at_end false), the bytes end inside one (kShort, *pos at its start and the
// world without it).
template <bool kColours>
ColumnRead decode_columns(std::span<const uint8_t> bytes, size_t* pos, bool at_end, MapDecode& decode,
                          VoxelWorld& world, std::string* reason) {
  // Worked on in a copy: the world's bytes stored on the way could alias decode's fields,
  // which would then be loaded again after every column.
  MapDecode at = decode;
  size_t next = *pos;
  ColumnRead read = ColumnRead::kDone;
  for (; at.columns < kColumnCount; ++at.columns) {
    // columns is never negative: as unsigned the place is a mask and a shift.
    const int x = static_cast<int>(static_cast<unsigned>(at.columns) % kWorldX);
    const int y = static_cast<int>(static_cast<unsigned>(at.columns) / kWorldX);
    uint64_t solid = 0, coloured = 0;
    VoxelColor color[kWorldZ];
    int spans = 0;
    read = read_column<kColours>(bytes, &next, at_end, x, y, &solid, &coloured, color, &spans, reason);
    if (read == ColumnRead::kShort) break;
    if constexpr (kColours) set_column(world, x, y, solid, coloured, color);
    else set_solid_column(world, x, y, solid);
    if (read == ColumnRead::kRefused) break;
    if (spans > at.max_spans) {
      at.max_spans = spans;
      at.max_spans_at = at.columns;
    }
  }
  decode = at;
  *pos = next;
  return read;
}

// decode_columns with the colours stored (colours true) or only the solid flags.
ColumnRead decode_columns(std::span<const uint8_t> bytes, size_t* pos, bool at_end, MapDecode& decode,
                          VoxelWorld& world, bool colours, std::string* reason) {
  return colours ? decode_columns<true>(bytes, pos, at_end, decode, world, reason)
                 : decode_columns<false>(bytes, pos, at_end, decode, world, reason);
}

std::string bytes_after_text(int64_t extra) {
  extra = std::min<int64_t>(extra, 0x7fffffff);
  return format("%d ", static_cast<int>(extra)) + noun_for(extra, "byte") + " after the last column";
}

// A larger input than any map is refused with its own reason.
void word_too_large(ReadProblem& problem) {
  if (problem.failure == ReadFailure::kTooLarge) problem = ReadProblem{ReadFailure::kCannotRead, kMapTooLarge};
}

}  // namespace

bool read_map(std::span<const uint8_t> bytes, VoxelWorld& world, std::string* reason, bool colours) {
  size_t pos = 0;
  MapDecode decode;
  if (decode_columns(bytes, &pos, true, decode, world, colours, reason) != ColumnRead::kDone) return false;
  if (pos != bytes.size()) {
    if (reason) *reason = bytes_after_text(static_cast<int64_t>(bytes.size() - pos));
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_map_input(const std::string& path, ReadProblem* problem,
                                                   FileIdentity* identity) {
  ReadProblem found;
  std::optional<std::vector<uint8_t>> bytes = read_input_file(path, kMaxMapFileBytes, &found, identity);
  word_too_large(found);
  if (problem) *problem = std::move(found);
  return bytes;
}

MapReading read_map_in_pieces(const std::string& path, VoxelWorld& world, bool colours) {
  MapReading result;
  std::optional<InputReading> input = open_input(path, kMaxMapFileBytes, &result.problem);
  if (!input) {
    word_too_large(result.problem);
    return result;
  }
  std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kMapPieceBytes]);
  if (!piece) {
    close_input(*input);
    result.problem = ReadProblem{ReadFailure::kNoMemory, {}};
    return result;
  }
  // piece[0, filled) holds the input's bytes from offset start on; the next column to
  // decode begins at piece[pos].
  size_t filled = 0, pos = 0;
  int64_t start = 0;
  int64_t map_end = -1;  // where the last column ends, once it is decoded
  bool decoding = world_allocated(world), at_end = false;
  MapDecode decode;
  for (;;) {
    if (decoding) {
      const ColumnRead read = decode_columns({piece.get(), filled}, &pos, at_end, decode, world, colours, &result.reason);
      if (read == ColumnRead::kDone) map_end = start + static_cast<int64_t>(pos);
      decoding = read == ColumnRead::kShort;
    }
    if (at_end) break;
    // A column begun keeps its bytes for the next try; once decoding is over the bytes are
    // only counted. A refused map is read to its end all the same, so that the input's own
    // problems (too large, a read error) come first, as they do when it is read whole.
    const size_t kept = decoding ? filled - pos : 0;
    if (kept > 0) std::memmove(piece.get(), piece.get() + pos, kept);
    start += static_cast<int64_t>(filled - kept);
    filled = kept;
    pos = 0;
    const int64_t n = read_input_piece(*input, piece.get() + filled, kMapPieceBytes - filled, &result.problem);
    if (n < 0) break;
    if (n == 0) at_end = true;
    filled += static_cast<size_t>(n);
  }
  close_input(*input);
  if (result.problem.failure == ReadFailure::kNone) input_complete(*input, &result.problem);
  if (result.problem.failure != ReadFailure::kNone) {
    word_too_large(result.problem);
    result.reason.clear();
    return result;
  }
  result.identity = input->identity;
  result.facts.file_bytes = input->bytes_read;
  if (map_end >= 0 && map_end != input->bytes_read) result.reason = bytes_after_text(input->bytes_read - map_end);
  result.decoded = map_end == input->bytes_read;
  if (result.decoded) {
    result.facts.max_spans = decode.max_spans;
    result.facts.max_spans_x = decode.max_spans_at % kWorldX;
    result.facts.max_spans_y = decode.max_spans_at / kWorldX;
  }
  return result;
}

bool read_map_file(const std::string& path, VoxelWorld& world, ReadProblem* problem, FileIdentity* identity) {
  MapReading reading = read_map_in_pieces(path, world, true);
  // As read_map_input does, the identity is given once the input is read, whole map or not.
  const bool read = reading.problem.failure == ReadFailure::kNone;
  if (read && identity) *identity = reading.identity;
  if (read && !reading.decoded) reading.problem = ReadProblem{ReadFailure::kCannotRead, std::move(reading.reason)};
  if (problem) *problem = std::move(reading.problem);
  return reading.decoded;
}

}  // namespace garagegen
