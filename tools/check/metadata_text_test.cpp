/*
 * Checks the metadata text at three levels: single literals and path names against tables of
 * expected results, fragments of the whole text by searching for them, and the text as a running
 * program. For the last, the tests write Python source into a temporary directory and let python3
 * judge it, so they need that interpreter. The tests of the whole text share blue_only, a small
 * pair of teams in which just blue has places, and alter it where a case needs more.
 */
#include "tools/check/metadata_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped_temp_dir.h"
#include "tools/check/metadata_test_support.h"

namespace garagegen {
namespace {

// Binary mode keeps the newlines as given. The stream is a temporary, so the file is flushed and
// closed by the end of the statement, before python3 is started on it.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  // Taking each byte as unsigned keeps the table index in 0 to 15; a signed 0xe2 would be negative
  // and so would its shift. Here it gives "e2", a form that bytes.fromhex also reads.
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

TEST(PythonStringLiteral, EscapesAllButPrintableAscii) {
  struct Case {
    std::string text;
    const char* literal;
  };
  // The text with a null in it needs its length, 8, spelled out, since the conversion from a plain
  // literal would stop at the null. The literal "a\xff" "b" is split because a hex escape in C++
  // runs on over every hex digit, and b is one. On the count of replacements: e2 82 could begin a
  // character and gives one, while f4 cannot be followed by 90, so f4 and the three bytes after it
  // give one each.
  const Case cases[] = {
      {"garage", "'garage'"},
      {"", "''"},
      {"it's a \\ path", "'it\\'s a \\\\ path'"},
      {"two\nlines\t\x7f", "'two\\u000alines\\u0009\\u007f'"},
      {std::string("nul\0byte", 8), "'nul\\u0000byte'"},
      {"caf\xc3\xa9", "'caf\\u00e9'"},                   // U+00E9, two bytes
      {"\xe2\x82\xac 5", "'\\u20ac 5'"},                 // U+20AC, three bytes
      {"\xf0\x9f\x9a\x97", "'\\U0001f697'"},             // U+1F697, four bytes
      {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", "'\\uffff\\U0010ffff'"},  // the last of three and four bytes
      // Not UTF-8: one U+FFFD per maximal part that could have begun a character.
      {"a\xff" "b", "'a\\ufffdb'"},                      // a byte no character begins with
      {"\xe2\x82", "'\\ufffd'"},                        // cut short at the end
      {"\xe2\x82z", "'\\ufffdz'"},                      // cut short by a byte that begins one
      {"\xc0\xaf", "'\\ufffd\\ufffd'"},                 // an overlong form
      {"\xe0\x80\xaf", "'\\ufffd\\ufffd\\ufffd'"},      // an overlong form of three
      {"\xed\xa0\x80", "'\\ufffd\\ufffd\\ufffd'"},      // a surrogate
      {"\xf4\x90\x80\x80", "'\\ufffd\\ufffd\\ufffd\\ufffd'"},  // past U+10FFFF
      {"\x80\x80", "'\\ufffd\\ufffd'"},                 // lone continuation bytes
  };
  for (const Case& c : cases) EXPECT_EQ(python_string_literal(c.text), c.literal) << hex(c.text);
}

// Python's own decoder, with errors replaced, is the reference: each literal must read
// back in python3 as the bytes decode there.
TEST(PythonStringLiteral, ReadsBackInPythonAsPythonDecodesTheBytes) {
  std::vector<std::string> texts = {"garage", "it's", "\\", "caf\xc3\xa9", "\xf0\x9f\x9a\x97", "\xed\xa0\x80",
                                    "\xe2\x82", "\xf4\x90\x80\x80", "\xf0\x80\x80", "\xc2", "'\"\\n"};
  // Short random byte strings, weighted towards the bytes that begin and continue
  // characters; a fixed generator so that a failure repeats.
  uint32_t state = 12345;
  // Besides the bytes of UTF-8 sequences, the list has the quote, the backslash, null and newline,
  // which would break or change a literal if they were copied as they are.
  const uint8_t kBytes[] = {0x41, 0x27, 0x5c, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2,
                            0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0x00, 0x0a};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    const int length = 1 + i % 7;
    for (int k = 0; k < length; ++k) {
      // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
      state = state * 1103515245u + 12345u;
      // The high half is used because the low bits of such a generator repeat after short periods.
      // The elements are one byte each, so sizeof is also their number.
      text += static_cast<char>(kBytes[(state >> 16) % sizeof kBytes]);
    }
    texts.push_back(text);
  }
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // All comparisons go into one program, so the interpreter starts once rather than some two
  // thousand times.
  std::string program = "bad = 0\n";
  for (const std::string& text : texts) {
    const std::string literal = python_string_literal(text);
    // With ASCII alone in the literal, the encoding in which Python reads the source cannot affect
    // the result.
    for (char c : literal) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << hex(text);
    program += "if " + literal + " != bytes.fromhex('" + hex(text) + "').decode('utf-8', 'replace'):\n" +
               "    bad += 1\n    print('" + hex(text) + "')\n";
  }
  program += "print('mismatches', bad)\n";
  write_text(dir.path + "/literals.py", program);
  const ProgramRun run = run_program(dir.path, "python3 literals.py");
  ASSERT_EQ(run.status, 0) << run.err << " (python3 is needed: make test installs it)";
  // The program exits with 0 even after mismatches, so its output decides. The hex of each failing
  // text is printed ahead of the total and shows up in the failure message.
  EXPECT_EQ(run.out, "mismatches 0\n");
}

TEST(MapNameFromPath, LastComponentWithoutVxl) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"garage.vxl", "garage"},
      {"maps/garage.vxl", "garage"},
      {"/srv/maps/old.garage.vxl", "old.garage"},
      {"garage.vxl.vxl", "garage.vxl"},  // one suffix only
      {"garage.VXL", "garage.VXL"},      // the suffix as written, case counts
      {"garage", "garage"},
      {"maps.vxl/garage", "garage"},
      {".vxl", ".vxl"},                  // nothing would remain
      {"maps/.vxl", ".vxl"},
  };
  // "maps.vxl/garage" shows that the folder is cut off before the suffix is looked for.
  for (const Case& c : cases) EXPECT_EQ(map_name_from_path(c.path), c.name) << c.path;
}

