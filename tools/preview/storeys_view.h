// The storeys of a map side by side, each a cutaway labelled with its number. The storeys
// are those of the walk analysis: the heights holding at least 1% of the places that both
// teams reach walking (in the garage, its four decks).
#pragma once

#include <span>
#include <vector>

#include "tools/preview/image.h"
#include "world/voxel_world.h"

namespace garagegen {

// The garage's four storeys, and the cuts of a map without any storey.
inline constexpr int kStoreyCount = 4;

// Cut height of each of the garage's storeys: its deck top T (2, 19, 36, 53) plus 11.
// Cars stand from T + 1 to about T + 10; the next deck's beams and light bars begin at
// T + 12 and its slab at T + 14, so the cut shows the storey's floor, markings, columns
// and cars with nothing of the ceiling. The top storey has no ceiling: its cut is the top
// of the world. A map with no storey is cut at these four heights too.
inline constexpr int kStoreyCutHeights[kStoreyCount] = {13, 30, 47, 63};
inline constexpr int kStoreyCutAbove = 11;  // a cut lies this far above its storey

// The cut of each storey (heights rising): storey + 11, but below the next storey and
// within the world; the four cuts above when there is no storey.
std::vector<int> storey_cut_heights(const std::vector<int>& storeys);

// Layout of the picture: a dark frame, a band of labels on top, the panels in a row.
inline constexpr int kStoreyMargin = 16;
inline constexpr int kStoreyLabelBand = 40;  // height of the band above the panels
inline constexpr Rgb kStoreyFrameColour = 0x16191E;

// Left edge of the panel of storey, in the picture.
constexpr int storey_panel_left(int storey) { return kStoreyMargin + storey * (kWorldX + kStoreyMargin); }
// Top edge of every panel.
inline constexpr int kStoreyPanelTop = kStoreyMargin + kStoreyLabelBand;

// The frame of the panels (512 x 512 each) in a row, panel s at (storey_panel_left(s),
// kStoreyPanelTop) with "STOREY s" and "CUT AT Z cuts[s]" above it, and bottom_band rows of
// frame below the bottom margin for the caller to draw in; the panels are left in the
// frame's colour for the caller to draw. Returns an empty image when the memory cannot be
// had. REQUIRES: at least one cut.
Image lay_out_storey_frame(std::span<const int> cuts, int bottom_band);

// storey_panel_left of each of count panels.
std::vector<int> storey_panel_lefts(int count);

// Storey s is render_cut_view at cuts[s] in the frame of lay_out_storey_frame. Returns an
// empty image when the memory cannot be had. REQUIRES: at least one cut, each 0 to 63.
Image render_storeys_view(const VoxelWorld& world, const std::vector<int>& cuts);

// The same for the map's own storeys (walk analysis, the default start areas). Returns an
// empty image when the memory cannot be had.
Image render_storeys_view(const VoxelWorld& world);

}  // namespace garagegen
