// Walking the spans of a VXL map's columns (the format is described in world/map_writer.h):
// where each span starts and how long it is, without decoding its colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace garagegen {

// The four header bytes of a span.
struct SpanHeader {
  int n;  // length in 4-byte words, header included; 0 for the column's last span
  int s;  // first z of the top run (file order)
  int e;  // last z of the top run
  int a;  // z where the span's scan began
};

// The header at bytes[pos]; nothing when fewer than four bytes remain there.
// REQUIRES: pos <= bytes.size().
inline std::optional<SpanHeader> span_header_at(std::span<const uint8_t> bytes, size_t pos) {
  if (bytes.size() - pos < 4) return std::nullopt;
  return SpanHeader{bytes[pos], bytes[pos + 1], bytes[pos + 2], bytes[pos + 3]};
}

// The span's length in bytes, header included: 4 N, or for the last span its header and
// its top colours (none when E < S).
inline size_t span_length(const SpanHeader& header) {
  if (header.n != 0) return size_t{4} * static_cast<size_t>(header.n);
  const size_t colours = header.e >= header.s ? static_cast<size_t>(header.e - header.s + 1) : 0;
  return 4 * (1 + colours);
}

// Steps *pos over the spans of one column and returns how many it has; returns 0, *pos
// unchanged, when the bytes end inside the column. Checks only the lengths.
// REQUIRES: *pos <= bytes.size().
int skip_column(std::span<const uint8_t> bytes, size_t* pos);

}  // namespace garagegen
