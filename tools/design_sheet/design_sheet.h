// The contact sheet of the varied designs: the oblique view of several seeds' garages,
// shrunk and set out in a grid, each labelled with its seed and its design.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/preview/image.h"

namespace garagegen {

inline constexpr int kSheetColumns = 4;  // panels per row
inline constexpr int kSheetShrink = 5;   // the oblique view shrunk to one fifth each way

// A picture shrunk to 1 / factor of its size each way, every pixel the average of the
// factor x factor block it stands for (a partial block at the edges is dropped). Returns
// an empty image when factor < 1, the result would be empty or the memory cannot be had.
Image shrink_image(const Image& image, int factor);

// One panel: a picture and the two lines of its label.
struct SheetPanel {
  Image picture;
  std::string title;     // first line, e.g. "SEED 7"
  std::string subtitle;  // second line, e.g. "3 DECKS - TERRACE - HELIX RAMPS"
};

// The panels set out kSheetColumns to a row in the order given, each above its label.
// Returns an empty image when there is no panel, a picture is empty, or the memory
// cannot be had.
Image compose_sheet(const std::vector<SheetPanel>& panels);

// The panel of seed: its -l varied garage with the vehicles of vehicle_dir, seen
// obliquely and shrunk. Returns a panel with an empty picture when the memory cannot be had.
SheetPanel design_panel(int32_t seed, const std::string& vehicle_dir);

// make_design_sheet OUT.png SEED...: writes the sheet of the seeds' designs. Returns the exit
// status: 0 written, 1 when it cannot be made or written, 2 for a bad command line.
int run_design_sheet(int argc, char** argv);

}  // namespace garagegen
