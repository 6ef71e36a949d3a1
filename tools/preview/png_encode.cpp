#include "tools/preview/png_encode.h"

#include <png.h>

#include <cctype>
#include <cstring>

#include "support/allocation.h"

namespace garagegen {

// The simplified write interface of libpng reports errors through its return value and
// image.message, never by longjmp through our frames.
std::vector<uint8_t> encode_png(const Image& image, std::string* reason, bool* no_memory) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    if (reason) *reason = "no picture to encode";
    return {};
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png.flags = PNG_IMAGE_FLAG_FAST;
  // The bound is for the stored (uncompressed) data plus PNG overhead; PNG's deflate never
  // grows data by more than that, so one pass suffices.
  png_alloc_size_t capacity = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<uint8_t> bytes;
  if (!resize_without_throwing(bytes, static_cast<size_t>(capacity))) {
    if (no_memory) *no_memory = true;
    return {};
  }
  png_alloc_size_t size = capacity;
  int ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), image.width * 3, nullptr);
  if (ok == 0 || size > capacity) {
    const std::string message = png.message[0] != '\0' ? std::string(png.message) : std::string("PNG encoding failed");
    png_image_free(&png);
    // libpng's own allocations report themselves only in words ("Out of memory",
    // "insufficient memory"): those are a want of memory like ours, not a write failure.
    std::string lower = message;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("out of memory") != std::string::npos || lower.find("insufficient memory") != std::string::npos) {
      if (no_memory) *no_memory = true;
    } else if (reason) {
      *reason = message;
    }
    return {};
  }
  png_image_free(&png);
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

}  // namespace garagegen
