// The program's entry: reads the command line, runs one generation and writes the map.
#pragma once

#include <cstdint>
#include <string>

namespace garagegen {

// The warning line for a map file of bytes written to path, when it is larger than
// kMapSizeLimit (some servers cannot re-save it); an empty text otherwise.
std::string map_size_warning(const std::string& path, int64_t bytes);

// The whole run. Exit status: 0 after the map was written or the usage text printed;
// 2 when an option lacks its parameter (nothing generated or written); 1 when the world
// cannot be allocated or the map cannot be written (one line on standard error).
int run_main(int argc, char** argv);

}  // namespace garagegen
