// PNG encoding of a picture into memory (8-bit RGB, no interlacing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/preview/image.h"

namespace garagegen {

// The PNG file of image, favouring speed over size. Returns an empty vector and sets
// *reason (libpng's message, or "out of memory") when it cannot be encoded.
std::vector<uint8_t> encode_png(const Image& image, std::string* reason);

}  // namespace garagegen
