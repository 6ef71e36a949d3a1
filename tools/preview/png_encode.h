// PNG encoding of a picture into memory (8-bit RGB, no interlacing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/preview/image.h"

namespace garagegen {

// The PNG file of image, favouring speed over size. Returns an empty vector when it
// cannot be encoded, setting *no_memory (when given) when the memory for it cannot be
// had, else *reason (when given) to libpng's message.
std::vector<uint8_t> encode_png(const Image& image, std::string* reason, bool* no_memory = nullptr);

}  // namespace garagegen
