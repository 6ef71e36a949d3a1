// PNG encoding of a picture into memory (8-bit RGB, no interlacing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/preview/image.h"

namespace garagegen {

// The PNG file of image, favouring speed over size: its rows unfiltered, packed on threads.
// Returns an empty vector when it cannot be encoded, setting *reason (when given) for an
// image without pixels, else *no_memory (when given): the memory for it cannot be had.
std::vector<uint8_t> encode_png(const Image& image, std::string* reason, bool* no_memory = nullptr);

}  // namespace garagegen
