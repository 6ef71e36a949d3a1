/*
 * Turns a voxel world into one picture of its storeys, a cutaway panel for each. The walk analysis
 * gives the storey heights, storey_cut_heights turns them into cuts, lay_out_storey_frame makes
 * the labelled frame, and draw_cut_views fills the panels in it. The number and order of the cuts
 * fix the panels throughout.
 */
#include "tools/preview/storeys_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/map_analysis/walk_report.h"
#include "tools/map_analysis/walk_storeys.h"
#include "tools/preview/bitmap_font.h"
#include "tools/preview/top_view.h"
#include "world/start_areas.h"

namespace garagegen {

namespace {

constexpr int kTitleSize = 3;  // pixels per font dot of the storey number
constexpr int kNoteSize = 2;   // pixels per font dot of the cut height
constexpr Rgb kTitleColour = 0xF2F2F2;
constexpr Rgb kNoteColour = 0x9AA4B0;

}  // namespace

std::vector<int> storey_cut_heights(const std::vector<int>& storeys) {
  if (storeys.empty()) return std::vector<int>(kStoreyCutHeights, kStoreyCutHeights + kStoreyCount);
  std::vector<int> cuts;
  for (size_t i = 0; i < storeys.size(); ++i) {
    int cut = std::min(storeys[i] + kStoreyCutAbove, kWorldZ - 1);
    // The heights must rise strictly, or this limit would push a cut below its own storey. For {2,
    // 8} the first cut is min(13, 7) = 7, and the last storey gets 8 + 11 = 19.
    if (i + 1 < storeys.size()) cut = std::min(cut, storeys[i + 1] - 1);
    cuts.push_back(cut);
  }
  return cuts;
}

Image lay_out_storey_frame(std::span<const int> cuts, int bottom_band) {
  int count = static_cast<int>(cuts.size());
  int width = storey_panel_left(count);
  int height = kStoreyPanelTop + kWorldY + kStoreyMargin + bottom_band;
  Image image = make_image(width, height, kStoreyFrameColour);
  if (image.width == 0) return image;
  for (int storey = 0; storey < count; ++storey) {
    int left = storey_panel_left(storey);
    int title_top = kStoreyMargin + (kStoreyLabelBand - kGlyphHeight * kTitleSize) / 2 - 4;
    draw_text(image, left, title_top, "STOREY " + std::to_string(storey), kTitleSize, kTitleColour);
    std::string note = "CUT AT Z " + std::to_string(cuts[storey]);
    // Moves the smaller note down by the difference in text height, so both labels end on the same
    // pixel row.
    int note_top = title_top + (kGlyphHeight * kTitleSize - kGlyphHeight * kNoteSize);
    draw_text(image, left + kWorldX - text_width(note, kNoteSize), note_top, note, kNoteSize, kNoteColour);
  }
  return image;
}

std::vector<int> storey_panel_lefts(int count) {
  std::vector<int> lefts;
  for (int storey = 0; storey < count; ++storey) lefts.push_back(storey_panel_left(storey));
  return lefts;
}

Image render_storeys_view(const VoxelWorld& world, const std::vector<int>& cuts) {
  Image image = lay_out_storey_frame(cuts, 0);
  if (image.width == 0) return image;
  // One left edge is made per cut, as draw_cut_views pairs the two lists by index.
  draw_cut_views(world, cuts, storey_panel_lefts(static_cast<int>(cuts.size())), kStoreyPanelTop, image);
  return image;
}

Image render_storeys_view(const VoxelWorld& world) {
  const std::optional<WalkSets> sets = find_walk_sets(solid_columns(world), default_start_areas(), false);
  // No result from the analysis gives an empty image, whereas a result without storeys still gives
  // the four default panels.
  if (!sets) return Image{};
  return render_storeys_view(world, storey_cut_heights(find_walk_storeys(*sets)));
}

}  // namespace garagegen
