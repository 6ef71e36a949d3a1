// The vxlpreview command: reads a VXL map and writes one PNG picture of it, or (--web) one
// HTML page that shows it in 3D.
#pragma once

#include <string>

namespace garagegen {

// The usage text, printed for -h (standard output) and after a bad command line
// (standard error).
extern const char kPreviewUsage[];

// The picture file that vxlpreview writes for map_path when no -o is given: a trailing
// ".vxl" replaced by ".png", otherwise ".png" appended.
std::string default_picture_path(const std::string& map_path);

// The page that vxlpreview --web writes for map_path when no -o is given: a trailing ".vxl"
// replaced by ".html", otherwise ".html" appended.
std::string default_page_path(const std::string& map_path);

// The whole program: parses argv, reads the map, renders the view and encodes the PNG (or
// makes the page) and writes it atomically. Returns the exit status: 0 when the picture
// or page is written (or for -h), 1 when the map cannot be read or the output cannot be
// made or written (one line on standard error; an existing file stays as it was), 2 for a
// bad command line (one line and the usage on standard error).
int run_preview(int argc, char** argv);

}  // namespace garagegen
