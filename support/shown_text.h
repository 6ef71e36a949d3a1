// Text from outside the program (paths, option values, names read from disk) as the
// messages show it: bytes that a terminal would act on are written as escapes, so that a
// crafted file name cannot move the cursor, retitle the window or hide what it says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace garagegen {

// The character of text that begins at *at, moving *at past it; nothing when the bytes
// there are no UTF-8 character (a byte that cannot begin one, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short), *at then moved past the bytes
// that were good so far only, so that the byte that broke the sequence begins the next.
// REQUIRES: *at < text.size().
std::optional<char32_t> next_utf8_character(std::string_view text, size_t* at);

// text as a message shows it, every byte either as given or as an escape, so that the
// escaped form reads back to the bytes one way only:
//   \\    a backslash
//   \n \t \r   newline, tab, carriage return
//   \xNN  (two lowercase hex digits) every other byte below 0x20 (ESC is \x1b), 0x7F,
//         each byte that is no part of a UTF-8 character, and both bytes of the C1
//         controls U+0080 to U+009F, which some terminals obey as ESC sequences
// Everything else, printable ASCII and every other UTF-8 character, is given as it is.
std::string shown_text(std::string_view text);

}  // namespace garagegen
