#include "world/map_spans.h"

namespace garagegen {

std::optional<SpanHeader> span_header_at(std::span<const uint8_t> bytes, size_t pos) {
  if (bytes.size() - pos < 4) return std::nullopt;
  return SpanHeader{bytes[pos], bytes[pos + 1], bytes[pos + 2], bytes[pos + 3]};
}

size_t span_length(const SpanHeader& header) {
  if (header.n != 0) return size_t{4} * static_cast<size_t>(header.n);
  size_t colours = header.e >= header.s ? static_cast<size_t>(header.e - header.s + 1) : 0;
  return 4 * (1 + colours);
}

int skip_column(std::span<const uint8_t> bytes, size_t* pos) {
  size_t at = *pos;
  for (int spans = 1;; ++spans) {
    std::optional<SpanHeader> header = span_header_at(bytes, at);
    if (!header) return 0;
    size_t length = span_length(*header);
    if (bytes.size() - at < length) return 0;
    at += length;
    if (header->n == 0) {
      *pos = at;
      return spans;
    }
  }
}

}  // namespace garagegen
