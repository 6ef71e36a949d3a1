#include "tools/preview/storeys_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/map_analysis/walk_report.h"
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
    if (i + 1 < storeys.size()) cut = std::min(cut, storeys[i + 1] - 1);
    cuts.push_back(cut);
  }
  return cuts;
}

Image lay_out_storey_panels(std::span<const Image> panels, std::span<const int> cuts, int bottom_band) {
  int count = static_cast<int>(panels.size());
  int width = storey_panel_left(count);
  int height = kStoreyPanelTop + kWorldY + kStoreyMargin + bottom_band;
  Image image = make_image(width, height, kStoreyFrameColour);
  if (image.width == 0) return image;
  for (int storey = 0; storey < count; ++storey) {
    int left = storey_panel_left(storey);
    paste_image(image, panels[storey], left, kStoreyPanelTop);
    int title_top = kStoreyMargin + (kStoreyLabelBand - kGlyphHeight * kTitleSize) / 2 - 4;
    draw_text(image, left, title_top, "STOREY " + std::to_string(storey), kTitleSize, kTitleColour);
    std::string note = "CUT AT Z " + std::to_string(cuts[storey]);
    int note_top = title_top + (kGlyphHeight * kTitleSize - kGlyphHeight * kNoteSize);
    draw_text(image, left + kWorldX - text_width(note, kNoteSize), note_top, note, kNoteSize, kNoteColour);
  }
  return image;
}

Image render_storeys_view(const VoxelWorld& world, const ColumnMasks& masks, const std::vector<int>& cuts) {
  std::vector<Image> panels;
  for (int cut : cuts) {
    panels.push_back(render_cut_view(world, masks, cut));
    if (panels.back().width == 0) return Image{};
  }
  return lay_out_storey_panels(panels, cuts, 0);
}

Image render_storeys_view(const VoxelWorld& world) {
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) return Image{};
  std::optional<std::vector<int>> storeys =
      find_map_storeys(std::span<const uint64_t>(masks.bits.get(), kColumnCount), default_start_areas());
  if (!storeys) return Image{};
  return render_storeys_view(world, masks, storey_cut_heights(*storeys));
}

}  // namespace garagegen
