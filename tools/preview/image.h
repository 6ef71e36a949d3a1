// A picture in memory: width x height pixels of 8-bit RGB, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace garagegen {

using Rgb = uint32_t;  // 0xRRGGBB

// The most pixels a picture may have: 2^28 (268,435,456), 768 MiB of RGB. Every view at
// scale 1 stays far below it; it keeps width * height * 3 * factor^2 inside size_t and
// away from allocations that would only fail slowly.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes: red, green, blue per pixel
};

// A width x height picture filled with colour. Returns an empty image (width 0) when
// either size is not positive or the memory cannot be had.
Image make_image(int width, int height, Rgb colour);

// Sets pixel (x, y). REQUIRES: 0 <= x < width, 0 <= y < height.
inline void set_pixel(Image& image, int x, int y, Rgb colour) {
  uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
}

// The colour of pixel (x, y). REQUIRES: 0 <= x < width, 0 <= y < height.
inline Rgb pixel_at(const Image& image, int x, int y) {
  const uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return (Rgb{p[0]} << 16) | (Rgb{p[1]} << 8) | Rgb{p[2]};
}

// Fills the rectangle x0..x1 by y0..y1 (inclusive), clipped to the picture.
void fill_rect(Image& image, int x0, int y0, int x1, int y1, Rgb colour);

// Copies source into target with its top-left corner at (x, y), clipped to target.
void paste_image(Image& target, const Image& source, int x, int y);

// Every pixel enlarged to factor x factor (nearest neighbour). Returns an empty image
// when factor < 1 or the memory cannot be had.
Image scale_image(const Image& image, int factor);

// colour with each channel multiplied by factor (clamped to 0..255).
Rgb shade_rgb(Rgb colour, float factor);

}  // namespace garagegen
