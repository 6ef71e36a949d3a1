// A map that is hard work for the walk analysis: sixteen mazes stacked four voxels apart.
// Each storey is a floor one voxel thick at z = 4k (k = 0..15) with the walls of a maze of
// its own on it, three voxels high up to the next floor; the corridors are two voxels wide
// between walls one voxel thick (cells of 3 x 3 columns, 170 x 170 cells), every maze a
// tree drawn by a depth-first search, so each corridor winds for thousands of columns and
// every column holds sixteen places that are reached at sixteen different times. A few
// holes of 2 x 2 in every floor above the ground let a player drop to the storey below.
// Used by the check's benchmark and by the tests that pin the check's figures on it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "world/voxel_world.h"

namespace garagegen {

inline constexpr int kMazeStoreys = 16;
inline constexpr int kMazeStoreyHeight = 4;
inline constexpr int kMazeCells = 170;     // cells per side; a cell is 3 columns
inline constexpr int kMazeHolesPerFloor = 8;

namespace stacked_mazes_detail {

struct MazeRandom {
  uint32_t state;
};

inline uint32_t maze_next(MazeRandom& random) {
  random.state = random.state * 1664525u + 1013904223u;
  return random.state >> 8;
}

// The first column of cell i along x or y: its corridor is columns 3i + 1 and 3i + 2.
constexpr int cell_start(int i) { return 3 * i + 1; }

// Opens the two columns between cell (i, j) and its neighbour (i + di, j + dj) on the
// storey whose walls stand at z0..z0 + 2.
inline void open_between(VoxelWorld& world, int i, int j, int di, int dj, int z0) {
  int x = cell_start(i), y = cell_start(j);
  if (di != 0) {
    int wall_x = di > 0 ? x + 2 : x - 1;
    fill_box(world, wall_x, wall_x, y, y + 1, z0, z0 + 2, 0);
  } else {
    int wall_y = dj > 0 ? y + 2 : y - 1;
    fill_box(world, x, x + 1, wall_y, wall_y, z0, z0 + 2, 0);
  }
}

}  // namespace stacked_mazes_detail

// Fills world (every voxel air before) with the sixteen mazes; the same seed always gives
// the same map.
inline void make_stacked_mazes(VoxelWorld& world, uint32_t seed) {
  using namespace stacked_mazes_detail;
  const VoxelColor floor_colour = 0x80707070, wall_colour = 0x80a04040;
  MazeRandom random{seed};
  std::vector<uint8_t> visited(kMazeCells * kMazeCells);
  std::vector<std::pair<int, int>> stack;
  for (int k = 0; k < kMazeStoreys; ++k) {
    const int floor = k * kMazeStoreyHeight, z0 = floor + 1;
    fill_box(world, 0, kWorldX - 1, 0, kWorldY - 1, floor, floor, floor_colour);
    const int top = z0 + 2;  // the top storey's walls reach z = 63
    fill_box(world, 0, kWorldX - 1, 0, kWorldY - 1, z0, top, wall_colour);
    for (int i = 0; i < kMazeCells; ++i)
      for (int j = 0; j < kMazeCells; ++j)
        fill_box(world, cell_start(i), cell_start(i) + 1, cell_start(j), cell_start(j) + 1, z0, top, 0);
    // A depth-first search from a random cell; each step opens the wall to a random
    // neighbour not yet visited.
    std::fill(visited.begin(), visited.end(), 0);
    int start = static_cast<int>(maze_next(random) % (kMazeCells * kMazeCells));
    stack.assign(1, {start / kMazeCells, start % kMazeCells});
    visited[start] = 1;
    while (!stack.empty()) {
      auto [i, j] = stack.back();
      const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
      int open[4], n = 0;
      for (int d = 0; d < 4; ++d) {
        int ni = i + di[d], nj = j + dj[d];
        if (ni >= 0 && ni < kMazeCells && nj >= 0 && nj < kMazeCells && !visited[ni * kMazeCells + nj]) open[n++] = d;
      }
      if (n == 0) {
        stack.pop_back();
        continue;
      }
      int d = open[maze_next(random) % static_cast<uint32_t>(n)];
      open_between(world, i, j, di[d], dj[d], z0);
      visited[(i + di[d]) * kMazeCells + j + dj[d]] = 1;
      stack.push_back({i + di[d], j + dj[d]});
    }
    if (k == 0) continue;
    for (int h = 0; h < kMazeHolesPerFloor; ++h) {
      int i = static_cast<int>(maze_next(random) % kMazeCells), j = static_cast<int>(maze_next(random) % kMazeCells);
      fill_box(world, cell_start(i), cell_start(i) + 1, cell_start(j), cell_start(j) + 1, floor, floor, 0);
    }
  }
}

}  // namespace garagegen
