#include "support/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace garagegen {
namespace {

enum { kTop, kCut, kStoreys, kScale, kOut, kHelp };

constexpr LongOption kTable[] = {
    {"top", 0, false, kTop},         {"cut", 0, true, kCut},     {"storeys", 0, false, kStoreys},
    {"scale", 0, true, kScale},      {nullptr, 'o', true, kOut}, {"help", 'h', false, kHelp},
};

// The parse of words as "code=value" texts and the plain arguments, or "problem: ...".
std::string parse(std::vector<std::string> words) {
  words.insert(words.begin(), "tool");
  std::string problem;
  std::optional<ToolCommandLine> line = parse_long_options(words, kTable, &problem);
  if (!line) return "problem: " + problem;
  std::string text;
  for (const GivenOption& given : line->options) text += std::to_string(given.code) + "=" + given.value + " ";
  for (const std::string& argument : line->arguments) text += "[" + argument + "] ";
  return text;
}

TEST(ParseLongOptions, Table) {
  struct Case {
    std::vector<std::string> words;
    std::string parse;
  };
  const Case cases[] = {
      {{"map", "--top"}, "0= [map] "},                          // options after the argument
      {{"--cut=5", "map"}, "1=5 [map] "},                       // a value after '='
      {{"--cut", "5", "map"}, "1=5 [map] "},                    // or as the next argument
      {{"--cut", "--top"}, "1=--top "},                         // whatever it begins with
      {{"--st", "m"}, "2= [m] "},                               // an unambiguous abbreviation
      {{"--sc=2"}, "3=2 "},                                     // abbreviated, with a value
      {{"-o", "out.png", "-oother"}, "4=out.png 4=other "},     // short options and their values
      {{"-h"}, "5= "},
      {{"--", "--top", "-"}, "[--top] [-] "},                   // "--" ends the options; "-" is plain
      {{"--top=1"}, "problem: option '--top' takes no value"},
      {{"--help=1"}, "problem: option '--help' takes no value"},
      {{"--to=1"}, "problem: option '--top' takes no value"},  // named in full
      {{"--cut"}, "problem: option '--cut' needs a value"},
      {{"--cu"}, "problem: option '--cut' needs a value"},
      {{"-o"}, "problem: option '-o' needs a value"},
      {{"--s"}, "problem: option '--s' is ambiguous"},
      {{"--s=1"}, "problem: option '--s' is ambiguous"},
      {{"--bogus"}, "problem: unknown option '--bogus'"},
      {{"--bogus=\xe8"}, "problem: unknown option '--bogus=\xe8'"},  // the argument as given
      {{"--top\xe8"}, "problem: unknown option '--top\xe8'"},
      {{"-x"}, "problem: unknown option '-x'"},
      {{"-hx"}, "problem: unknown option '-hx'"},
      {{"--=3"}, "problem: unknown option '--=3'"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += word + " ";
    EXPECT_EQ(parse(c.words), c.parse) << words;
  }
}

}  // namespace
}  // namespace garagegen
