#include "garage/garage_builder.h"

#include <algorithm>
#include <span>
#include <utility>

#include "garage/floor_cell.h"
#include "garage/garage_dimensions.h"
#include "garage/stair_ring.h"
#include "garage/varied_garage.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

constexpr VoxelColor kGrey = 0x80808080u;      // rails, beams, hangers, pillars, stair steps
constexpr VoxelColor kWhite = 0x80FFFFFFu;     // light bars
constexpr VoxelColor kDark = 0x80202020u;      // outer walls
constexpr VoxelColor kRedBrown = 0x80604040u;  // columns
constexpr VoxelColor kCarve = 0;               // empties what it covers

constexpr const GarageDimensions& kDim = kClassicDimensions;
constexpr int kLast = kDim.world_last;

struct Level {
  int top;   // T: the deck's top voxel
  int near;  // A: x of the near rail's first column
  int far;   // B: x of the far rail's last column
};

// The edges step in by about 40 per level. They come from a float reciprocal of 51
// truncated in double: the exact figures (0, 40, 80, 120 and their mirrors) depend on it.
Level level_geometry(int level) {
  const int rise = kDim.storey * (kDim.levels - 1);
  const double reciprocal = static_cast<double>(1.0f / static_cast<float>(rise));
  Level result;
  result.top = kDim.ground_top + kDim.storey * level;
  double e = static_cast<double>(result.top - kDim.ground_top) * reciprocal;
  result.near = static_cast<int>(static_cast<double>(kDim.terrace_near) * e);
  result.far = static_cast<int>(static_cast<double>(kLast) - static_cast<double>(kDim.terrace_far) * e);
  return result;
}

// Top of the ramp strip n (0..164) columns from its low end, leaving the deck with top T.
// The float reciprocal of 164 lies just below 1/164, which puts the four whole-number
// points 16n / 164 one voxel lower than a straight line would.
int ramp_height(int n, int top) {
  const int run = kDim.well_x1 - kDim.well_x0;
  const double reciprocal = static_cast<double>(1.0f / static_cast<float>(run));
  return static_cast<int>(((n * reciprocal) * static_cast<double>(kDim.storey - 1) + 1.0) +
                          static_cast<double>(top - (kDim.slab - 1)));
}

// The floor of deck `level`: between its rails, the whole depth of the world.
FloorArea deck_floor(int level) {
  const Level g = level_geometry(level);
  const int x0 = g.near + kDim.rail, x1 = g.far - kDim.rail;
  return FloorArea{x0, x1, 0, kLast, g.top - (kDim.slab - 1), g.top, x0, x1, level};
}

// fill_box cut to rows first..last: the garage's boxes are drawn on threads, each thread
// the columns of its own rows, and each column still gets the boxes in their order.
void rows_box(VoxelWorld& world, int first, int last, int x0, int x1, int y0, int y1, int z0, int z1,
              VoxelColor colour) {
  if (y1 < y0) std::swap(y0, y1);
  y0 = std::max(y0, first);
  y1 = std::min(y1, last);
  if (y0 <= y1) fill_box(world, x0, x1, y0, y1, z0, z1, colour);
}

// The rails of deck `level` (its floor is drawn with the others), in rows first..last.
void draw_deck_rails(VoxelWorld& world, int level, int first, int last) {
  const Level g = level_geometry(level);
  const int T = g.top, A = g.near, B = g.far, rail = kDim.rail;
  rows_box(world, first, last, A, A + rail - 1, 0, kLast, T + 1, T + kDim.rail_height, kGrey);
  rows_box(world, first, last, B - rail + 1, B, 0, kLast, T + 1, T + kDim.rail_height, kGrey);
}

