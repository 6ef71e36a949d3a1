// A small bitmap font for labels: 5 x 7 glyphs of the digits, the capital letters, the
// space and a few signs, drawn as blocks of pixel_size x pixel_size pixels.
#pragma once

#include <string_view>

#include "tools/preview/image.h"

namespace garagegen {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;  // glyph width plus one column of space

// Width in pixels of text drawn at pixel_size (no trailing space).
int text_width(std::string_view text, int pixel_size);

// Draws text with its top-left corner at (x, y), clipped to the picture. Lower-case
// letters are drawn as capitals; a character without a glyph leaves a blank.
void draw_text(Image& image, int x, int y, std::string_view text, int pixel_size, Rgb colour);

}  // namespace garagegen
