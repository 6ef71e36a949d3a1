// The vxlpreview command: reads a VXL map and writes one PNG picture of it.
#pragma once

#include <string>

namespace garagegen {

// The usage text, printed for -h (standard output) and after a bad command line
// (standard error).
extern const char kPreviewUsage[];

// The picture file that vxlpreview writes for map_path when no -o is given: a trailing
// ".vxl" replaced by ".png", otherwise ".png" appended.
std::string default_picture_path(const std::string& map_path);

// The whole program: parses argv with getopt_long, reads the map, renders the view,
// encodes the PNG and writes it atomically. Returns the exit status: 0 when the picture
// is written (or for -h), 1 when the map cannot be read or the picture cannot be
// written (one line on standard error; an existing picture stays as it was), 2 for a
// bad command line (one line and the usage on standard error).
int run_preview(int argc, char** argv);

}  // namespace garagegen
