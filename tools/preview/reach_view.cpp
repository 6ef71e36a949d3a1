#include "tools/preview/reach_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/map_analysis/walk_report.h"
#include "tools/map_analysis/walk_storeys.h"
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

// The pixel of a cut that shows voxel (x, y, z) tinted by who reaches it walking; context
// is the WalkSets.
Rgb tint_pixel(const void* context, int x, int y, int z, Rgb shade) {
  const WalkSets& sets = *static_cast<const WalkSets*>(context);
  const int c = column_index(x, y);
  const uint64_t shown = uint64_t{1} << z;
  if ((sets.places.words[c] & shown) == 0) return no_place_shade(shade);
  bool by_blue = (sets.teams[0].walking.words[c] & shown) != 0, by_green = (sets.teams[1].walking.words[c] & shown) != 0;
  Reached reached = by_blue ? (by_green ? Reached::kBoth : Reached::kBlueOnly)
                            : (by_green ? Reached::kGreenOnly : Reached::kNeither);
  return reach_tint(shade, reached);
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
  std::optional<WalkSets> sets = find_walk_sets(solid_columns(world), default_start_areas(), false);
  if (!sets || sets->teams.size() != 2) return Image{};
  std::vector<int> cuts = storey_cut_heights(find_walk_storeys(*sets));
  const int count = static_cast<int>(cuts.size());
  Image image = lay_out_storey_frame(cuts, reach_legend_band(storey_panel_left(count)));
  if (image.width == 0) return image;
  draw_cut_views(world, cuts, storey_panel_lefts(count), kStoreyPanelTop, image, tint_pixel, &*sets);
  draw_legend(image, kStoreyPanelTop + kWorldY + kStoreyMargin);
  return image;
}

}  // namespace garagegen
