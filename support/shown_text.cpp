/*
 * Decodes UTF-8 strictly, one character at a time, and uses that to turn arbitrary bytes into
 * displayable text. shown_text lets the decoder move its position, then copies or escapes exactly
 * the bytes passed over. Every call passes at least the lead byte, so the loop ends on malformed
 * input too.
 */
#include "support/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace garagegen {

std::optional<char32_t> next_utf8_character(std::string_view text, size_t* at) {
  // char may be signed; without the cast, bytes from 0x80 up could compare as negative.
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(*at);
  ++*at;
  if (lead < 0x80) return lead;
  int length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return std::nullopt;
  }
  // Keeps the lead's payload bits: for E6 97 A5 the mask is 0x0F, giving 6, then 0x197, then
  // 0x65E5.
  char32_t value = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if (*at >= text.size() || byte(*at) < low || byte(*at) > high) return std::nullopt;
    value = value << 6 | (byte(*at) & 0x3F);
    ++*at;
    // Only the second byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  return value;
}

namespace {

void add_byte_escape(std::string& shown, uint8_t byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  shown += escape;
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = at;
    const std::optional<char32_t> c = next_utf8_character(text, &at);
    if (!c || (*c >= 0x80 && *c <= 0x9F)) {
      // Escapes the source bytes, not the decoded value: U+009B gives \xc2\x9b.
      for (size_t i = start; i < at; ++i) add_byte_escape(shown, static_cast<uint8_t>(text[i]));
    } else if (*c == '\\') {
      shown += "\\\\";
    } else if (*c == '\n') {
      shown += "\\n";
    } else if (*c == '\t') {
      shown += "\\t";
    } else if (*c == '\r') {
      shown += "\\r";
    } else if (*c < 0x20 || *c == 0x7F) {
      add_byte_escape(shown, static_cast<uint8_t>(*c));
    } else {
      shown.append(text.substr(start, at - start));
    }
  }
  return shown;
}

}  // namespace garagegen
