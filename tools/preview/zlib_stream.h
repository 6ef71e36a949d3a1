// Bytes packed as a zlib stream (deflate with its two-byte header and Adler-32 check), the
// form that a browser's DecompressionStream('deflate') unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A packing under way on threads of its own (zlib_stream.cpp holds its parts).
struct ZlibPacking;

// Ends a packing: waits for its threads, then frees it. As a unique_ptr's deleter it also
// waits when a want of memory unwinds the caller, so no thread outlives the bytes it reads.
struct ZlibPackingEnd {
  void operator()(ZlibPacking* packing) const;
};
using ZlibPackingHandle = std::unique_ptr<ZlibPacking, ZlibPackingEnd>;

// Starts packing bytes at level (0 to 9) on up to eight threads of its own, so that the
// caller can do other work meanwhile (a thread the system refuses leaves its share to
// finish_zlib_packing). bytes must stay as they are until the packing ends.
ZlibPackingHandle start_zlib_packing(std::span<const uint8_t> bytes, int level);

// Rows of bytes laid end to end in memory (a picture's rows), to be packed each behind one
// lead byte of 0 (the row's filter type in a PNG file: none) without that stream being laid
// out in memory: the bytes packed are 0, row 0, 0, row 1, ...
struct ZlibRows {
  const uint8_t* data = nullptr;  // count * row_bytes bytes
  size_t row_bytes = 0;
  size_t count = 0;
};

// start_zlib_packing of the rows' stream, in pieces of piece_bytes of it (at least 32 KiB;
// smaller pieces share the work among more threads, at a few bytes each).
ZlibPackingHandle start_zlib_packing(const ZlibRows& rows, int level, size_t piece_bytes);

// Packs what is left on the calling thread, waits for the threads and returns the stream;
// ends the packing. Returns empty for a level outside 0 to 9, or with *no_memory set
// (no_memory may be null) when the memory cannot be had.
std::vector<uint8_t> finish_zlib_packing(ZlibPackingHandle packing, bool* no_memory);

// bytes as one zlib stream at level (0 to 9), packed on up to eight threads besides the
// calling one (a thread the system refuses leaves its share to the others). Returns empty
// for a level outside 0 to 9, or with *no_memory set (no_memory may be null) when the memory
// cannot be had.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> bytes, int level, bool* no_memory);

}  // namespace garagegen
