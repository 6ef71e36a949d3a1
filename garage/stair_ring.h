// The ring of a spiral stair around a column: 32 positions, eight along each side, the
// ring two voxels wide around the column's 8 x 8 core.
#pragma once

namespace garagegen {

// The footprint of one stair step, x0..x1 by y0..y1 inclusive.
struct StairStep {
  int x0, x1, y0, y1;
};

// The step at ring position v (0..31) around the column whose centre is (X, Y): three
// voxels along the ring and two across it. Positions run round the column, so that a
// stair climbing a voxel a position winds up around it.
inline StairStep stair_step_at(int X, int Y, int v) {
  if (v < 8) return {X + v - 4, X + v - 2, Y + 4, Y + 5};
  if (v < 16) return {X + 4, X + 5, Y + 9 - v, Y + 11 - v};
  if (v < 24) return {X + 17 - v, X + 19 - v, Y - 6, Y - 5};
  return {X - 6, X - 5, Y + v - 28, Y + v - 26};
}

}  // namespace garagegen
