// Floor slabs and bay markings: every floor of the garage, decks and ramps alike, is
// drawn one column at a time as a slab tinted per level, its top voxel painted light
// where the cell lies on a bay line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "garage/floor_shade.h"
#include "world/voxel_world.h"

namespace garagegen {

// The slab colour of a cell with integer shade s on level (0..4): 0x80404040 plus once
// or twice s in each channel, by the level's tint. Levels outside 0..4 are taken as 0.
VoxelColor floor_slab_color(int32_t shade, int32_t level);

// The colour of a painted line: 255 - s in red, green and blue, on every level.
VoxelColor floor_line_color(int32_t shade);

// Whether the top voxel of cell (x, y) is painted, for a floor whose first and last
// columns (near and far edges, for a ramp cell) are x_left and x_right. z0 is the slab's
// lowest voxel after -1 has been taken as 0.
bool floor_cell_is_marked(int32_t x, int32_t y, int32_t z0, int32_t x_left, int32_t x_right, int32_t level);

// Draws the slab of column (x, y) from z0 to z1 with the level's tint and the shade of
// field at (x, y), then paints its top voxel z1 if floor_cell_is_marked says so. A z0 of
// exactly -1 is taken as 0. With z1 below z0 no slab is drawn, but a marked cell still
// paints voxel z1 when it lies in 0..63.
// REQUIRES: 0 <= x, y < 512, -1 <= z0, z1 <= 63.
void draw_floor_cell(VoxelWorld& world, const FloorShadeField& field, int32_t x, int32_t y, int32_t z0, int32_t z1,
                     int32_t x_left, int32_t x_right, int32_t level);

// A floor to draw with draw_floor_areas: the cells x0..x1 of rows y0..y1, each drawn as
// draw_floor_cell(world, field, x, y, z0, z1, x_left, x_right, level) draws it.
struct FloorArea {
  int32_t x0, x1, y0, y1, z0, z1, x_left, x_right, level;
};

// Draws the areas as draw_floor_area would one after another, in one pass over the rows
// (a large floor on a few threads): the garage's decks lie one above another, and each
// column's cells are fetched from memory once for all of them; a ramp is a few hundred
// areas one column wide, whose cells in a row are neighbours in memory where a column's
// are a row's length apart. An area with x0 > x1 or y0 > y1 draws nothing.
void draw_floor_areas(VoxelWorld& world, const FloorShadeField& field, std::span<const FloorArea> areas);

// draw_floor_cell for every y from y0 to y1 (outer loop) and x from x0 to x1 (inner),
// ascending and inclusive; unlike fill_box the ranges are not reordered, so x0 > x1 or
// y0 > y1 draws nothing.
void draw_floor_area(VoxelWorld& world, const FloorShadeField& field, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                     int32_t z0, int32_t z1, int32_t x_left, int32_t x_right, int32_t level);

}  // namespace garagegen
