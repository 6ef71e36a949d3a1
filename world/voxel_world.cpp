#include "world/voxel_world.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "support/parallel_ranges.h"
#include "world/column_bits.h"

// How the world is stored.
//
// Solid flags: one 64-bit word per column (bit z = voxel z), 2 MiB. The map writer, the
// surface test and the map analysis all work on these words directly.
//
// Colours: a map has few of them (the default garage 38), so each voxel holds a number
// into the list of colours the world has seen, number 0 standing for colour 0. A voxel
// takes one byte while there are at most 255 colours besides 0, two bytes up to 65,535, and
// the colour itself past that; the cells widen in place when a new colour needs it, so a run
// with ordinary vehicles pays 16 MiB for its colours rather than 64 MiB. The cells of a
// column are contiguous, so a column's colours are one cache line, and the columns follow
// each other row by row (x fastest), the order of the map file: the writer and the reader
// go through the cells from one end to the other.
//
// Every block is mapped at its largest size up front: the cells for four bytes a voxel
// (64 MiB of address space), of which the system gives pages only where they are touched.
// So widening never asks for memory and nothing can fail after make_voxel_world.
//
// The blocks ask for huge pages, whose first touch is cheap (0.05 ms for 2 MiB) while the
// host of a virtual machine still holds their memory. On one whose host takes back the
// memory the guest leaves free (free page reporting, as where this was measured), a fresh
// huge page often comes from memory the host has taken back and costs about 20 ms instead,
// and which a run gets depends on what ran before it: runs came out either fast or two to
// three times slower, and no cheap test told which beforehand. Small pages come from memory
// freed a moment ago, which the host still holds, at about 2 µs each whatever ran before, so
// a program that is about to touch all of the world calls touch_world_ahead, which turns the
// blocks to small pages and takes those at once on two threads (more threads only contend):
// 18 MiB in 5 to 10 ms, every run alike. A world made without it (tests, the design sheet)
// keeps huge pages.

namespace garagegen {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Up to 65,535 colours besides 0 have numbers; the lookup table has twice as many slots
// as the widest numbering can fill, so that it stays at most half full.
constexpr int kMaxNumbered = 65535;
constexpr int kWideSlots = 131072;
constexpr int kNarrowSlots = 512;  // for the one-byte numbering: 255 colours at most

// The list of colours and a table from colour to number (open addressing; a slot whose
// colour is 0 is free, colour 0 itself is never looked up).
struct Palette {
  uint32_t count;  // colours numbered so far, 0 included
  uint32_t slot_mask;
  VoxelColor colours[kMaxNumbered + 1];
  VoxelColor slot_colour[kWideSlots];
  uint32_t slot_number[kWideSlots];
};

// Maps bytes of zeroed memory aligned to a huge page and, when huge, asks for huge pages:
// the columns and cells are touched nearly everywhere, and with 4 KiB pages the first
// touches alone cost more than drawing the garage. The system hands the pages out zeroed,
// so nothing has to clear them. Returns null when no memory is had.
WorldBlock map_world_block(size_t bytes, bool huge) {
  size_t padded = bytes + kHugePage;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) return WorldBlock(nullptr, WorldBlockDeleter{0});
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t end = start + padded;
  if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
  uint8_t* block = reinterpret_cast<uint8_t*>(aligned);
  if (huge) madvise(block, bytes, MADV_HUGEPAGE);  // advice only: without it the block still works
  return WorldBlock(block, WorldBlockDeleter{bytes});
}

uint64_t* column_words(VoxelWorld& world) { return reinterpret_cast<uint64_t*>(world.columns.get()); }
Palette& palette_of(VoxelWorld& world) { return *reinterpret_cast<Palette*>(world.palette.get()); }
const Palette& palette_of(const VoxelWorld& world) { return *reinterpret_cast<const Palette*>(world.palette.get()); }

inline uint32_t slot_of(VoxelColor colour, uint32_t mask) { return (colour * 0x9E3779B1u) >> 15 & mask; }

void enter(Palette& palette, VoxelColor colour, uint32_t number) {
  uint32_t slot = slot_of(colour, palette.slot_mask);
  while (palette.slot_colour[slot] != 0) slot = (slot + 1) & palette.slot_mask;
  palette.slot_colour[slot] = colour;
  palette.slot_number[slot] = number;
}