TEST(MetadataPairsWithMap, LastComponentsAgreeWithoutTheirSuffixes) {
  struct Case {
    const char* meta;
    const char* map;
    bool pairs;
  };
  // One suffix comes off each side: "garage.vxl.txt" leaves "garage.vxl", which differs from the
  // "garage" left of the map, and "garage.txt" against "garage.vxl.vxl" fails the other way round.
  const Case cases[] = {
      {"garage.txt", "garage.vxl", true},
      {"/srv/maps/garage.txt", "build/garage.vxl", true},  // folders do not matter
      {"garage.txt", "garage", true},
      {"garage", "garage.vxl", false},  // a server looks for garage.txt
      {".txt", "garage.vxl", false},
      {"garage.py", "garage.vxl", false},
      {"Garage.txt", "garage.vxl", false},
      {"garage.txt", "garage.vxl.vxl", false},
      {"garage.vxl.txt", "garage.vxl", false},
  };
  for (const Case& c : cases) EXPECT_EQ(metadata_pairs_with_map(c.meta, c.map), c.pairs) << c.meta << " " << c.map;
}

// Blue has three spawns on storey 2, its flag on the first and its base on the last. Green gets a
// name and nothing else, so its spawn list and both its entities come out as None.
MapMetadata blue_only() {
  MapMetadata metadata;
  TeamMetadata blue;
  blue.name = "blue";
  blue.candidates = 3;
  blue.storeys = {2};
  blue.spawns = {{16, 128, 2}, {17, 128, 2}, {40, 300, 2}};
  blue.flag = MetaPlace{16, 128, 2};
  blue.base = MetaPlace{40, 300, 2};
  TeamMetadata green;
  green.name = "green";
  // Blue has to come first, as metadata_file_text goes by position.
  metadata.teams = {blue, green};
  return metadata;
}

TEST(MetadataFileText, CountsOfOneTakeTheSingular) {
  struct Case {
    size_t spawns;
    int64_t candidates;
    const char* line;
  };
  // The two counts choose their word separately, as the third case shows with 1 place and 1,234
  // candidates; the larger numbers also cover the grouping comma.
  const Case cases[] = {
      {1, 1, "# blue: 1 spawn place, one in each square cell, chosen from its 1 candidate\n"},
      {2, 2, "# blue: 2 spawn places, one in each square cell, chosen from its 2 candidates\n"},
      {1, 1234, "# blue: 1 spawn place, one in each square cell, chosen from its 1,234 candidates\n"},
      {1001, 75000, "# blue: 1,001 spawn places, one in each square cell, chosen from its 75,000 candidates\n"},
  };
  for (const Case& c : cases) {
    MapMetadata metadata = blue_only();
    // The same place repeated will do, since the line tested depends on the number of spawns and
    // not on where they are.
    metadata.teams[0].spawns.assign(c.spawns, MetaPlace{16, 128, 2});
    metadata.teams[0].candidates = c.candidates;
    const std::string text = metadata_file_text(metadata, MetadataStrings{});
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
  }
}

