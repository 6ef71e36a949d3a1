// Reading numbers given as text on the command line.
#pragma once

#include <cstdint>
#include <string_view>

namespace garagegen {

// Reads a decimal integer the way atoi does: leading white space, an optional sign,
// then digits up to the first non-digit; a text with no digits gives 0. A value outside
// the signed 32-bit range saturates to the nearer limit instead of overflowing.
int32_t text_to_int(std::string_view text);

}  // namespace garagegen
