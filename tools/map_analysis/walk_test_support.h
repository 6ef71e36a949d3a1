// Helpers shared by the tests of the walk analysis: hand-made worlds given directly as
// column masks, and boxes as six numbers that compare at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/solid_parts.h"
#include "tools/map_analysis/walk_analysis.h"

namespace garagegen {

// A hand-made world as column masks, all air until filled.
struct MaskWorld {
  std::vector<uint64_t> solid = std::vector<uint64_t>(kColumnCount);
};

// Makes the box x0..x1 by y0..y1 by z0..z1 (inclusive) solid.
inline void fill(MaskWorld& world, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) world.solid[column_mask_index(x, y)] |= uint64_t{1} << z;
}

// Makes the box air again.
inline void clear(MaskWorld& world, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) world.solid[column_mask_index(x, y)] &= ~(uint64_t{1} << z);
}

// The rules of the moves read plainly, one place at a time, as an independent reference.
inline bool is_solid(const MaskWorld& world, int x, int y, int z) {
  if (z >= kWorldZ) return false;
  return (world.solid[static_cast<size_t>(column_mask_index(x, y))] >> z) & 1;
}

inline bool is_place(const MaskWorld& world, int x, int y, int z) {
  return z >= 0 && z < kWorldZ && is_solid(world, x, y, z) && !is_solid(world, x, y, z + 1) &&
         !is_solid(world, x, y, z + 2) && !is_solid(world, x, y, z + 3);
}

struct Place {
  int x, y, z;
};

inline std::vector<Place> reference_moves(const MaskWorld& world, Place from, bool jumping) {
  std::vector<Place> to;
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  for (int i = 0; i < 4; ++i) {
    int x = from.x + dx[i], y = from.y + dy[i], z = from.z;
    if (x < 0 || x >= kWorldX || y < 0 || y >= kWorldY) continue;
    if (is_place(world, x, y, z + 1)) to.push_back({x, y, z + 1});
    if (jumping && is_place(world, x, y, z + 2) && !is_solid(world, from.x, from.y, z + 4))
      to.push_back({x, y, z + 2});
    if (!is_solid(world, x, y, z + 1) && !is_solid(world, x, y, z + 2) && !is_solid(world, x, y, z + 3)) {
      int below = z;
      while (below >= 0 && !is_solid(world, x, y, below)) --below;
      if (below >= 0 && z - below < 20) to.push_back({x, y, below});  // a drop of 20 kills
    }
  }
  return to;
}

// Rough worlds stand in the corner x, y 0-7 and leave the columns beyond empty.
constexpr int kCorner = 8;

// Heights, overhangs and ceilings drawn at random in the corner, against the world's edge
// so that the edge is met too; tall worlds add a voxel between 14 and 45 now and then, so
// that falls near the drop limit of 19 come up.
inline MaskWorld random_world(unsigned seed, bool tall = false) {
  MaskWorld world;
  std::mt19937 random(seed);
  for (int x = 0; x < kCorner; ++x) {
    for (int y = 0; y < kCorner; ++y) {
      uint64_t column = 0;
      int floor = static_cast<int>(random() % 6);
      if (random() % 8 != 0) column |= (uint64_t{2} << floor) - 1;  // now and then an empty column
      for (int i = 0; i < 3; ++i) column |= uint64_t{1} << (random() % 14);
      if (random() % 5 == 0) column |= uint64_t{1} << 63;
      if (tall && random() % 2 == 0) column |= uint64_t{1} << (14 + random() % 32);
      world.solid[static_cast<size_t>(column_mask_index(x, y))] = column;
    }
  }
  return world;
}

// The walking moves of a whole world as a plain graph of numbered places, for checking the
// column-word searches against a breadth-first search one place at a time.
struct PlainWalkGraph {
  std::vector<int> first_id;       // per column word: the number of its lowest place
  std::vector<uint64_t> place_bits;  // per column word: its places (bit z)
  std::vector<Place> places;     // by number
  std::vector<int> out_start;    // moves out of place i: out[out_start[i] .. out_start[i + 1])
  std::vector<int> out;
  std::vector<int> in_start;     // moves into place i, the same way
  std::vector<int> in;
};