// The rows of bays on deck `level`.
void add_deck_rows(GarageLists& lists, int level) {
  const Level g = level_geometry(level);
  const int T = g.top, A = g.near, B = g.far;
  const int rail = kDim.rail, depth = kDim.bay_depth;
  add_space_row_facing0(lists, A + rail, kDim.side_rows_y0, kDim.side_rows_y1, T, T);
  add_space_row_facing2(lists, B - rail, kDim.side_rows_y0, kDim.side_rows_y1, T, T);
  add_space_row_facing3(lists, A + rail + depth, B - rail - depth, kDim.wall_row_y0, T, T);
  add_space_row_facing1(lists, B - rail - depth, A + rail + depth, kDim.wall_row_y1, T, T);

  if (level < kDim.aisle_levels) {
    const int shift = kDim.aisle_shift * level;
    const int c1 = (A + kDim.well_x0 + kDim.aisle_centre_inset) / 2 + shift;
    const int c2 = (B + kDim.well_x1 - kDim.aisle_centre_inset) / 2 - shift;
    add_space_row_facing2(lists, c1 - 1, kDim.aisle_rows_y0, kDim.aisle_rows_y1, T, T);
    add_space_row_facing0(lists, c1 + 1, kDim.aisle_rows_y0, kDim.aisle_rows_y1, T, T);
    add_space_row_facing2(lists, c2 - 1, kDim.aisle_rows_y0, kDim.aisle_rows_y1, T, T);
    add_space_row_facing0(lists, c2 + 1, kDim.aisle_rows_y0, kDim.aisle_rows_y1, T, T);
  }
}

// The ceiling of the storey under deck `level` (1..3), then the well through that deck,
// in rows first..last.
void draw_ceiling_rows(VoxelWorld& world, int level, int first, int last) {
  const Level g = level_geometry(level);
  const int T = g.top, A = g.near, B = g.far, L = level;
  const int beam_z = T - kDim.slab - 1;  // one voxel below the deck's slab
  const int step = kDim.beam_step, half = kDim.beam_step / 2;
  // Each level's lattice is offset by two voxels per level in both directions.
  const int first_j = 2 * L + 4;
  for (int i = A + 2 * L; i < B; i += step) {
    rows_box(world, first, last, i, i, 0, kLast, beam_z, beam_z, kGrey);
    for (int j = first_j; j <= kLast; j += step) {
      rows_box(world, first, last, i, i, j, j, beam_z, beam_z + 1, kGrey);
      if (i + step < B) {
        rows_box(world, first, last, i + half, i + half, j, j, beam_z, beam_z + 1, kGrey);
        rows_box(world, first, last, i + step, i + step, j, j, beam_z, beam_z + 1, kGrey);
      }
      if (j + step <= kLast) {
        rows_box(world, first, last, i, i, j + half, j + half, beam_z, beam_z + 1, kGrey);
        rows_box(world, first, last, i, i, j + step, j + step, beam_z, beam_z + 1, kGrey);
      }
    }
  }
  for (int j = first_j; j <= kLast; j += step) rows_box(world, first, last, A, B, j, j, beam_z, beam_z, kGrey);
  for (int x = A + 2 * L + step; x < B; x += kDim.light_step) {
    rows_box(world, first, last, x, x, 0, kLast, beam_z, beam_z + 1, kWhite);
    const int xp = x < 256 ? x : x - 1;
    for (int y = 2 * L + 4 + step; y < kLast - 1; y += kDim.pillar_step) {
      if (x >= kDim.well_x0 - 1 && x <= kDim.well_x1 - 1 && y >= kDim.well_y0 && y <= kDim.well_y1) continue;
      rows_box(world, first, last, xp, xp + 1, y, y + 1, T - kDim.storey - 2, beam_z + 1, kGrey);
    }
  }
  rows_box(world, first, last, kDim.well_x0, kDim.well_x1, kDim.well_y0, kDim.well_y1, beam_z - 1, T, kCarve);
}

