#include "garage/floor_cell.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "garage/garage_dimensions.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

// Shift counts per channel and level: 0 takes the shade once into the channel, 1 twice.
// Level 0 is neutral grey, 1 leans to magenta, 2 to yellow, 3 to cyan, 4 is grey again.
constexpr int kTintGreen[5] = {0, 0, 1, 1, 0};
constexpr int kTintRed[5] = {0, 1, 1, 0, 0};
constexpr int kTintBlue[5] = {0, 1, 0, 1, 0};

constexpr const GarageDimensions& kDim = kClassicDimensions;

// Remainder modulo the bay width in 64 bits, so that no combination of arguments can
// overflow; a cell is on a line when it falls in the first line_width of a bay.
bool on_line(int64_t v) { return v % kDim.bay_width < kDim.line_width; }

// The field value of (x, y) truncated toward zero; a value outside the int range (which
// the garage's own field never holds) counts as 0 rather than converting undefinedly.
int32_t cell_shade(const FloorShadeField& field, int32_t x, int32_t y) {
  float value = field.values[static_cast<size_t>(x) * 512 + static_cast<size_t>(y)];
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<int32_t>(value);
}

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// The marking rule, first matching case decides; inlined into the cell loop, which runs
// it a million times per garage.
[[gnu::always_inline]] inline bool is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right,
                                             int32_t level) {
  const int64_t L = x_left, R = x_right;
  const int64_t depth = kDim.bay_depth;
  // Edge bays against the side rails.
  if (x < L + depth || x > R - depth) {
    return within(y, kDim.side_rows_y0 + 1, kDim.side_rows_y1 - 1) && on_line(int64_t{y} - kDim.side_rows_y0);
  }
  // Bays against the walls at both y ends.
  if (y < kDim.side_rows_y0) return on_line(x - L - depth);
  if (y > kDim.side_rows_y1) return on_line(R - depth - x);
  // The central block, ramps included.
  if (within(x, kDim.well_x0, kDim.well_x1)) {
    const int64_t c0 = kDim.block_cross_y[0], c1 = kDim.block_cross_y[1], w = kDim.block_cross_width - 1;
    if (within(y, c0, c0 + w) || within(y, c1, c1 + w)) return true;
    if (within(y, c0 - depth, c0 + depth) || within(y, c1 - depth, c1 + depth)) {
      return on_line(int64_t{x} - kDim.well_x0);
    }
    if (z0 == 0 && within(y, kDim.well_y0, kDim.well_y1)) return false;  // the ground under the ramps
    const int64_t half = depth - 1;
    if (within(y, kDim.well_y0 - half, kDim.well_y0 + half) ||
        within(y, kDim.ramp_split_y - half, kDim.ramp_split_y + half) ||
        within(y, kDim.well_y1 - half, kDim.well_y1 + half)) {
      return on_line(int64_t{x} - kDim.well_x0);
    }
    return false;
  }
  // The aisles: the double rows of the lowest levels.
  if (y < kDim.aisle_rows_y0 || y >= kDim.aisle_rows_y1 || level >= kDim.aisle_levels ||
      x < L + kDim.aisle_end_margin || x >= R - kDim.aisle_end_margin) {
    return false;
  }
  const int64_t shift = int64_t{kDim.aisle_shift} * level;
  const int64_t g = x < kDim.well_x0 ? (L + kDim.well_x0 + kDim.aisle_centre_inset) / 2 + shift
                                     : (R + kDim.well_x1 - kDim.aisle_centre_inset) / 2 - shift;
  if (x < g - depth || x > g + depth) return false;
  if (x == g || x == g - 1) return true;
  return on_line(int64_t{y} - kDim.aisle_rows_y0);
}

}  // namespace

VoxelColor floor_slab_color(int32_t shade, int32_t level) {
  if (level < 0 || level > 4) level = 0;
  uint32_t s = static_cast<uint32_t>(shade);
  return 0x80404040u + ((s << kTintRed[level]) << 16) + ((s << kTintGreen[level]) << 8) + (s << kTintBlue[level]);
}

VoxelColor floor_line_color(int32_t shade) { return 0x80FFFFFFu - static_cast<uint32_t>(shade) * 0x010101u; }

bool floor_cell_is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right, int32_t level) {
  return is_marked(x, y, z0, x_left, x_right, level);
}

