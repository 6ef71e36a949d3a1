#include "tools/preview/reach_view.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_report.h"
#include "tools/preview/bitmap_font.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/start_areas.h"

namespace garagegen {

namespace {

constexpr int kLegendTextSize = 2;
constexpr int kSwatchSize = 16;
constexpr Rgb kLegendTextColour = 0xD8DDE3;

// Brightness of colour from 0 to 1 (the usual weights of the three channels).
float brightness(Rgb colour) {
  float r = static_cast<float>((colour >> 16) & 0xFF), g = static_cast<float>((colour >> 8) & 0xFF),
        b = static_cast<float>(colour & 0xFF);
  return (0.30f * r + 0.59f * g + 0.11f * b) / 255.0f;
}

Rgb tint_of(Reached reached) {
  switch (reached) {
    case Reached::kBoth:
      return kReachBothColour;
    case Reached::kBlueOnly:
      return kReachBlueColour;
    case Reached::kGreenOnly:
      return kReachGreenColour;
    case Reached::kNeither:
      return kReachNeitherColour;
  }
  return kReachNeitherColour;
}

// Tints the panel of the cut at cut_z in place: pixel (x, y) shows the topmost voxel of
// column (x, y) at or below the cut.
void tint_panel(Image& panel, const ColumnMasks& masks, const WalkSets& sets, int cut_z) {
  uint64_t below_cut = cut_z >= kWorldZ - 1 ? ~uint64_t{0} : (uint64_t{1} << (cut_z + 1)) - 1;
  const PlaceSet& blue = sets.teams[0].walking;
  const PlaceSet& green = sets.teams[1].walking;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      int c = column_mask_index(x, y);
      uint64_t word = masks.bits[c] & below_cut;
      if (word == 0) continue;  // the background
      uint64_t shown = uint64_t{1} << (63 - std::countl_zero(word));
      Rgb shade = pixel_at(panel, x, y);
      if ((sets.places.words[c] & shown) == 0) {
        set_pixel(panel, x, y, no_place_shade(shade));
        continue;
      }
      bool by_blue = (blue.words[c] & shown) != 0, by_green = (green.words[c] & shown) != 0;
      Reached reached = by_blue ? (by_green ? Reached::kBoth : Reached::kBlueOnly)
                                : (by_green ? Reached::kGreenOnly : Reached::kNeither);
      set_pixel(panel, x, y, reach_tint(shade, reached));
    }
  }
}

constexpr int kLegendLine = kSwatchSize + 10;  // rows from one line of the legend to the next
constexpr int kLegendGap = 32;                 // columns between two entries

struct LegendEntry {
  Rgb colour;
  const char* text;
};

const LegendEntry kLegend[] = {
    {kReachBothColour, "BOTH TEAMS WALK THERE"},
    {kReachBlueColour, "BLUE ONLY"},
    {kReachGreenColour, "GREEN ONLY"},
    {kReachNeitherColour, "NEITHER TEAM"},
    {0, "NO ROOM TO STAND"},  // drawn in no_place_shade of a light grey
};

int entry_width(const LegendEntry& entry) { return kSwatchSize + 8 + text_width(entry.text, kLegendTextSize); }

// Calls place(entry, left, line) for each entry, flowing them in lines that fit width.
template <typename Place>
int flow_legend(int width, Place place) {
  int left = kStoreyMargin, line = 0;
  for (const LegendEntry& entry : kLegend) {
    if (left > kStoreyMargin && left + entry_width(entry) > width - kStoreyMargin) {
      left = kStoreyMargin;
      ++line;
    }
    place(entry, left, line);
    left += entry_width(entry) + kLegendGap;
  }
  return line + 1;
}

void draw_legend(Image& image, int top) {
  flow_legend(image.width, [&](const LegendEntry& entry, int left, int line) {
    int y = top + line * kLegendLine;
    Rgb colour = entry.colour != 0 ? entry.colour : no_place_shade(0xB0B0B0);
    fill_rect(image, left, y, left + kSwatchSize - 1, y + kSwatchSize - 1, colour);
    draw_text(image, left + kSwatchSize + 8, y + (kSwatchSize - kGlyphHeight * kLegendTextSize) / 2, entry.text,
              kLegendTextSize, kLegendTextColour);
  });
}

}  // namespace

int reach_legend_band(int width) {
  int lines = flow_legend(width, [](const LegendEntry&, int, int) {});
  return lines * kLegendLine + kStoreyMargin;
}

Rgb reach_tint(Rgb shade, Reached reached) {
  // The cutaway shades heights between about 0.55 and 1.4 of a colour; keep that range's
  // upper part so the tint stays strong, the lower part so edges still read.
  float factor = std::clamp(0.45f + 0.85f * brightness(shade), 0.45f, 1.0f);
  return shade_rgb(tint_of(reached), factor);
}

Rgb no_place_shade(Rgb shade) {
  int level = static_cast<int>(28.0f + 70.0f * brightness(shade));
  return static_cast<Rgb>(level << 16 | level << 8 | (level + 6));
}

Image render_reach_view(const VoxelWorld& world) {
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) return Image{};
  std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  std::optional<WalkSets> sets = find_walk_sets(solid, default_start_areas(), false);
  if (!sets || sets->teams.size() != 2) return Image{};
  std::vector<int> cuts = storey_cut_heights(find_storeys(reached_by_every_team_walking(*sets)));
  std::vector<Image> panels;
  for (int cut : cuts) {
    panels.push_back(render_cut_view(world, masks, cut));
    if (panels.back().width == 0) return Image{};
    tint_panel(panels.back(), masks, *sets, cut);
  }
  Image image = lay_out_storey_panels(panels, cuts, reach_legend_band(storey_panel_left(static_cast<int>(cuts.size()))));
  if (image.width == 0) return image;
  draw_legend(image, kStoreyPanelTop + kWorldY + kStoreyMargin);
  return image;
}

}  // namespace garagegen