// Rows first..last of every deck's rails and, under each upper deck, its ceiling and then
// the well through the deck, deck by deck.
void draw_decks_rows(VoxelWorld& world, int first, int last) {
  for (int level = 0; level < kDim.levels; ++level) {
    draw_deck_rails(world, level, first, last);
    if (level >= 1) draw_ceiling_rows(world, level, first, last);
  }
}

// The outer walls, which replace whatever decks, rails and beams stood along y = 0 and 511,
// then the columns: their stairwells cut through every deck, rail, beam and wall. In rows
// first..last.
void draw_walls_and_columns_rows(VoxelWorld& world, int first, int last) {
  const int wall = kDim.wall_thickness;
  rows_box(world, first, last, 0, kLast, 0, wall - 1, 0, kDim.wall_top, kDark);
  rows_box(world, first, last, 0, kLast, kLast - wall + 1, kLast, 0, kDim.wall_top, kDark);
  const int c = kDim.column_half;
  for (int p = 0; p < kDim.column_count; ++p) {
    const int X = kDim.column_x[p], H = kDim.column_height[p];
    // The phase ends every stair on the side of its column that faces x = 256.
    const int phase = X < 256 ? 1030 + 12 - H : 1030 + 28 - H;
    for (int q = 0; q < kDim.column_count; ++q) {
      const int Y = kDim.column_y[q];
      rows_box(world, first, last, X - c, X + c - 1, Y - c, Y + c - 1, 0, H, kRedBrown);
      // One step of the spiral around the column for each height t: the step at its ring
      // position, with five voxels cut above it.
      for (int t = kDim.ground_top + 1; t <= H - 7; ++t) {
        const StairStep step = stair_step_at(X, Y, (t + phase) % 32);
        rows_box(world, first, last, step.x0, step.x1, step.y0, step.y1, t, t, kGrey);
        rows_box(world, first, last, step.x0, step.x1, step.y0, step.y1, t + 1, t + 5, kCarve);
      }
    }
  }
}

// A pass of the garage's boxes over the world's rows: some thousands of boxes, most of them
// one column wide, whose columns lie 32 KiB apart in the world's colours, drawn on threads a
// block of rows each. Their colours are numbered first, so that the threads only read the
// list of colours.
struct BoxRows {
  VoxelWorld* world;
  void (*draw)(VoxelWorld& world, int first, int last);
};

void draw_box_range(void* context, int first, int end) {
  const BoxRows& rows = *static_cast<const BoxRows*>(context);
  rows.draw(*rows.world, first, end - 1);
}

void draw_boxes_on_threads(VoxelWorld& world, void (*draw)(VoxelWorld& world, int first, int last)) {
  const VoxelColor colours[] = {kGrey, kWhite, kDark, kRedBrown};
  number_colours(world, colours);
  BoxRows rows{&world, draw};
  run_in_ranges(kWorldY, draw_box_range, &rows);
}

// The ramps from each deck to the next, two a deck through the well, strip by strip: a
// strip is the column of cells at one x, at the ramp's height there. All of them are drawn
// in one pass over the rows, each column getting its strips in this order.
constexpr int kRampStrips = (kDim.levels - 1) * 2 * (kDim.well_x1 - kDim.well_x0 + 1);

void draw_ramps(VoxelWorld& world, const FloorShadeField& field) {
  const int x0 = kDim.well_x0, x1 = kDim.well_x1, run = x1 - x0;
  const int y0 = kDim.well_y0, split = kDim.ramp_split_y, y1 = kDim.well_y1;
  FloorArea strips[kRampStrips];
  int count = 0;
  for (int i = 0; i < kDim.levels - 1; ++i) {
    const Level g = level_geometry(i);
    for (int x = x0; x <= x1; ++x) {
      const int n = x - x0;
      const int rising = ramp_height(n, g.top);
      strips[count++] = FloorArea{x, x, split, y1, rising, rising + kDim.slab - 1, g.near, g.far, i};
      const int falling = ramp_height(run - n, g.top);
      strips[count++] = FloorArea{x, x, y0, split, falling, falling + kDim.slab - 1, g.near, g.far, i};
    }
  }
  draw_floor_areas(world, field, std::span<const FloorArea>(strips, static_cast<size_t>(count)));
}

