// Bytes packed as a zlib stream (deflate with its two-byte header and Adler-32 check), the
// form that a browser's DecompressionStream('deflate') unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace garagegen {

// The zlib level the page's blobs are packed at: for the default map 0.52 MB instead of the
// 0.95 MB of level 1, in about a quarter of level 9's time (which gains only 8% more).
inline constexpr int kPageZlibLevel = 6;

// The input is packed in pieces of this many bytes, several at once on threads of their
// own; each piece starts from the 32 KiB before it as its dictionary, so the stream is
// nearly as small as one packed in one go, and the same whatever the number of threads.
inline constexpr size_t kZlibPieceBytes = size_t{1} << 20;

// bytes as one zlib stream at level (0 to 9), packed on up to eight threads besides the
// calling one (a thread the system refuses leaves its share to the others). Returns empty
// for a level outside 0 to 9, or with *no_memory set (no_memory may be null) when the memory
// cannot be had.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> bytes, int level, bool* no_memory);

}  // namespace garagegen
