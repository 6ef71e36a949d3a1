// Where the teams walk, storey by storey: the storeys' cutaways with every place (a solid
// voxel with room above for a player) tinted by which teams reach it walking from their
// start areas, and a legend below.
#pragma once

#include "tools/preview/image.h"
#include "world/voxel_world.h"

namespace garagegen {

// The tints, by who reaches a place walking. Pixels whose voxel is no place keep the
// cutaway's shading in dim grey, so that the tinted places stand out.
inline constexpr Rgb kReachBothColour = 0xF0EDE4;     // both teams: where the game is played
inline constexpr Rgb kReachBlueColour = 0x2F6BFF;     // the blue team only
inline constexpr Rgb kReachGreenColour = 0x2FD05A;    // the green team only
inline constexpr Rgb kReachNeitherColour = 0xFF3B2F;  // neither team: cut off

// Rows of the band under the panels that holds the legend, for a picture width pixels
// wide: one line of entries when they fit (four panels or more), more when not.
int reach_legend_band(int width);

// Who reaches a place walking.
enum class Reached { kBoth, kBlueOnly, kGreenOnly, kNeither };

// The colour of a pixel of the cutaway (shade) whose voxel is a place reached as given:
// the tint, darker where the cutaway is darker, so floors, lines and steps still show.
Rgb reach_tint(Rgb shade, Reached reached);

// The colour of a pixel of the cutaway (shade) whose voxel is no place.
Rgb no_place_shade(Rgb shade);

// The map's storeys (walk analysis, the default start areas: blue first, then green) laid
// out as the storeys view lays them, at the same cuts, each pixel tinted by the voxel it
// shows; the legend below. Returns an empty image when the memory cannot be had.
Image render_reach_view(const VoxelWorld& world);

}  // namespace garagegen