namespace {

// The runs of one cell: the slab from z0 to z1, then the top voxel repainted when the cell
// is marked. run(z_lo, z_hi, colour) is called for each in drawing order; drawing and
// counting the colours of an area both go through here, so they cannot disagree.
template <typename Run>
[[gnu::always_inline]] inline void cell_runs(const FloorShadeField& field, int32_t x, int32_t y, int32_t z0,
                                             int32_t z1, int32_t x_left, int32_t x_right, int32_t level, Run run) {
  const int32_t shade = cell_shade(field, x, y);
  if (z0 == -1) z0 = 0;
  if (z1 < z0) {
    // Nothing of the slab to draw; a marked cell still sets its one top voxel, if that
    // lies inside the column.
    if (z1 >= 0 && z1 < kWorldZ && is_marked(x, y, z0, x_left, x_right, level)) run(z1, z1, floor_line_color(shade));
    return;
  }
  if (is_marked(x, y, z0, x_left, x_right, level)) {
    run(z0, z1 - 1, floor_slab_color(shade, level));
    run(z1, z1, floor_line_color(shade));
  } else {
    run(z0, z1, floor_slab_color(shade, level));
  }
}

inline void draw_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                      int32_t x_left, int32_t x_right, int32_t level) {
  cell_runs(field, x, y, z0, z1, x_left, x_right, level,
            [&](int32_t lo, int32_t hi, VoxelColor colour) { fill_column(world, x, y, lo, hi, colour); });
}

// An area of at least this many cells is drawn on a few threads; a smaller one (a ramp's
// strip is one column wide) costs less than starting them.
constexpr int64_t kThreadedCells = 16384;

// The distinct colours one block of rows draws, in a small table (open addressing, 0 marks
// a free slot: a drawn run never has colour 0). A block with more colours than kMostColours
// gives up counting, and the whole area is drawn on the caller's thread.
constexpr int kColourSlots = 256;
constexpr int kMostColours = kColourSlots / 2;
struct BlockColours {
  VoxelColor slot[kColourSlots];
  int count;
  bool too_many;
};

// The slot that holds colour, or the free slot where it would go.
uint32_t colour_slot(const BlockColours& seen, VoxelColor colour) {
  uint32_t i = (colour * 0x9E3779B1u) >> 24;
  while (seen.slot[i] != 0 && seen.slot[i] != colour) i = (i + 1) % kColourSlots;
  return i;
}

void add_colour(BlockColours& seen, VoxelColor colour) {
  if (colour == 0) return;  // empties what it covers: no number needed
  const uint32_t i = colour_slot(seen, colour);
  if (seen.slot[i] == colour) return;
  if (seen.count == kMostColours) {
    seen.too_many = true;
    return;
  }
  seen.slot[i] = colour;
  ++seen.count;
}

// The rows y0..y1 that hold every area, split into kMaxRangeThreads blocks of whole rows,
// which the threads take in turn: first to count each block's colours, then to draw.
struct ThreadedFloors {
  VoxelWorld* world;
  const FloorShadeField* field;
  std::span<const FloorArea> areas;
  int32_t y0, y1;
  BlockColours colours[kMaxRangeThreads];
};

int32_t block_row(const ThreadedFloors& floors, int block) {
  return floors.y0 + static_cast<int32_t>((int64_t{floors.y1} - floors.y0 + 1) * block / kMaxRangeThreads);
}

// Calls cell(area, x) for every cell of row y, area by area in their order.
template <typename Cell>
void visit_row(std::span<const FloorArea> areas, int32_t y, Cell cell) {
  for (const FloorArea& area : areas) {
    if (y < area.y0 || y > area.y1) continue;
    for (int32_t x = area.x0; x <= area.x1; ++x) cell(area, x);
  }
}

bool has_colour(const BlockColours& seen, VoxelColor colour) {
  return colour != 0 && seen.slot[colour_slot(seen, colour)] == colour;
}

// Whether seen holds every colour a cell of the level with one of the shades (bit s for
// shade s) can be drawn in: its slab colour and its line colour.
bool has_all_colours(const BlockColours& seen, uint64_t shades, int32_t level) {
  for (; shades != 0; shades &= shades - 1) {
    const int32_t shade = __builtin_ctzll(shades);
    if (!has_colour(seen, floor_slab_color(shade, level)) || !has_colour(seen, floor_line_color(shade))) return false;
  }
  return true;
}

