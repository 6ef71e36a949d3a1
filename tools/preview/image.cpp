/*
 * Creates, fills, pastes, enlarges and shades pictures held as packed three-byte pixels without
 * row padding. New buffers go through one allocation helper that applies the pixel limit, so
 * failure comes back as an empty image. Rectangles and pastes are clipped before writing, because
 * the pixel writes check no bounds.
 */
#include "tools/preview/image.h"

#include <algorithm>
#include <cstring>

#include "support/allocation.h"

namespace garagegen {

namespace {

bool allocate(Image& image, int width, int height) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPicturePixels) return false;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // The sizes are set only once the buffer exists, so they never describe pixels that were not
  // allocated.
  if (!resize_without_throwing(image.rgb, bytes)) return false;
  image.width = width;
  image.height = height;
  return true;
}

}  // namespace

Image make_image(int width, int height, Rgb colour) {
  Image image;
  if (!allocate(image, width, height)) return Image{};
  uint8_t* p = image.rgb.data();
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
  // Double the filled prefix until the picture is full.
  size_t done = 3;
  // The prefix grows 3, 6, 12 bytes and so on; n never exceeds done, so source and destination
  // cannot overlap.
  while (done < image.rgb.size()) {
    size_t n = std::min(done, image.rgb.size() - done);
    std::memcpy(p + done, p, n);
    done += n;
  }
  return image;
}

void fill_rect(Image& image, int x0, int y0, int x1, int y1, Rgb colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width - 1);
  y1 = std::min(y1, image.height - 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) set_pixel(image, x, y, colour);
  }
}

void paste_image(Image& target, const Image& source, int x, int y) {
  // A negative x skips source columns: at x = -2 copying starts with source column 2, landing in
  // target column 0.
  int sx0 = std::max(0, -x);
  int sy0 = std::max(0, -y);
  int sx1 = std::min(source.width, target.width - x);
  int sy1 = std::min(source.height, target.height - y);
  // Without this a negative width would become a huge size_t in memcpy; an empty row range simply
  // skips the loop.
  if (sx0 >= sx1) return;
  for (int sy = sy0; sy < sy1; ++sy) {
    const uint8_t* from = source.rgb.data() + (static_cast<size_t>(sy) * source.width + sx0) * 3;
    uint8_t* to = target.rgb.data() + (static_cast<size_t>(sy + y) * target.width + (sx0 + x)) * 3;
    std::memcpy(to, from, static_cast<size_t>(sx1 - sx0) * 3);
  }
}

Image scale_image(const Image& image, int factor) {
  if (factor < 1 || image.width <= 0) return Image{};
  // Bounding each side in 64 bits first keeps the int products passed to allocate from
  // overflowing.
  if (int64_t{image.width} * factor > kMaxPicturePixels || int64_t{image.height} * factor > kMaxPicturePixels) return Image{};
  Image scaled;
  if (!allocate(scaled, image.width * factor, image.height * factor)) return Image{};
  size_t row_bytes = static_cast<size_t>(scaled.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
    uint8_t* first = scaled.rgb.data() + static_cast<size_t>(y) * factor * row_bytes;
    uint8_t* to = first;
    for (int x = 0; x < image.width; ++x) {
      for (int k = 0; k < factor; ++k) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to += 3;
      }
      from += 3;
    }
    // The first enlarged row is complete by now, so the other factor - 1 rows are plain copies of
    // it.
    for (int k = 1; k < factor; ++k) std::memcpy(first + k * row_bytes, first, row_bytes);
  }
  return scaled;
}

Rgb shade_rgb(Rgb colour, float factor) {
  // Fixed point with 8 fraction bits; factors stay far below 2^16.
  uint32_t k = static_cast<uint32_t>(std::clamp(factor, 0.0f, 255.0f) * 256.0f + 0.5f);
  // Adding 128 rounds to nearest: at factor 1.5, k is 384 and channel 200 becomes 300, capped at
  // 255.
  auto channel = [k](Rgb c) { return std::min<Rgb>(255, ((c & 0xFF) * k + 128) >> 8); };
  return (channel(colour >> 16) << 16) | (channel(colour >> 8) << 8) | channel(colour);
}

}  // namespace garagegen