// Widens every cell from From to To bytes in place. The cells are moved from the last one
// down: cell i goes to bytes from i * sizeof(To) on, beyond every cell not yet moved.
template <typename From, typename To, typename Convert>
void widen_cells(uint8_t* cells, Convert convert) {
  for (int i = kVoxelCount - 1; i >= 0; --i) {
    From value;
    std::copy_n(cells + static_cast<size_t>(i) * sizeof(From), sizeof(From), reinterpret_cast<uint8_t*>(&value));
    const To wide = convert(value);
    std::copy_n(reinterpret_cast<const uint8_t*>(&wide), sizeof(To), cells + static_cast<size_t>(i) * sizeof(To));
  }
}

// cell_value for a colour that is not in its first slot.
__attribute__((noinline)) uint32_t find_cell_value(VoxelWorld& world, VoxelColor colour) {
  Palette& palette = palette_of(world);
  uint32_t slot = slot_of(colour, palette.slot_mask);
  while (palette.slot_colour[slot] != 0) {
    if (palette.slot_colour[slot] == colour) return palette.slot_number[slot];
    slot = (slot + 1) & palette.slot_mask;
  }
  if (world.cell_bytes == 1 && palette.count == 256) {
    widen_cells<uint8_t, uint16_t>(world.cells.get(), [](uint8_t n) { return uint16_t{n}; });
    world.cell_bytes = 2;
    std::fill_n(palette.slot_colour, kNarrowSlots, VoxelColor{0});
    palette.slot_mask = kWideSlots - 1;
    for (uint32_t n = 1; n < palette.count; ++n) enter(palette, palette.colours[n], n);
  } else if (world.cell_bytes == 2 && palette.count == kMaxNumbered + 1) {
    widen_cells<uint16_t, uint32_t>(world.cells.get(), [&](uint16_t n) { return palette.colours[n]; });
    world.cell_bytes = 4;
    return colour;
  }
  const uint32_t number = palette.count++;
  palette.colours[number] = colour;
  enter(palette, colour, number);
  return number;
}

// The value a cell holds for colour: its number, numbering it first when it is new (and
// widening the cells when the numbers run out), or the colour itself once cells are four
// bytes.
inline uint32_t cell_value(VoxelWorld& world, VoxelColor colour) {
  if (colour == 0 || world.cell_bytes == 4) return colour;
  // Nearly every colour sits in its first slot (the table is at most half full): one
  // multiplication and one comparison that the processor predicts well.
  const Palette& palette = palette_of(world);
  const uint32_t slot = slot_of(colour, palette.slot_mask);
  if (palette.slot_colour[slot] == colour) return palette.slot_number[slot];
  return find_cell_value(world, colour);
}

inline VoxelColor colour_of(const VoxelWorld& world, size_t cell) {
  const uint8_t* cells = world.cells.get();
  switch (world.cell_bytes) {
    case 1:
      return palette_of(world).colours[cells[cell]];
    case 2:
      return palette_of(world).colours[reinterpret_cast<const uint16_t*>(cells)[cell]];
    default:
      return reinterpret_cast<const VoxelColor*>(cells)[cell];
  }
}

// Stores value in count cells from cell on.
inline void store_cells(VoxelWorld& world, size_t cell, int count, uint32_t value) {
  uint8_t* cells = world.cells.get();
  switch (world.cell_bytes) {
    case 1: {
      if (count == 1) {  // one voxel: a vehicle's, a marked floor cell's top
        cells[cell] = static_cast<uint8_t>(value);
        break;
      }
      // Most runs are a few voxels: they are stored as a blend into the aligned words of
      // eight cells they touch, without a call.
      const uint64_t eight = uint64_t{value} * 0x0101010101010101ull;
      size_t first = cell, last = cell + static_cast<size_t>(count) - 1;
      for (size_t word = first & ~size_t{7}; word <= last; word += 8) {
        const size_t lo = std::max(first, word) - word, hi = std::min(last, word + 7) - word;
        const uint64_t bytes = (~uint64_t{0} >> (8 * (7 - hi))) & (~uint64_t{0} << (8 * lo));
        uint64_t old;
        std::memcpy(&old, cells + word, 8);
        old = (old & ~bytes) | (eight & bytes);
        std::memcpy(cells + word, &old, 8);
      }
      break;
    }
    case 2:
      std::fill_n(reinterpret_cast<uint16_t*>(cells) + cell, count, static_cast<uint16_t>(value));
      break;
    default:
      std::fill_n(reinterpret_cast<VoxelColor*>(cells) + cell, count, value);
      break;
  }
}

