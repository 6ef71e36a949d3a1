// The four storeys of the garage side by side, each a cutaway labelled with its number.
#pragma once

#include "tools/preview/image.h"
#include "world/voxel_world.h"

namespace garagegen {

inline constexpr int kStoreyCount = 4;

// Cut height of each storey: its deck top T (2, 19, 36, 53) plus 11. Cars stand from
// T + 1 to about T + 10; the next deck's beams and light bars begin at T + 12 and its
// slab at T + 14, so the cut shows the storey's floor, markings, columns and cars with
// nothing of the ceiling. The top storey has no ceiling: its cut is the top of the world.
inline constexpr int kStoreyCutHeights[kStoreyCount] = {13, 30, 47, 63};

// Layout of the picture: a dark frame, a band of labels on top, the panels in a row.
inline constexpr int kStoreyMargin = 16;
inline constexpr int kStoreyLabelBand = 40;  // height of the band above the panels
inline constexpr Rgb kStoreyFrameColour = 0x16191E;

// Left edge of the panel of storey, in the picture.
constexpr int storey_panel_left(int storey) { return kStoreyMargin + storey * (kWorldX + kStoreyMargin); }
// Top edge of every panel.
inline constexpr int kStoreyPanelTop = kStoreyMargin + kStoreyLabelBand;

// Storey s is render_cut_view at kStoreyCutHeights[s], put at (storey_panel_left(s),
// kStoreyPanelTop), with "STOREY s" and its cut height written above it. Returns an
// empty image when the memory cannot be had.
Image render_storeys_view(const VoxelWorld& world);

}  // namespace garagegen
