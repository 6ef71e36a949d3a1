// Pictures straight from above: the top view and the storey cutaway.
#pragma once

#include <cstdint>
#include <span>

#include "tools/preview/image.h"
#include "world/voxel_world.h"

namespace garagegen {

// The colour of a column with no voxel in view.
inline constexpr Rgb kBackgroundColour = 0x3C5064;

// The colour to show for solid voxel (x, y, z). A map stores colours only for the voxels
// that can be seen, so a voxel laid open by a cut (or a face at the world's edge) may
// have none; it then takes the colour of the nearest coloured voxel reached through
// solid voxels straight along x, y or z (at most 64 away; a cut column shows the colour
// of its sides rather than of a cap far above), else mid grey.
VoxelColor visible_colour(const VoxelWorld& world, int x, int y, int z);

// The 512 x 512 top view: pixel (x, y) is column (x, y), coloured by its topmost solid
// voxel, brighter the higher it stands, with a light edge where a column stands above its
// -x or -y neighbour and a shadow where it stands below one (a faint one for a step of
// a single voxel). world is in drawing order
// (z = 0 at the ground). Returns an empty image when the memory cannot be had.
Image render_top_view(const VoxelWorld& world);

// The top view of what stands at height cut_z or lower: everything above cut_z removed.
// Heights are shaded relative to the cut, so the floor under the cut reads as brightly
// as the roof does in the top view. REQUIRES: 0 <= cut_z < 64.
Image render_cut_view(const VoxelWorld& world, int cut_z);

// The colour for a pixel of a cut that shows voxel (x, y, z) in the colour shade.
using CutRecolour = Rgb (*)(const void* context, int x, int y, int z, Rgb shade);

// Draws the cut at cuts[s] (512 x 512, pixel for pixel as render_cut_view draws it) into
// target with its pixel (0, 0) at (lefts[s], top), for every s; with recolour given, a pixel
// that shows a voxel takes recolour(context, x, y, z, its colour) instead. The rows are drawn
// on threads, so recolour must only read. REQUIRES: as many lefts as cuts, each cut 0 to 63,
// every panel inside target.
void draw_cut_views(const VoxelWorld& world, std::span<const int> cuts, std::span<const int> lefts, int top,
                    Image& target, CutRecolour recolour = nullptr, const void* context = nullptr);

}  // namespace garagegen