// The first cell of column (x, y).
inline size_t first_cell(int x, int y) { return static_cast<size_t>(x + y * kWorldX) * kWorldZ; }

// The bits z0..z1 of a column word. REQUIRES: 0 <= z0 <= z1 < 64.
inline uint64_t run_bits(int z0, int z1) { return (~uint64_t{0} >> (63 - z1)) & (~uint64_t{0} << z0); }

// set_column's cells while they are one byte: the column's 64 cells are made in a block of
// its own and stored at once. (Each byte stored into the world might alias anything, so
// storing cell by cell would make the compiler load the palette again after each.) False,
// the world's cells untouched, when a new colour widens the cells on the way.
inline bool set_narrow_cells(VoxelWorld& world, size_t first, uint64_t coloured, const VoxelColor colours[kWorldZ]) {
  uint8_t column[kWorldZ] = {};
  for (; coloured != 0; coloured &= coloured - 1) {
    const int z = __builtin_ctzll(coloured);
    const uint32_t value = cell_value(world, colours[z]);
    if (world.cell_bytes != 1) return false;
    column[z] = static_cast<uint8_t>(value);
  }
  std::memcpy(world.cells.get() + first, column, kWorldZ);
  return true;
}

}  // namespace

void WorldBlockDeleter::operator()(void* block) const {
  if (block) munmap(block, bytes);
}

VoxelWorld make_voxel_world() {
  VoxelWorld world;
  world.columns = map_world_block(sizeof(uint64_t) * kColumnCount, true);
  world.cells = map_world_block(sizeof(VoxelColor) * kVoxelCount, true);
  world.palette = map_world_block(sizeof(Palette), false);  // a few pages of it are used
  if (!world.columns || !world.cells || !world.palette) return VoxelWorld{};
  Palette& palette = palette_of(world);
  palette.count = 1;  // number 0 is colour 0
  palette.slot_mask = kNarrowSlots - 1;
  return world;
}

namespace {

// What touch_world_ahead takes in small pages, in two parts of about the same size: the
// solid flags (when they are small) and the first half of the small cells, then the other half.
struct AheadParts {
  uint8_t* columns;
  size_t column_bytes;
  uint8_t* cells;
  size_t cell_bytes;
};

// Advice only: a system without MADV_POPULATE_WRITE refuses it, and the pages then come at
// first touch as they would have.
void take(uint8_t* start, size_t bytes) {
  if (bytes > 0) madvise(start, bytes, MADV_POPULATE_WRITE);
}

void take_parts(void* context, int begin, int end) {
  const AheadParts& parts = *static_cast<const AheadParts*>(context);
  // madvise wants a page-aligned start: the halves meet on a 4 KiB boundary.
  const size_t half = (parts.cell_bytes / 2) & ~size_t{4095};
  for (int part = begin; part < end; ++part) {
    if (part == 0) take(parts.columns, parts.column_bytes);
    if (part == 0) take(parts.cells, half);
    if (part == 1) take(parts.cells + half, parts.cell_bytes - half);
  }
}

}  // namespace

void touch_world_ahead(VoxelWorld& world, bool colours) {
  // What drawing or reading touches: the solid flags, and the one-byte cells when colours
  // are wanted.
  const size_t column_bytes = sizeof(uint64_t) * kColumnCount;
  const size_t cell_bytes = colours ? static_cast<size_t>(kVoxelCount) : 0;
  // The blocks are untouched, so none of their pages is huge yet.
  madvise(world.columns.get(), column_bytes, MADV_NOHUGEPAGE);
  madvise(world.cells.get(), sizeof(VoxelColor) * kVoxelCount, MADV_NOHUGEPAGE);
  AheadParts parts{world.columns.get(), column_bytes, world.cells.get(), cell_bytes};
  run_in_ranges(2, take_parts, &parts);
}

