#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace garagegen {
namespace {

using namespace std::string_literals;

TEST(ShownText, EscapesWhatATerminalWouldObeyAndNothingElse) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"garage.vxl", "garage.vxl"},
      {"", ""},
      {"a b/c 'd' \"e\" ~!", "a b/c 'd' \"e\" ~!"},          // printable ASCII as given
      {"red\x1b[31m.vxl", "red\\x1b[31m.vxl"},                // ESC
      {"two\nlines", "two\\nlines"},
      {"tab\there\rreturn", "tab\\there\\rreturn"},
      {"bell\a nul"s + '\0' + " us\x1f", "bell\\x07 nul\\x00 us\\x1f"},  // other C0 bytes
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},                       // a backslash doubled ...
      {"\\x1b", "\\\\x1b"},                                   // ... so a name spelling an escape is no ESC
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x9a\x97", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x9a\x97"},  // UTF-8 as given
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},                       // U+00A0, just past the C1 controls
      {"csi\xc2\x9b" "2J", "csi\\xc2\\x9b2J"},                // U+009B, a C1 control
      {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},            // the first and last C1 controls
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},              // bytes that are not UTF-8
      {"\xff\xfe", "\\xff\\xfe"},
      {"cut \xe6\x97", "cut \\xe6\\x97"},                      // a sequence cut short by the end
      {"cut \xe6\x97" "a", "cut \\xe6\\x97a"},                 // ... or by a byte that cannot continue it
      {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong forms
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                     // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},             // past U+10FFFF
      {"\x80", "\\x80"},                                       // a lone continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.shown;
}

// The escaped form read back: \\, \n, \t, \r and \xNN to their bytes.
std::string read_back(const std::string& shown) {
  std::string bytes;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    const char kind = shown[++i];
    if (kind == 'x') {
      bytes += static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind == 'r' ? '\r' : kind;
    }
  }
  return bytes;
}

TEST(ShownText, ReadsBackToTheBytesAndHoldsNoControlByte) {
  std::mt19937 random(17);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      // Mostly the bytes that matter: controls, backslashes, UTF-8 leads and continuations.
      const char pool[] = "\x1b\n\t\r\x7f\\x1a\xc2\x9b\xa0\xe6\x97\xa5\xf0\x9f\xed\xff\x80";
      text += random() % 3 == 0 ? static_cast<char>(random() % 256) : pool[random() % (sizeof pool - 1)];
    }
    const std::string shown = shown_text(text);
    EXPECT_EQ(read_back(shown), text) << shown;
    size_t at = 0;
    while (at < shown.size()) {
      const std::optional<char32_t> c = next_utf8_character(shown, &at);
      ASSERT_TRUE(c) << "the shown text is UTF-8: " << shown;
      EXPECT_FALSE(*c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) << "no control character: " << shown;
    }
  }
}

}  // namespace
}  // namespace garagegen
