#include "tools/preview/zlib_stream.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "support/allocation.h"

namespace garagegen {

namespace {

constexpr size_t kWindowBytes = 32768;            // how far back deflate looks
constexpr int kZlibThreads = 8;                   // threads that pack at most, besides the caller
constexpr size_t kThreadStack = size_t{1} << 20;  // deflate needs a few KiB of it

// One piece: packed as raw deflate blocks that end on a byte boundary (a sync flush) and,
// for the last piece, with the final block.
struct ZlibPiece {
  std::span<const uint8_t> input;
  std::span<const uint8_t> dictionary;  // the input's last 32 KiB before the piece
  bool last = false;
  // Made with new (std::nothrow): on a thread of its own nothing may throw.
  std::unique_ptr<uint8_t[]> output;
  size_t output_size = 0;
  uint32_t adler = 1;  // the Adler-32 of the piece alone
  bool packed = false;
  bool no_memory = false;
};

}  // namespace

// A packing under way: its pieces, handed out one at a time to whichever thread asks next.
// Its threads allocate only without throwing; everything else is made before they start or
// after they end.
struct ZlibPacking {
  std::vector<ZlibPiece> pieces;
  int level = 0;
  std::atomic<size_t> next{0};
  pthread_t threads[kZlibThreads];
  int started = 0;  // threads running
};

namespace {

void pack_piece(ZlibPiece& piece, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    piece.no_memory = true;
    return;
  }
  if (!piece.dictionary.empty()) {
    deflateSetDictionary(&stream, piece.dictionary.data(), static_cast<uInt>(piece.dictionary.size()));
  }
  // The bound holds a whole stream; a flush marker or final block adds a few bytes more.
  const uLong bound = deflateBound(&stream, static_cast<uLong>(piece.input.size())) + 64;
  piece.output.reset(new (std::nothrow) uint8_t[bound]);
  if (!piece.output) {
    deflateEnd(&stream);
    piece.no_memory = true;
    return;
  }
  stream.next_in = const_cast<Bytef*>(piece.input.data());
  stream.avail_in = static_cast<uInt>(piece.input.size());
  stream.next_out = piece.output.get();
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = piece.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  piece.output_size = stream.total_out;
  deflateEnd(&stream);
  if (!done) return;
  piece.adler = static_cast<uint32_t>(adler32(1, piece.input.data(), static_cast<uInt>(piece.input.size())));
  piece.packed = true;
}

void pack_pieces(ZlibPacking& packing) {
  for (size_t i = packing.next++; i < packing.pieces.size(); i = packing.next++) pack_piece(packing.pieces[i], packing.level);
}

void* pack_pieces_thread(void* packing) {
  pack_pieces(*static_cast<ZlibPacking*>(packing));
  return nullptr;
}

void join_threads(ZlibPacking& packing) {
  for (int t = 0; t < packing.started; ++t) pthread_join(packing.threads[t], nullptr);
  packing.started = 0;
}

}  // namespace

void ZlibPackingEnd::operator()(ZlibPacking* packing) const {
  join_threads(*packing);
  delete packing;
}

ZlibPackingHandle start_zlib_packing(std::span<const uint8_t> bytes, int level) {
  ZlibPackingHandle handle(new ZlibPacking);
  ZlibPacking* packing = handle.get();
  packing->level = level;
  if (level < 0 || level > 9) return handle;
  packing->pieces.resize((bytes.size() + kZlibPieceBytes - 1) / kZlibPieceBytes + (bytes.empty() ? 1 : 0));
  for (size_t i = 0; i < packing->pieces.size(); ++i) {
    const size_t start = i * kZlibPieceBytes;
    ZlibPiece& piece = packing->pieces[i];
    piece.input = bytes.subspan(start, std::min(kZlibPieceBytes, bytes.size() - start));
    const size_t window = std::min(start, kWindowBytes);
    piece.dictionary = bytes.subspan(start - window, window);
  }
  packing->pieces.back().last = true;
  const int wanted = static_cast<int>(std::min<size_t>(kZlibThreads, packing->pieces.size()));
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kThreadStack);
  while (packing->started < wanted && pthread_create(&packing->threads[packing->started],
                                                     have_attributes ? &attributes : nullptr, pack_pieces_thread,
                                                     packing) == 0)
    ++packing->started;
  if (have_attributes) pthread_attr_destroy(&attributes);
  return handle;
}

std::vector<uint8_t> finish_zlib_packing(ZlibPackingHandle handle, bool* no_memory) {
  if (no_memory) *no_memory = false;
  ZlibPacking& packing = *handle;
  pack_pieces(packing);
  join_threads(packing);
  std::vector<uint8_t> stream;
  if (packing.pieces.empty()) return stream;  // a level outside 0 to 9
  size_t size = 2 + 4;
  uLong adler = 1;
  for (const ZlibPiece& piece : packing.pieces) {
    if (!piece.packed) {
      if (no_memory) *no_memory = piece.no_memory;
      return stream;
    }
    size += piece.output_size;
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.input.size()));
  }
  if (!resize_without_throwing(stream, size)) {
    if (no_memory) *no_memory = true;
    return stream;
  }
  // The header: deflate with a 32 KiB window (0x78), then the level's hint, made so that
  // the two bytes read as a multiple of 31.
  const int hint = packing.level < 2 ? 0 : packing.level < 6 ? 1 : packing.level == 6 ? 2 : 3;
  stream[0] = 0x78;
  stream[1] = static_cast<uint8_t>(hint << 6);
  stream[1] = static_cast<uint8_t>(stream[1] + (31 - (0x7800 + stream[1]) % 31) % 31);
  uint8_t* out = stream.data() + 2;
  for (const ZlibPiece& piece : packing.pieces) {
    std::memcpy(out, piece.output.get(), piece.output_size);
    out += piece.output_size;
  }
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<uint8_t>(adler >> shift);
  return stream;
}

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> bytes, int level, bool* no_memory) {
  return finish_zlib_packing(start_zlib_packing(bytes, level), no_memory);
}

}  // namespace garagegen
