// Connected parts of the solid voxels (voxels joined when they share a face), found by a
// union-find over the solid runs of each column, so the work and the memory grow with
// the number of runs rather than with the 16.7 million cells.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tools/map_analysis/column_masks.h"

namespace garagegen {

struct VoxelBox {
  int x0, y0, z0;  // lowest corner, inclusive (drawing order: z = 0 at the ground)
  int x1, y1, z1;  // highest corner, inclusive
};

struct SolidPart {
  int64_t voxels = 0;  // solid voxels in the part
  VoxelBox box{};      // bounding box of the part
  bool reaches_ground = false;  // some voxel of the part lies at z = 0
};

// What find_solid_parts found.
struct SolidParts {
  int64_t part_count = 0;       // all connected parts
  SolidPart largest;            // the part with the most voxels (voxels 0 when none)
  int64_t floating_count = 0;   // parts that do not reach z = 0
  int64_t floating_voxels = 0;  // voxels in all of them
  std::vector<SolidPart> floating;  // the largest of them, at most max_listed, largest first
};

// Finds the connected parts of the solid voxels of masks. Parts of equal size are
// ordered by their lowest run in column order (x, then y, then z). Returns nothing when
// the working memory cannot be had. It is total_solid_parts, then list_solid_parts.
std::optional<SolidParts> find_solid_parts(const ColumnMasks& masks, int max_listed);

// One part's size and bounding box.
struct PartTotals {
  int32_t voxels;  // at most 2^24
  int16_t x0, y0, z0, x1, y1, z1;
};

// Every part's totals, numbered in the order of each part's lowest run in column order.
struct SolidPartTotals {
  std::unique_ptr<PartTotals[]> parts;  // part_count entries
  int32_t part_count = 0;
};

// The half of find_solid_parts that needs its working memory: fills totals with the parts
// of masks. It allocates without throwing, so that it may run on a thread of its own;
// returns false (totals empty) when the memory cannot be had. Nothing here throws.
bool total_solid_parts(const ColumnMasks& masks, SolidPartTotals& totals);

// The parts of totals (filled by total_solid_parts) as find_solid_parts gives them.
SolidParts list_solid_parts(const SolidPartTotals& totals, int max_listed);

}  // namespace garagegen