// The bays on the two ramps from deck i to deck i + 1.
void add_ramp_rows(GarageLists& lists, int i) {
  const int T = level_geometry(i).top, x0 = kDim.well_x0, x1 = kDim.well_x1;
  const int y0 = kDim.well_y0, split = kDim.ramp_split_y, y1 = kDim.well_y1;
  const int high = T + kDim.storey, low = T + 1;
  add_space_row_facing3(lists, x0, x1, y0, high, low);
  add_space_row_facing1(lists, x0, x1, split - 1, high, low);
  add_space_row_facing3(lists, x0, x1, split, low, high);
  add_space_row_facing1(lists, x0, x1, y1 - 1, low, high);
}

void add_central_block_rows(GarageLists& lists, int i) {
  const int T = level_geometry(i).top, x0 = kDim.well_x0, x1 = kDim.well_x1;
  const int c0 = kDim.block_cross_y[0], c1 = kDim.block_cross_y[1];
  add_space_row_facing1(lists, x0, x1, c0 + 1, T, T);
  add_space_row_facing3(lists, x0, x1, c0 - 1, T, T);
  add_space_row_facing1(lists, x0, x1, kDim.well_y0 - 1, T, T);
  add_space_row_facing3(lists, x0, x1, kDim.well_y1, T, T);
  add_space_row_facing1(lists, x0, x1, c1 + 1, T, T);
  add_space_row_facing3(lists, x0, x1, c1 - 1, T, T);
}

// The columns' boxes that no vehicle may overlap.
void add_column_boxes(GarageLists& lists) {
  const int c = kDim.column_half;
  for (int p = 0; p < kDim.column_count; ++p) {
    const int X = kDim.column_x[p], H = kDim.column_height[p];
    for (int q = 0; q < kDim.column_count; ++q) {
      const int Y = kDim.column_y[q];
      add_blocked_box(lists, X - c, X + c - 1, Y - c, Y + c - 1, 0, H);
    }
  }
}

}  // namespace

GarageSummary build_garage(VoxelWorld& world, GarageLists& lists, FloorShadeField& field, RandomState& random,
                           const GarageDesign& design) {
  // The floor shade's z is the first draw of the stream and the only one made here.
  const float zs = static_cast<float>(random_unit(random) * 256.0);
  generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, zs);
  if (design != kClassicDesign) return build_varied_garage(world, lists, field, design);

  // The decks' floors first, all in one pass over the world: they lie one above another
  // and meet nothing drawn before them. Then the rails on each deck, and under each upper
  // deck its ceiling, then the well through the deck.
  FloorArea floors[kDim.levels];
  for (int level = 0; level < kDim.levels; ++level) floors[level] = deck_floor(level);
  draw_floor_areas(world, field, floors);
  draw_boxes_on_threads(world, draw_decks_rows);
  for (int level = 0; level < kDim.levels; ++level) add_deck_rows(lists, level);

  // Ramps through the well, then the rows on them and across the central block of each deck.
  draw_ramps(world, field);
  for (int i = 0; i < kDim.levels; ++i) {
    if (i < kDim.levels - 1) add_ramp_rows(lists, i);
    add_central_block_rows(lists, i);
  }

  // The outer walls, then the columns and their stairs.
  draw_boxes_on_threads(world, draw_walls_and_columns_rows);
  add_column_boxes(lists);

  GarageSummary summary;
  summary.bays = static_cast<int32_t>(lists.parking_spaces.size());
  summary.column_lines_x = kDim.column_count;
  summary.column_lines_y = kDim.column_count;
  return summary;
}

}  // namespace garagegen
