/*
 * Turns a list of seeds into one PNG contact sheet, with a small isometric picture and two lines
 * of text for each seed. The command line is checked in full first, then each seed gets its own
 * freshly generated world, which is rendered, shrunk and captioned as a panel. The panels are laid
 * out on a grid, encoded and written out. Failure travels between these steps as an image of width
 * 0, so each caller tests the width before going on.
 */
#include "tools/design_sheet/design_sheet.h"

#include <cstdio>
#include <string_view>

#include "driver/generation.h"
#include "driver/options.h"
#include "garage/garage_design.h"
#include "support/file_output.h"
#include "support/number_text.h"
#include "support/shown_text.h"
#include "tools/preview/bitmap_font.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/png_encode.h"

namespace garagegen {

namespace {

constexpr Rgb kSheetBackground = 0x20242Cu;
constexpr Rgb kTitleColour = 0xFFFFFFu;
constexpr Rgb kSubtitleColour = 0xB0B8C8u;
constexpr int kGap = 8;         // between panels and around the sheet
constexpr int kLabelRows = 24;  // two lines of 7-pixel glyphs with room between

const char* kUsage = "usage: make_design_sheet OUT.png SEED...\n";

}  // namespace

// Averages each factor x factor block into one pixel, rounding down. Columns and rows left over at
// the right and bottom edges are dropped: width 103 at factor 4 gives 25, and the last 3 columns
// go unread.
Image shrink_image(const Image& image, int factor) {
  if (factor < 1) return {};
  const int width = image.width / factor, height = image.height / factor;
  Image result = make_image(width, height, 0);
  if (result.width == 0) return {};
  const int area = factor * factor;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < factor; ++dy) {
        const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y * factor + dy) * image.width + x * factor) * 3;
        // Pixels are three bytes in a row, so dx % 3 picks the channel: at factor 2, bytes 0 and 3
        // add to sum[0], the red one.
        for (int dx = 0; dx < factor * 3; ++dx) sum[dx % 3] += p[dx];
      }
      set_pixel(result, x, y,
                (Rgb(sum[0] / area) << 16) | (Rgb(sum[1] / area) << 8) | Rgb(sum[2] / area));
    }
  }
  return result;
}

Image compose_sheet(const std::vector<SheetPanel>& panels) {
  if (panels.empty()) return {};
  const int panel_w = panels[0].picture.width, panel_h = panels[0].picture.height;
  for (const SheetPanel& p : panels) {
    // The grid has a single cell size, taken from the first panel, so one empty or odd-sized
    // picture rejects the whole sheet.
    if (p.picture.width == 0 || p.picture.width != panel_w || p.picture.height != panel_h) return {};
  }
  const int count = static_cast<int>(panels.size());
  const int columns = count < kSheetColumns ? count : kSheetColumns;
  // Rounds up, so a partly filled last row still gets its full height.
  const int rows = (count + kSheetColumns - 1) / kSheetColumns;
  const int cell_h = panel_h + kLabelRows;
  Image sheet = make_image(kGap + columns * (panel_w + kGap), kGap + rows * (cell_h + kGap), kSheetBackground);
  if (sheet.width == 0) return {};
  for (int i = 0; i < count; ++i) {
    const int x = kGap + (i % kSheetColumns) * (panel_w + kGap);
    const int y = kGap + (i / kSheetColumns) * (cell_h + kGap);
    paste_image(sheet, panels[i].picture, x, y);
    // Glyphs 7 pixels high put the title on rows 3-9 below the picture and the subtitle on rows
    // 13-19, inside the 24 label rows.
    draw_text(sheet, x + 2, y + panel_h + 3, panels[i].title, 1, kTitleColour);
    draw_text(sheet, x + 2, y + panel_h + 13, panels[i].subtitle, 1, kSubtitleColour);
  }
  return sheet;
}

// Returns a panel with an empty picture when the world cannot be allocated or generation does not
// end in kDrawn.
SheetPanel design_panel(int32_t seed, const std::string& vehicle_dir) {
  SheetPanel panel;
  const GarageDesign design = choose_varied_design(seed);
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) return panel;
  GarageLists lists;
  RandomState random;
  random_seed(random, seed);
  OptionTable options;
  options.entries[static_cast<unsigned char>('v')] = vehicle_dir;
  FILE* quiet = std::fopen("/dev/null", "w");
  const GenerationResult made = run_generation(world, lists, random, options, 0, quiet ? quiet : stdout,
                                               quiet ? quiet : stderr, {}, design);
  if (quiet) std::fclose(quiet);
  if (made.kind != GenerationResult::kDrawn) return panel;
  panel.picture = shrink_image(render_iso_view(world), kSheetShrink);
  panel.title = "SEED " + std::to_string(seed);
  // The words of the design up to its column grid, with dashes for the commas that the
  // font lacks.
  std::string words = describe_design(design, made.garage);
  // If ", columns" is absent, find gives npos and substr keeps the whole text.
  words = words.substr(0, words.find(", columns"));
  // Ends because the replacement holds no comma, so each pass removes one match.
  for (size_t at; (at = words.find(", ")) != std::string::npos;) words.replace(at, 2, " - ");
  panel.subtitle = words;
  return panel;
}

int run_design_sheet(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string out = argv[1];
  std::vector<int32_t> seeds;
  for (int i = 2; i < argc; ++i) {
    const std::string_view text = argv[i];
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string_view::npos) {
      std::fprintf(stderr, "make_design_sheet: '%s' is not a seed\n%s", shown_text(text).c_str(), kUsage);
      return 2;
    }
    seeds.push_back(text_to_int(std::string(text)));
  }
  std::vector<SheetPanel> panels;
  for (int32_t seed : seeds) {
    panels.push_back(design_panel(seed, kDefaultVehicleDir));
    if (panels.back().picture.width == 0) {
      std::fputs("make_design_sheet: not enough memory\n", stderr);
      return 1;
    }
  }
  const Image sheet = compose_sheet(panels);
  std::string reason;
  const std::vector<uint8_t> png = sheet.width ? encode_png(sheet, &reason) : std::vector<uint8_t>{};
  // An empty sheet skips encoding and leaves reason empty, which the message below reports as lack
  // of memory.
  if (png.empty() || !write_file_atomically(out, png, &reason)) {
    std::fprintf(stderr, "make_design_sheet: cannot write '%s': %s\n", shown_text(out).c_str(),
                 reason.empty() ? "not enough memory" : reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace garagegen