TEST(MetadataFileText, RunsInPythonWithStandInObjects) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  MetadataStrings strings;
  // A valid two-byte character and a byte that is not UTF-8, so that both kinds pass through the
  // whole file.
  strings.name = "caf\xc3\xa9 \xff";
  strings.author = "it's me";
  const std::string text = metadata_file_text(blue_only(), strings);
  write_text(dir.path + "/m.txt", text);
  const HarnessResult result = run_metadata_harness(dir.path + "/m.txt", 400);
  ASSERT_EQ(result.run.status, 0) << result.run.err << " (python3 is needed: make test installs it)";
  EXPECT_TRUE(result.ascii);
  EXPECT_EQ(result.modules, "random");
  // The harness reports strings in Python's own quoted form, where U+00E9 is \xe9; the author's
  // apostrophe makes Python choose double quotes.
  EXPECT_EQ(result.strings.at("name"), "'caf\\xe9 \\ufffd'");
  EXPECT_EQ(result.strings.at("version"), "'1.0'");
  EXPECT_EQ(result.strings.at("author"), "\"it's me\"");
  EXPECT_EQ(result.strings.at("description"), "MISSING");

  // Blue draws among its three places, z counted down: 63 - 2 = 61.
  int blue_calls = 0, drawn[3] = {0, 0, 0};
  for (const HarnessCall& call : result.spawns) {
    if (call.team != "0") {
      // Green gets None because its list is None, and other team ids because the function knows
      // only 0 and 1.
      EXPECT_FALSE(call.place) << "team " << call.team;
      continue;
    }
    ++blue_calls;
    ASSERT_TRUE(call.place);
    EXPECT_EQ(call.place->z, 61);
    const int which = call.place->x == 16 && call.place->y == 128   ? 0
                      : call.place->x == 17 && call.place->y == 128 ? 1
                      : call.place->x == 40 && call.place->y == 300 ? 2
                                                                    : -1;
    // Has to stop the test on -1, which would otherwise index drawn out of bounds.
    ASSERT_GE(which, 0) << call.place->x << " " << call.place->y;
    ++drawn[which];
  }
  EXPECT_EQ(blue_calls, 400);
  // With even draws a given place is missed by all 400 calls with a chance of (2/3)^400, less than
  // one in 10^60, so this does not fail by bad luck.
  for (int n : drawn) EXPECT_GT(n, 0);

  // The entities by id alone, whichever team asks; None for green's and other ids.
  int answered = 0;
  for (const HarnessCall& call : result.entities) {
    if (call.entity == "0") {
      ASSERT_TRUE(call.place);
      EXPECT_TRUE(call.place->x == 16 && call.place->y == 128 && call.place->z == 61);
      ++answered;
    } else if (call.entity == "2") {
      ASSERT_TRUE(call.place);
      EXPECT_TRUE(call.place->x == 40 && call.place->y == 300 && call.place->z == 61);
      ++answered;
    } else {
      EXPECT_FALSE(call.place) << "entity " << call.entity;
    }
  }
  // Counting the answers keeps the loop from passing merely because ids 0 and 2 were not asked
  // for.
  EXPECT_EQ(answered, 2 * 2 * 50);
  EXPECT_NE(text.find("# green: no place of its start area is reached walking by blue"), std::string::npos);
  EXPECT_NE(text.find("None,  # 1: green flag: green has no candidate place\n"), std::string::npos);
}

TEST(MetadataFileText, SaysWhenNoCandidateStandsOnAStorey) {
  // Green has candidates, but only at heights that are no storeys of the map (ramp steps,
  // say): no spawn, flag or base.
  MapMetadata metadata = blue_only();
  // With candidates but no spawns and no storeys, spawn_list takes its first branch and
  // entity_entry its second reason, where blue_only unchanged leads to the "no candidate place"
  // texts.
  metadata.teams[1].candidates = 1234;
  const std::string text = metadata_file_text(metadata, MetadataStrings{});
  EXPECT_NE(text.find("# green: none of its 1,234 candidates stands on a storey of the map, so the server\n"
                      "# chooses where green spawns.\n_GREEN_SPAWNS = None\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    None,  # 1: green flag: no candidate of green stands on a storey\n"), std::string::npos);
  EXPECT_NE(text.find("    None,  # 3: green base: no candidate of green stands on a storey\n"), std::string::npos);
}

}  // namespace
}  // namespace garagegen