// The number of place p, or -1 when it is no place.
inline int plain_place_id(const PlainWalkGraph& graph, const MaskWorld& world, Place p) {
  if (p.x < 0 || p.x >= kWorldX || p.y < 0 || p.y >= kWorldY || !is_place(world, p.x, p.y, p.z)) return -1;
  const size_t c = static_cast<size_t>(column_mask_index(p.x, p.y));
  return graph.first_id[c] + std::popcount(graph.place_bits[c] & ((uint64_t{1} << p.z) - 1));
}

// extent: the graph holds the places of columns x, y < extent (kCorner for rough worlds,
// whose moves never leave the corner).
inline PlainWalkGraph plain_walk_graph(const MaskWorld& world, int extent = kWorldX) {
  PlainWalkGraph graph;
  graph.first_id.resize(kColumnCount);
  graph.place_bits.resize(kColumnCount);
  for (int c = 0; c < kColumnCount; ++c) {
    graph.first_id[static_cast<size_t>(c)] = static_cast<int>(graph.places.size());
    const int x = c / kWorldY, y = c % kWorldY;
    if (x >= extent || y >= extent) continue;
    for (int z = 0; z < kWorldZ; ++z) {
      if (!is_place(world, x, y, z)) continue;
      graph.places.push_back({x, y, z});
      graph.place_bits[static_cast<size_t>(c)] |= uint64_t{1} << z;
    }
  }
  const size_t n = graph.places.size();
  std::vector<std::vector<int>> moves(n);
  std::vector<int> into_count(n + 1);
  for (size_t i = 0; i < n; ++i) {
    for (Place q : reference_moves(world, graph.places[i], false)) {
      const int j = plain_place_id(graph, world, q);
      moves[i].push_back(j);
      ++into_count[static_cast<size_t>(j)];
    }
  }
  graph.out_start.push_back(0);
  for (size_t i = 0; i < n; ++i) {
    graph.out.insert(graph.out.end(), moves[i].begin(), moves[i].end());
    graph.out_start.push_back(static_cast<int>(graph.out.size()));
  }
  graph.in_start.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i) graph.in_start[i + 1] = graph.in_start[i] + into_count[i];
  graph.in.resize(graph.out.size());
  std::vector<int> filled(graph.in_start.begin(), graph.in_start.end() - 1);
  for (size_t i = 0; i < n; ++i)
    for (int j : moves[i]) graph.in[static_cast<size_t>(filled[static_cast<size_t>(j)]++)] = static_cast<int>(i);
  return graph;
}

// The fewest moves from place start to every place (backward: from every place to start),
// by number; -1 where no walk leads.
inline std::vector<int> plain_distances(const PlainWalkGraph& graph, int start, bool backward) {
  std::vector<int> distance(graph.places.size(), -1);
  const std::vector<int>& first = backward ? graph.in_start : graph.out_start;
  const std::vector<int>& next = backward ? graph.in : graph.out;
  std::vector<int> queue{start};
  distance[static_cast<size_t>(start)] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int i = queue[head];
    for (int k = first[static_cast<size_t>(i)]; k < first[static_cast<size_t>(i) + 1]; ++k) {
      const int j = next[static_cast<size_t>(k)];
      if (distance[static_cast<size_t>(j)] >= 0) continue;
      distance[static_cast<size_t>(j)] = distance[static_cast<size_t>(i)] + 1;
      queue.push_back(j);
    }
  }
  return distance;
}

// Whether a walk of places takes one move from each to the next.
inline bool is_walk(const MaskWorld& world, const std::vector<MetaPlace>& walk) {
  for (size_t i = 0; i + 1 < walk.size(); ++i) {
    bool moves = false;
    for (Place q : reference_moves(world, {walk[i].x, walk[i].y, walk[i].z}, false))
      moves |= q.x == walk[i + 1].x && q.y == walk[i + 1].y && q.z == walk[i + 1].z;
    if (!moves) return false;
  }
  return true;
}

// x0, y0, z0, x1, y1, z1.
inline std::array<int, 6> box_corners(const VoxelBox& box) {
  return {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
}

}  // namespace garagegen