void fill_column(VoxelWorld& world, int x, int y, int z0, int z1, VoxelColor colour) {
  if (z1 < z0) return;
  const uint32_t value = cell_value(world, colour);
  store_cells(world, first_cell(x, y) + static_cast<size_t>(z0), z1 - z0 + 1, value);
  uint64_t& column = column_words(world)[column_index(x, y)];
  const uint64_t run = run_bits(z0, z1);
  column = colour != 0 ? column | run : column & ~run;
}

void fill_voxels(VoxelWorld& world, int x, int y, uint64_t which, const VoxelColor colours[kWorldZ]) {
  const size_t first = first_cell(x, y);
  uint64_t solid = column_words(world)[column_index(x, y)];
  for (; which != 0; which &= which - 1) {
    const int z = __builtin_ctzll(which);
    const VoxelColor colour = colours[z];
    // The number first: it may widen the cells, whose size store_cells reads after.
    const uint32_t value = cell_value(world, colour);
    store_cells(world, first + static_cast<size_t>(z), 1, value);
    const uint64_t bit = uint64_t{1} << z;
    solid = colour != 0 ? solid | bit : solid & ~bit;
  }
  column_words(world)[column_index(x, y)] = solid;
}

void number_colours(VoxelWorld& world, std::span<const VoxelColor> colours) {
  for (VoxelColor colour : colours) cell_value(world, colour);
}

void fill_box(VoxelWorld& world, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor colour) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // Every column of the box is its own; they are visited row by row, the order in which
  // their colours are stored.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) fill_column(world, x, y, z0, z1, colour);
}

void paint_voxel(VoxelWorld& world, int x, int y, int z, VoxelColor colour) {
  const uint32_t value = cell_value(world, colour);
  store_cells(world, first_cell(x, y) + static_cast<size_t>(z), 1, value);
}

void set_column(VoxelWorld& world, int x, int y, uint64_t solid, uint64_t coloured, const VoxelColor colours[kWorldZ]) {
  column_words(world)[column_index(x, y)] = solid;
  const size_t first = first_cell(x, y);
  if (world.cell_bytes == 1 && set_narrow_cells(world, first, coloured, colours)) return;
  // Wider cells (or cells widened on the way): the column is cleared, then its colours stored.
  const size_t width = static_cast<size_t>(world.cell_bytes);
  std::memset(world.cells.get() + width * first, 0, width * kWorldZ);
  for (; coloured != 0; coloured &= coloured - 1) {
    const int z = __builtin_ctzll(coloured);
    store_cells(world, first + static_cast<size_t>(z), 1, cell_value(world, colours[z]));
  }
}

void set_solid_column(VoxelWorld& world, int x, int y, uint64_t solid) { column_words(world)[column_index(x, y)] = solid; }

int is_surface_voxel(const VoxelWorld& world, int x, int y, int z) {
  std::span<const uint64_t> columns = solid_columns(world);
  const int c = column_index(x, y);
  const uint64_t surface =
      surface_of(columns[c], x > 0 ? columns[c - kWorldY] : kOutsideColumn,
                 x + 1 < kWorldX ? columns[c + kWorldY] : kOutsideColumn, y > 0 ? columns[c - 1] : kOutsideColumn,
                 y + 1 < kWorldY ? columns[c + 1] : kOutsideColumn);
  return static_cast<int>((surface >> z) & 1);
}

VoxelColor voxel_color(const VoxelWorld& world, int x, int y, int z) {
  return colour_of(world, first_cell(x, y) + static_cast<size_t>(z));
}

void prefetch_column_colors(const VoxelWorld& world, int x, int y) {
  const uint8_t* first = world.cells.get() + first_cell(x, y) * static_cast<size_t>(world.cell_bytes);
  for (int line = 0; line < world.cell_bytes; ++line) __builtin_prefetch(first + 64 * line);
}

void column_colors(const VoxelWorld& world, int x, int y, uint64_t which, VoxelColor colours[kWorldZ]) {
  const size_t first = first_cell(x, y);
  for (; which != 0; which &= which - 1) {
    const int z = __builtin_ctzll(which);
    colours[z] = colour_of(world, first + static_cast<size_t>(z));
  }
}

}  // namespace garagegen
