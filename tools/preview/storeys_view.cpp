#include "tools/preview/storeys_view.h"

#include <string>
#include <vector>

#include "tools/preview/bitmap_font.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/preview/top_view.h"

namespace garagegen {

namespace {

constexpr int kTitleSize = 3;  // pixels per font dot of the storey number
constexpr int kNoteSize = 2;   // pixels per font dot of the cut height
constexpr Rgb kTitleColour = 0xF2F2F2;
constexpr Rgb kNoteColour = 0x9AA4B0;

}  // namespace

Image render_storeys_view(const VoxelWorld& world) {
  int width = storey_panel_left(kStoreyCount);
  int height = kStoreyPanelTop + kWorldY + kStoreyMargin;
  Image image = make_image(width, height, kStoreyFrameColour);
  const ColumnMasks masks = make_column_masks(world);
  if (image.width == 0 || !masks.bits) return Image{};
  for (int storey = 0; storey < kStoreyCount; ++storey) {
    Image panel = render_cut_view(world, masks, kStoreyCutHeights[storey]);
    if (panel.width == 0) return Image{};
    int left = storey_panel_left(storey);
    paste_image(image, panel, left, kStoreyPanelTop);
    int title_top = kStoreyMargin + (kStoreyLabelBand - kGlyphHeight * kTitleSize) / 2 - 4;
    draw_text(image, left, title_top, "STOREY " + std::to_string(storey), kTitleSize, kTitleColour);
    std::string note = "CUT AT Z " + std::to_string(kStoreyCutHeights[storey]);
    int note_top = title_top + (kGlyphHeight * kTitleSize - kGlyphHeight * kNoteSize);
    draw_text(image, left + kWorldX - text_width(note, kNoteSize), note_top, note, kNoteSize, kNoteColour);
  }
  return image;
}

}  // namespace garagegen
