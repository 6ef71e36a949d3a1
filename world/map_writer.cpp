#include "world/map_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "support/allocation.h"
#include "support/byte_coding.h"
#include "support/file_output.h"
#include "support/ordered_blocks.h"
#include "support/parallel_ranges.h"
#include "world/column_bits.h"

// The writer works from two 64-bit masks per column (bit z = voxel z in file order): the
// solid voxels and the voxels that show, both made from the world's column words.

namespace garagegen {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

// The word with its bits in the opposite order: bit z goes to bit 63 - z, which turns a
// column word from drawing order to file order.
inline uint64_t reverse_bits(uint64_t word) {
  word = __builtin_bswap64(word);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
  word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
  return ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
}

// First z >= from whose bit is set in mask; 64 when there is none.
inline int first_set_from(uint64_t mask, int from) {
  if (from >= 64) return 64;
  uint64_t rest = mask & (kAll << from);
  return rest ? __builtin_ctzll(rest) : 64;
}

// The voxels of a column (file order) whose colours go into the file: those that show,
// and the top voxel when it is solid and hidden (stored as a one-voxel top run below).
inline uint64_t stored_voxels(uint64_t solid, uint64_t surface) { return surface | (solid & ~surface & 1); }

// One span of a column scanned from s on (file order): the top run l .. d - 1, the hidden
// voxels d .. m - 1 and the bottom run m .. f - 1; the next span starts at f, and f = 64
// ends the column.
struct SpanRuns {
  int l, d, m, f;
};

inline SpanRuns span_from(uint64_t solid, uint64_t surface, int s) {
  const uint64_t hidden = solid & ~surface;
  SpanRuns runs;
  runs.l = first_set_from(solid, s);
  runs.d = first_set_from(~surface, runs.l);
  if (runs.d == 0) {
    // The top voxel is solid and hidden: the header cannot say E = -1, so that voxel is
    // stored as a one-voxel top run and the scan goes on below it.
    runs.d = 1;
  }
  runs.m = first_set_from(~hidden, runs.d);
  const int e = first_set_from(~surface, runs.m);
  runs.f = e == 64 ? runs.m : e;
  return runs;
}

// Writes the spans of one column at out and returns the end. surface is a subset of solid;
// drawn[63 - z] is the colour of file z for every stored voxel (the colours in drawing
// order, as the world gives them).
uint8_t* encode_column(uint8_t* out, uint64_t solid, uint64_t surface, const VoxelColor* drawn) {
  for (int s = 0;;) {
    const auto [l, d, m, f] = span_from(solid, surface, s);
    out[0] = static_cast<uint8_t>(f == 64 ? 0 : (d - l) + (f - m) + 1);
    out[1] = static_cast<uint8_t>(l);
    out[2] = static_cast<uint8_t>(d - 1);
    out[3] = static_cast<uint8_t>(s);
    out += 4;
    for (int z = l; z < d; ++z, out += 4) encode_fixed32(out, drawn[63 - z]);
    for (int z = m; z < f; ++z, out += 4) encode_fixed32(out, drawn[63 - z]);
    if (f == 64) return out;
    s = f;
  }
}

// The bytes encode_column writes for a column, from its solid and surface voxels in
// drawing order (bit z = the world's z; file z 0 is bit 63), without walking its spans:
// counting every row's bytes before the writing starts is on the way of every map, and
// these few word operations take a fraction of the time of the walk, whose branches
// depend on each column. The colours are the stored voxels, in either order. The spans:
// - the first, from the top of the world down;
// - one more from each run of air that starts below the top: a span ends where air
//   begins;
// - within a run of solid voxels, a span takes at most one run of hidden ones (the top
//   run, the hidden run, the bottom run): every surface run with hidden voxels both above
//   and below it ends a span, before the next hidden run;
// - and a surface run that reaches the bottom of the world below hidden voxels is a span
//   of its own, the column's last (the header cannot give it as a bottom run).
// Hidden voxels never touch air (a voxel with air above or below shows), so these are all
// the breaks. The runs of surface voxels with hidden voxels below them are found by
// addition: adding the run's lowest bit carries through the run and clears it.
size_t column_bytes(uint64_t column, uint64_t surface) {
  const uint64_t air = ~column;
  const uint64_t hidden = column & ~surface;
  const uint64_t air_runs = static_cast<uint64_t>(__builtin_popcountll(air & ~(air << 1)));
  const uint64_t air_below_top = air_runs - (air >> 63);
  const uint64_t above_hidden = surface & ~(surface + (surface & (hidden << 1)));  // surface runs with hidden below
  const uint64_t between_hidden = static_cast<uint64_t>(__builtin_popcountll(above_hidden & (hidden >> 1)));
  const uint64_t bottom_run = surface & ~(surface + (surface & 1));  // the surface run at the bottom, if any
  const uint64_t bottom_below_hidden = (bottom_run & (hidden >> 1)) != 0;
  const uint64_t spans = 1 + air_below_top + between_hidden + bottom_below_hidden;
  const uint64_t colours = static_cast<uint64_t>(__builtin_popcountll(surface)) + (hidden >> 63);
  return static_cast<size_t>(4 * (spans + colours));
}

// The surface voxels of column (x, y), drawing order.
inline uint64_t surface_at(std::span<const uint64_t> columns, int x, int y) {
  const int c = column_index(x, y);
  return surface_of(columns[c], x > 0 ? columns[c - kWorldY] : kOutsideColumn,
                    x + 1 < kWorldX ? columns[c + kWorldY] : kOutsideColumn, y > 0 ? columns[c - 1] : kOutsideColumn,
                    y + 1 < kWorldY ? columns[c + 1] : kOutsideColumn);
}

// The bytes column (x, y) takes in the file (with counting false: writes them at out).
template <bool kCounting>
size_t encode_column_at(const VoxelWorld& world, std::span<const uint64_t> columns, int x, int y, uint8_t* out) {
  if constexpr (kCounting) {
    return column_bytes(columns[column_index(x, y)], surface_at(columns, x, y));
  } else {
    const uint64_t solid = reverse_bits(columns[column_index(x, y)]);
    const uint64_t surface = reverse_bits(surface_at(columns, x, y));
    const uint64_t stored = stored_voxels(solid, surface);
    VoxelColor drawn[kWorldZ];
    column_colors(world, x, y, reverse_bits(stored), drawn);
    return static_cast<size_t>(encode_column(out, solid, surface, drawn) - out);
  }
}

// The rows of the map are encoded on a few threads at once (run_in_ranges): every column's
// bytes depend on the world alone. A first round counts each row's bytes, a second writes
// each row at its place in one block, so the map is made in the memory it ends up in.
struct EncodeRows {
  const VoxelWorld* world;
  size_t row_bytes[kWorldY];
  size_t row_start[kWorldY];
  uint8_t* bytes;  // null while counting
};

// Writes the bytes of row y at out and returns the end.
uint8_t* encode_row(const VoxelWorld& world, std::span<const uint64_t> columns, int y, uint8_t* out) {
  for (int x = 0; x < kWorldX; ++x) out += encode_column_at<false>(world, columns, x, y, out);
  return out;
}

void encode_rows(void* context, int first_row, int end_row) {
  EncodeRows& rows = *static_cast<EncodeRows*>(context);
  const std::span<const uint64_t> columns = solid_columns(*rows.world);
  for (int y = first_row; y < end_row; ++y) {
    if (rows.bytes == nullptr) {
      size_t total = 0;
      for (int x = 0; x < kWorldX; ++x) total += encode_column_at<true>(*rows.world, columns, x, y, nullptr);
      rows.row_bytes[y] = total;
    } else {
      encode_row(*rows.world, columns, y, rows.bytes + rows.row_start[y]);
    }
  }
}

// Counts the bytes of every row and where each starts in the file; returns the total.
size_t count_rows(EncodeRows& rows) {
  rows.bytes = nullptr;
  run_in_ranges(kWorldY, encode_rows, &rows);
  size_t total = 0;
  for (int y = 0; y < kWorldY; ++y) {
    rows.row_start[y] = total;
    total += rows.row_bytes[y];
  }
  return total;
}

// The map as it is written: blocks of rows encoded on threads into a few reused slots and
// written in file order as they are ready (run_blocks_in_order), so that encoding and
// writing overlap and the whole map never sits in memory. Eight rows make a block of
// about 160 KB; sixteen slots keep the encoders ahead of the writes.
constexpr int kRowsPerBlock = 8;
constexpr int kRowBlocks = kWorldY / kRowsPerBlock;
constexpr int kBlockSlots = 16;
static_assert(kWorldY % kRowsPerBlock == 0);

struct StreamedMap {
  EncodeRows rows{};
  size_t slot_bytes = 0;  // the largest block
  std::unique_ptr<uint8_t, decltype(&std::free)> slots{nullptr, &std::free};
  int fd = -1;
  int error = 0;                   // errno of a failed write, 0 while none failed
  std::atomic<size_t> written{0};  // bytes written so far
  std::atomic<size_t> handed{0};   // bytes handed to the disk so far
  const std::string* path = nullptr;
  ReplacedFile old_map;  // the map the new one replaces, while it is written
  uint64_t old_piece = 0;  // the old map's size over the blocks, rounded up
};

// Hand the disk at least this much at a time (half a megabyte: with a megabyte the sync
// at the end waited for more of the tail).
constexpr size_t kHandOver = size_t{1} << 19;

int first_row(int block) { return block * kRowsPerBlock; }

size_t block_bytes(const EncodeRows& rows, int block) {
  const int end = first_row(block + 1);
  const size_t end_byte = end < kWorldY ? rows.row_start[end] : rows.row_start[kWorldY - 1] + rows.row_bytes[kWorldY - 1];
  return end_byte - rows.row_start[first_row(block)];
}

uint8_t* slot_start(StreamedMap& map, int slot) { return map.slots.get() + static_cast<size_t>(slot) * map.slot_bytes; }

// Hands what has been written since the last time to the disk (sync_file_range), so that
// the sync at the end has little left to wait for. The encoders do it between blocks, off
// the thread that writes; the one that claims a stretch hands it over. The last slots'
// worth of blocks are made before they are written, when the encoders have ended, so the
// writing thread hands over those itself: left to the sync, their megabytes were most of
// its wait. Only advice: a pipe or a device refuses it, and the sync makes the file
// durable either way.
void hand_written_to_disk(StreamedMap& map) {
  const size_t written = map.written.load();
  size_t handed = map.handed.load();
  if (written - handed < kHandOver || !map.handed.compare_exchange_strong(handed, written)) return;
  const int advised =
      sync_file_range(map.fd, static_cast<off_t>(handed), static_cast<off_t>(written - handed), SYNC_FILE_RANGE_WRITE);
  (void)advised;
}

void encode_block(void* context, int block, int slot) {
  StreamedMap& map = *static_cast<StreamedMap*>(context);
  // Each block's encoder drops the old map's cached pages up to its share of the file, so
  // that they are gone, on the encoders' threads and alongside the writes, before the
  // rename over the old map, which would otherwise drop all 10 MB after the sync (1 to 3
  // ms). Always from the start: the system keeps a file's pages in pieces of up to a few
  // megabytes and drops only the pieces wholly inside the range, so a piece that crosses one
  // block's end goes with a later block's range; the last block's reaches the end.
  if (map.old_piece != 0) {
    drop_cached_range(map.old_map, 0, block + 1 == kRowBlocks ? 0 : static_cast<uint64_t>(block + 1) * map.old_piece);
  }
  hand_written_to_disk(map);
  const std::span<const uint64_t> columns = solid_columns(*map.rows.world);
  uint8_t* out = slot_start(map, slot);
  for (int y = first_row(block); y < first_row(block + 1); ++y) out = encode_row(*map.rows.world, columns, y, out);
}

bool write_block(void* context, int block, int slot) {
  StreamedMap& map = *static_cast<StreamedMap*>(context);
  const size_t bytes = block_bytes(map.rows, block);
  if (!write_whole(map.fd, std::span<const uint8_t>(slot_start(map, slot), bytes))) {
    map.error = errno;
    return false;
  }
  map.written.store(map.rows.row_start[first_row(block)] + bytes);
  if (block >= kRowBlocks - kBlockSlots) hand_written_to_disk(map);
  return true;
}

bool write_streamed_map(void* context, int fd) {
  StreamedMap& map = *static_cast<StreamedMap*>(context);
  map.fd = fd;
  map.error = 0;
  map.written.store(0);
  map.handed.store(0);
  // Closed again before the rename, so that the rename frees the old map as it would.
  map.old_map = open_replaced_file(*map.path);
  map.old_piece = (map.old_map.size + kRowBlocks - 1) / kRowBlocks;
  const bool written = run_blocks_in_order(OrderedBlocks{kRowBlocks, kBlockSlots, encode_block, write_block, &map});
  close_replaced_file(map.old_map);
  if (!written) errno = map.error;
  return written;
}

}  // namespace

std::vector<uint8_t> encode_map(const VoxelWorld& world) {
  EncodeRows rows{&world, {}, {}, nullptr};
  const size_t total = count_rows(rows);
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, total)) return {};
  rows.bytes = bytes.data();
  run_in_ranges(kWorldY, encode_rows, &rows);
  return bytes;
}

bool write_map(const VoxelWorld& world, const std::string& path, std::string* reason, int64_t* written_bytes,
               bool* no_memory) {
  StreamedMap map;
  map.rows.world = &world;
  map.path = &path;
  const size_t total = count_rows(map.rows);
  for (int block = 0; block < kRowBlocks; ++block) map.slot_bytes = std::max(map.slot_bytes, block_bytes(map.rows, block));
  map.slots.reset(static_cast<uint8_t*>(std::malloc(map.slot_bytes * kBlockSlots)));
  if (!map.slots) {
    if (no_memory) *no_memory = true;
    if (reason) *reason = "not enough memory for the map";
    return false;
  }
  if (!write_file_atomically(path, OutputBytes{total, write_streamed_map, &map}, reason)) return false;
  if (written_bytes) *written_bytes = static_cast<int64_t>(total);
  return true;
}

}  // namespace garagegen