// The colours of each block of rows, area by area (a set does not depend on the order it is
// filled in). An area's cells there can only give the slab and line colours of the shades
// its part of the field holds, so once the block has all of those, the rest of the area's
// rows in the block give nothing new and are passed over: a deck has nine shades or so, which
// its first rows show.
void count_block_colours(void* context, int first_block, int end_block) {
  ThreadedFloors& floors = *static_cast<ThreadedFloors*>(context);
  const FloorShadeField& field = *floors.field;
  for (int block = first_block; block < end_block; ++block) {
    BlockColours& seen = floors.colours[block];
    const int32_t first_row = block_row(floors, block), end_row = block_row(floors, block + 1);
    for (const FloorArea& a : floors.areas) {
      const int32_t y0 = std::max(a.y0, first_row), y1 = std::min(a.y1, end_row - 1);
      if (y0 > y1 || a.x0 > a.x1) continue;
      // The shades of the area's part, column by column as the field lies in memory; a shade
      // outside 0..63 leaves the whole part to be visited.
      uint64_t shades = 0;
      bool few_shades = true;
      for (int32_t x = a.x0; x <= a.x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
          const int32_t shade = cell_shade(field, x, y);
          if (shade >= 0 && shade < 64) shades |= uint64_t{1} << shade;
          else few_shades = false;
        }
      }
      for (int32_t y = y0; y <= y1 && !seen.too_many; ++y) {
        if (few_shades && has_all_colours(seen, shades, a.level)) break;
        for (int32_t x = a.x0; x <= a.x1; ++x) {
          cell_runs(field, x, y, a.z0, a.z1, a.x_left, a.x_right, a.level,
                    [&](int32_t lo, int32_t hi, VoxelColor colour) {
                      if (lo <= hi) add_colour(seen, colour);
                    });
        }
      }
      if (seen.too_many) break;
    }
  }
}

void draw_rows(VoxelWorld& world, const FloorShadeField& field, std::span<const FloorArea> areas, int32_t y0,
               int32_t end_y) {
  for (int32_t y = y0; y < end_y; ++y) {
    visit_row(areas, y, [&](const FloorArea& a, int32_t x) {
      draw_cell(world, field, x, y, a.z0, a.z1, a.x_left, a.x_right, a.level);
    });
  }
}

void draw_blocks(void* context, int first_block, int end_block) {
  ThreadedFloors& floors = *static_cast<ThreadedFloors*>(context);
  draw_rows(*floors.world, *floors.field, floors.areas, block_row(floors, first_block), block_row(floors, end_block));
}

// Draws the rows on threads: the colours they use are counted first and numbered in
// ascending order (the same whatever the split), so that the drawing threads find every
// colour numbered and change nothing but their own columns. Returns false, having drawn
// nothing, when the rows have too many colours for the count.
bool draw_on_threads(ThreadedFloors& floors) {
  for (BlockColours& seen : floors.colours) seen = BlockColours{};
  run_in_ranges(kMaxRangeThreads, count_block_colours, &floors);
  VoxelColor used[kMaxRangeThreads * kMostColours];
  size_t count = 0;
  for (const BlockColours& seen : floors.colours) {
    if (seen.too_many) return false;
    for (VoxelColor colour : seen.slot)
      if (colour != 0) used[count++] = colour;
  }
  std::sort(used, used + count);
  count = static_cast<size_t>(std::unique(used, used + count) - used);
  number_colours(*floors.world, std::span<const VoxelColor>(used, count));
  run_in_ranges(kMaxRangeThreads, draw_blocks, &floors);
  return true;
}

}  // namespace

void draw_floor_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                     int32_t x_left, int32_t x_right, int32_t level) {
  draw_cell(world, field, x, y, z0, z1, x_left, x_right, level);
}

void draw_floor_areas(VoxelWorld& world, const FloorShadeField& field, std::span<const FloorArea> areas) {
  // The areas that draw something decide the rows to visit and the cells; an empty one is
  // passed over row by row (its rows or its columns are none).
  int32_t y0 = kWorldY, y1 = -1;
  int64_t cells = 0;
  for (const FloorArea& area : areas) {
    if (area.x0 > area.x1 || area.y0 > area.y1) continue;
    y0 = std::min(y0, area.y0);
    y1 = std::max(y1, area.y1);
    cells += (int64_t{area.x1} - area.x0 + 1) * (int64_t{area.y1} - area.y0 + 1);
  }
  if (y1 < y0) return;
  // A column belongs to one row, and a row's areas are drawn in their order: each column
  // gets its voxels in the order the areas give, whichever thread draws the row.
  if (cells >= kThreadedCells) {
    ThreadedFloors floors{&world, &field, areas, y0, y1, {}};
    if (draw_on_threads(floors)) return;
  }
  draw_rows(world, field, areas, y0, y1 + 1);
}

void draw_floor_area(VoxelWorld& world, const FloorShadeField& field, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                     int32_t z0, int32_t z1, int32_t x_left, int32_t x_right, int32_t level) {
  const FloorArea area{x0, x1, y0, y1, z0, z1, x_left, x_right, level};
  draw_floor_areas(world, field, std::span<const FloorArea>(&area, 1));
}

}  // namespace garagegen
