// The oblique view: the whole map seen from above at an angle, from the +x, +y corner.
#pragma once

#include "tools/preview/image.h"
#include "world/voxel_world.h"

namespace garagegen {

// Each voxel is drawn as a block 4 pixels wide: its top face one row high and, below
// it, its two visible sides kIsoSideRows rows high, the +y face on the left half and
// the +x face on the right. Voxel (x, y, z) has its top row at
//   column 2 * (x - y) + 1022, row (x + y) + kIsoSideRows * (63 - z),
// so a step along x or y moves 2 pixels across and 1 down: a 2:1 isometric grid.
inline constexpr int kIsoSideRows = 2;
inline constexpr int kIsoWidth = 2 * (kWorldX + kWorldY) - 4 + 4;  // 2048
inline constexpr int kIsoHeight = (kWorldX + kWorldY - 1) + kIsoSideRows * kWorldZ;  // 1151

// Shading of the three visible faces, before the brightening with height.
inline constexpr float kIsoTopShade = 1.0f;
inline constexpr float kIsoRightShade = 0.78f;  // +x face
inline constexpr float kIsoLeftShade = 0.58f;   // +y face

// The kIsoWidth x kIsoHeight oblique view of world (drawing order, z = 0 at the ground).
// Voxels are painted far to near (by x + y, then by z upward), so nearer ones cover
// those behind; a voxel whose top, +x and +y faces are all covered is skipped, as every
// pixel of it would be painted over. Empty space shows kBackgroundColour. Returns an
// empty image when the memory cannot be had.
Image render_iso_view(const VoxelWorld& world);

}  // namespace garagegen
