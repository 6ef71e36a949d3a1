/*
 * Hops from header to header by each span's length until N = 0 ends the column.
 */
#include "world/map_spans.h"

namespace garagegen {

int skip_column(std::span<const uint8_t> bytes, size_t* pos) {
  size_t at = *pos;
  for (int spans = 1;; ++spans) {
    std::optional<SpanHeader> header = span_header_at(bytes, at);
    if (!header) return 0;
    size_t length = span_length(*header);
    // at never passes bytes.size(), so the subtraction cannot wrap.
    if (bytes.size() - at < length) return 0;
    at += length;
    if (header->n == 0) {
      *pos = at;
      return spans;
    }
  }
}

}  // namespace garagegen
