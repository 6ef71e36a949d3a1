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

// What a packing packs: plain bytes (one row of all of them, no lead byte), or rows each
// behind a lead byte of 0.
struct ZlibSource {
  const uint8_t* data = nullptr;
  size_t row_bytes = 0;
  size_t rows = 0;
  size_t lead = 0;  // 1: each row behind a byte of 0; 0: plain bytes
  size_t size() const { return rows * (row_bytes + lead); }
};

// The longest run of the source's stream, at most limit bytes, that lies whole in memory from
// offset on. REQUIRES: offset < source.size().
std::span<const uint8_t> run_at(const ZlibSource& source, size_t offset, size_t limit) {
  static const uint8_t kLead = 0;
  const size_t stride = source.row_bytes + source.lead;
  const size_t row = offset / stride, within = offset % stride;
  if (within < source.lead) return {&kLead, 1};
  const size_t start = within - source.lead;
  return {source.data + row * source.row_bytes + start, std::min(source.row_bytes - start, limit)};
}

// Copies count bytes of the source's stream from offset on into out.
void copy_stream(const ZlibSource& source, size_t offset, size_t count, uint8_t* out) {
  while (count > 0) {
    const std::span<const uint8_t> run = run_at(source, offset, count);
    std::memcpy(out, run.data(), run.size());
    out += run.size();
    offset += run.size();
    count -= run.size();
  }
}

// One piece: bytes offset to offset + size of the stream, packed as raw deflate blocks that
// end on a byte boundary (a sync flush) and, for the last piece, with the final block.
struct ZlibPiece {
  size_t offset = 0;
  size_t size = 0;
  size_t dictionary = 0;  // how many bytes before the piece serve as its dictionary (32 KiB)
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
  ZlibSource source;
  std::vector<ZlibPiece> pieces;
  int level = 0;
  std::atomic<size_t> next{0};
  pthread_t threads[kZlibThreads];
  int started = 0;  // threads running
};

namespace {

void pack_piece(const ZlibSource& source, ZlibPiece& piece, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    piece.no_memory = true;
    return;
  }
  if (piece.dictionary != 0) {
    uint8_t dictionary[kWindowBytes];
    copy_stream(source, piece.offset - piece.dictionary, piece.dictionary, dictionary);
    deflateSetDictionary(&stream, dictionary, static_cast<uInt>(piece.dictionary));
  }
  // The bound holds a whole stream; a flush marker or final block adds a few bytes more.
  const uLong bound = deflateBound(&stream, static_cast<uLong>(piece.size)) + 64;
  piece.output.reset(new (std::nothrow) uint8_t[bound]);
  if (!piece.output) {
    deflateEnd(&stream);
    piece.no_memory = true;
    return;
  }
  stream.next_out = piece.output.get();
  stream.avail_out = static_cast<uInt>(bound);
  // The piece's runs in memory one after another; the last one (plain bytes: the only one)
  // goes in with the flush. Every earlier call takes its run whole, the bound leaving room.
  uLong adler = adler32(0, nullptr, 0);
  size_t done = 0;
  bool done_well = false;
  for (;;) {
    const std::span<const uint8_t> run =
        done < piece.size ? run_at(source, piece.offset + done, piece.size - done) : std::span<const uint8_t>();
    done += run.size();
    const bool end = done == piece.size;
    stream.next_in = const_cast<Bytef*>(run.data());
    stream.avail_in = static_cast<uInt>(run.size());
    adler = adler32(adler, run.data(), static_cast<uInt>(run.size()));
    const int result = deflate(&stream, end ? (piece.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
    if (end) {
      done_well = piece.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
      break;
    }
    if (result != Z_OK || stream.avail_in != 0) break;
  }
  piece.output_size = stream.total_out;
  deflateEnd(&stream);
  if (!done_well) return;
  piece.adler = static_cast<uint32_t>(adler);
  piece.packed = true;
}

void pack_pieces(ZlibPacking& packing) {
  for (size_t i = packing.next++; i < packing.pieces.size(); i = packing.next++)
    pack_piece(packing.source, packing.pieces[i], packing.level);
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

namespace {

// Cuts the source's stream into pieces of piece_bytes and starts the threads that pack them.
ZlibPackingHandle start_packing(const ZlibSource& source, int level, size_t piece_bytes) {
  ZlibPackingHandle handle(new ZlibPacking);
  ZlibPacking* packing = handle.get();
  packing->source = source;
  packing->level = level;
  if (level < 0 || level > 9) return handle;
  const size_t size = source.size();
  packing->pieces.resize((size + piece_bytes - 1) / piece_bytes + (size == 0 ? 1 : 0));
  for (size_t i = 0; i < packing->pieces.size(); ++i) {
    ZlibPiece& piece = packing->pieces[i];
    piece.offset = i * piece_bytes;
    piece.size = std::min(piece_bytes, size - piece.offset);
    piece.dictionary = std::min(piece.offset, kWindowBytes);
  }
  packing->pieces.back().last = true;
  const int wanted = static_cast<int>(std::min<size_t>(kZlibThreads, packing->pieces.size()));
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kThreadStack);
  while (packing->started < wanted &&
         pthread_create(&packing->threads[packing->started], have_attributes ? &attributes : nullptr,
                        pack_pieces_thread, packing) == 0)
    ++packing->started;
  if (have_attributes) pthread_attr_destroy(&attributes);
  return handle;
}

}  // namespace

ZlibPackingHandle start_zlib_packing(std::span<const uint8_t> bytes, int level) {
  ZlibSource source;
  source.data = bytes.data();
  source.row_bytes = bytes.size();
  source.rows = bytes.empty() ? 0 : 1;
  return start_packing(source, level, kZlibPieceBytes);
}

ZlibPackingHandle start_zlib_packing(const ZlibRows& rows, int level, size_t piece_bytes) {
  ZlibSource source;
  source.data = rows.data;
  source.row_bytes = rows.row_bytes;
  source.rows = rows.count;
  source.lead = 1;
  return start_packing(source, level, std::max(piece_bytes, kWindowBytes));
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
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.size));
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
