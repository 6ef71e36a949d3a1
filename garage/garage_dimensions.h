// The classic garage's dimensions: every number that places its decks, well, ramps,
// bays and columns, in one value. The floor markings and the builder both read it, so a
// figure changed here moves the drawing and the markings together.
#pragma once

#include <cstdint>

namespace garagegen {

struct GarageDimensions {
  int32_t levels;          // decks, level 0 the ground deck
  int32_t ground_top;      // top voxel of the ground deck
  int32_t storey;          // height from one deck's top to the next
  int32_t slab;            // voxels of a deck slab below and including its top
  int32_t world_last;      // last x and y of the world
  int32_t rail;            // width of a guard rail in x
  int32_t rail_height;     // rail voxels above the deck top
  int32_t terrace_near;    // x of the top level's near rail; lower levels step out in proportion
  int32_t terrace_far;     // the top level's far rail stands this far in from world_last

  int32_t well_x0, well_x1;  // the central block / well in x, inclusive
  int32_t well_y0, well_y1;  // the well in y, inclusive
  int32_t ramp_split_y;      // y shared by the two ramps of a pair

  int32_t bay_width;   // along its row
  int32_t bay_depth;   // across its row
  int32_t line_width;  // width of a painted bay line

  int32_t side_rows_y0, side_rows_y1;  // the rows against the rails run along y in here
  int32_t wall_row_y0, wall_row_y1;    // lines of the rows against the outer walls
  int32_t aisle_rows_y0, aisle_rows_y1;  // the aisles' double rows run along y in here
  int32_t aisle_levels;                  // levels with double rows in the aisles
  int32_t aisle_end_margin;              // x from a deck's edge to its first aisle row's marks
  int32_t aisle_shift;                   // the double rows move inwards this much per level

  int32_t aisle_centre_inset;            // the aisle's centre lies halfway to this far inside the block
  int32_t block_cross_y[2];   // first y of the two solid lines across the central block
  int32_t block_cross_width;  // their width

  int32_t wall_thickness;  // the outer walls at both y ends
  int32_t wall_top;        // their highest voxel

  int32_t column_half;     // a column spans X - half .. X + half - 1
  int32_t column_count;    // columns per grid line, in x and in y
  int32_t column_x[9];
  int32_t column_height[9];
  int32_t column_y[9];

  int32_t beam_step;       // ceiling beams, both ways
  int32_t light_step;      // light bars along x
  int32_t pillar_step;     // pillars along y under the light bars
};

// The garage that the default run draws.
inline constexpr GarageDimensions kClassicDimensions = {
    .levels = 4,
    .ground_top = 2,
    .storey = 17,
    .slab = 4,
    .world_last = 511,
    .rail = 3,
    .rail_height = 3,
    .terrace_near = 120,
    .terrace_far = 119,
    .well_x0 = 174,
    .well_x1 = 338,
    .well_y0 = 176,
    .well_y1 = 336,
    .ramp_split_y = 256,
    .bay_width = 18,
    .bay_depth = 26,
    .line_width = 2,
    .side_rows_y0 = 38,
    .side_rows_y1 = 474,
    .wall_row_y0 = 12,
    .wall_row_y1 = 500,
    .aisle_rows_y0 = 62,
    .aisle_rows_y1 = 450,
    .aisle_levels = 2,
    .aisle_end_margin = 50,
    .aisle_shift = 6,
    .aisle_centre_inset = 12,
    .block_cross_y = {94, 418},
    .block_cross_width = 3,
    .wall_thickness = 12,
    .wall_top = 59,
    .column_half = 4,
    .column_count = 9,
    .column_x = {40, 80, 120, 174, 256, 338, 392, 431, 471},
    .column_height = {27, 44, 61, 61, 61, 61, 61, 44, 27},
    .column_y = {16, 58, 117, 176, 256, 336, 453, 394, 495},
    .beam_step = 16,
    .light_step = 40,
    .pillar_step = 32,
};

}  // namespace garagegen
