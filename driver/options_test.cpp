#include "driver/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace garagegen {
namespace {

using Texts = std::vector<std::string>;

Texts command_line(const Texts& arguments) {
  Texts args = {"garagegen"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return args;
}

TEST(ParseOptions, SplitsClustersParametersAndArguments) {
  struct Case {
    Texts arguments;
    Texts options;    // option character, then parameter
    Texts non_options;
  } cases[] = {
      {{}, {}, {}},                                             // nothing at all
      {{"-s42"}, {"s42"}, {}},                                  // parameter joined
      {{"-s", "42"}, {"s42"}, {}},                              // parameter in the next argument
      {{"-dn5"}, {"d", "n5"}, {}},                              // a flag, then a joined parameter
      {{"-o", "-d"}, {"o-d"}, {}},                              // the next argument whatever it begins with
      {{"-dc"}, {"d", "c"}, {}},                                // a cluster of flags
      {{"-s", ""}, {"s"}, {}},                                  // an empty next argument is the parameter
      {{"-sdc"}, {"sdc"}, {}},                                  // the rest of the cluster is the parameter
      {{"-d", "-", "-c", "x"}, {"d"}, {"-c", "x"}},             // a lone dash ends the options
      {{"-x"}, {"x"}, {}},                                      // an unknown option is a flag
      {{"--"}, {"-"}, {}},                                      // two dashes: the option '-'
      {{"a", "-d", "", "b"}, {"d"}, {"a", "", "b"}},            // non-option arguments keep their order
      {{"-n5", "-n7"}, {"n5", "n7"}, {}},                       // every occurrence listed, in order
      {{"-\xC3\xA9"}, {"\xC3", "\xA9"}, {}},                    // option bytes 128 to 255
  };
  for (const Case& t : cases) {
    char missing = 0;
    std::optional<ParsedCommandLine> parsed = parse_options(command_line(t.arguments), kOptionsWithParameter, &missing);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->options, t.options) << ::testing::PrintToString(t.arguments);
    EXPECT_EQ(parsed->arguments, t.non_options) << ::testing::PrintToString(t.arguments);
  }
}

TEST(ParseOptions, FailsWhenTheLastOptionLacksItsParameter) {
  struct Case {
    Texts arguments;
    char missing;
  } cases[] = {
      {{"-o"}, 'o'},              // alone
      {{"-ds"}, 's'},             // at the end of a cluster
      {{"-s", "5", "-n"}, 'n'},   // after complete options
      {{"x", "-dv"}, 'v'},        // after a non-option argument
  };
  for (const Case& t : cases) {
    char missing = 0;
    EXPECT_FALSE(parse_options(command_line(t.arguments), kOptionsWithParameter, &missing).has_value());
    EXPECT_EQ(missing, t.missing);
  }
}

// The settings and table that a command line gives, from a start of seed 777 (standing
// in for the clock) and the default path.
struct Applied {
  RunSettings settings;
  OptionTable table;
};

Applied apply(const Texts& arguments) {
  Applied a;
  a.settings.seed = 777;
  a.settings.output_path = kDefaultOutputPath;
  char missing = 0;
  std::optional<ParsedCommandLine> parsed = parse_options(command_line(arguments), kOptionsWithParameter, &missing);
  EXPECT_TRUE(parsed.has_value());
  if (parsed) apply_options(a.settings, a.table, parsed->options);
  return a;
}

int set_entries(const OptionTable& table) {
  int n = 0;
  for (const auto& e : table.entries) n += e.has_value();
  return n;
}

TEST(ApplyOptions, SeedPathAndDebugFlag) {
  struct Case {
    Texts arguments;
    int32_t seed;
    std::string path;
    int debug_flag;
  } cases[] = {
      {{}, 777, kDefaultOutputPath, 0},                    // no options: the clock and the default path
      {{"-s42"}, 42, kDefaultOutputPath, 0},
      {{"-s", "42"}, 42, kDefaultOutputPath, 0},
      {{"-s1", "-s2"}, 2, kDefaultOutputPath, 0},          // the last occurrence wins
      {{"-s", "abc"}, 0, kDefaultOutputPath, 0},           // no digits read as 0
      {{"-s", "99999999999"}, 2147483647, kDefaultOutputPath, 0},   // saturates
      {{"-s", "-99999999999"}, -2147483647 - 1, kDefaultOutputPath, 0},
      {{"-s", " +12abc"}, 12, kDefaultOutputPath, 0},      // read as atoi reads it
      {{"-o", "map.vxl"}, 777, "map.vxl", 0},
      {{"-o", "-d"}, 777, "-d", 0},                        // a file named -d; no debug
      {{"-dc"}, 777, kDefaultOutputPath, 1},
      {{"-d", "-", "-c"}, 777, kDefaultOutputPath, 1},
      {{"map.vxl", "-s", "5", "other"}, 5, kDefaultOutputPath, 0},  // non-options change nothing
  };
  for (const Case& t : cases) {
    Applied a = apply(t.arguments);
    std::string line = ::testing::PrintToString(t.arguments);
    EXPECT_EQ(a.settings.seed, t.seed) << line;
    EXPECT_EQ(a.settings.output_path, t.path) << line;
    EXPECT_EQ(a.settings.debug_flag, t.debug_flag) << line;
    EXPECT_FALSE(a.settings.show_usage) << line;
  }
}

TEST(ApplyOptions, StoresOtherOptionsInTheTable) {
  struct Case {
    Texts arguments;
    unsigned char option;
    std::string text;
    int entries;  // how many entries are set in all
  } cases[] = {
      {{"-dc"}, 'c', "", 1},                 // -d itself is not stored
      {{"-r50"}, 'r', "50", 1},
      {{"-r", "50"}, 'r', "50", 1},
      {{"-n5", "-n7"}, 'n', "7", 1},         // the last occurrence wins
      {{"-v", "cars dir"}, 'v', "cars dir", 1},
      {{"-x"}, 'x', "", 1},
      {{"--"}, '-', "", 1},
      {{"-\x80\xFF"}, 0x80, "", 2},          // bytes 128 and 255 both stored
      {{"-\x80\xFF"}, 0xFF, "", 2},
      {{"-s1", "-o", "a", "-d", "-g2"}, 'g', "2", 1},  // s, o and d are never stored
  };
  for (const Case& t : cases) {
    Applied a = apply(t.arguments);
    std::string line = ::testing::PrintToString(t.arguments);
    ASSERT_TRUE(a.table.entries[t.option].has_value()) << line;
    EXPECT_EQ(*a.table.entries[t.option], t.text) << line;
    EXPECT_EQ(set_entries(a.table), t.entries) << line;
  }
  EXPECT_EQ(set_entries(apply({}).table), 0);
}

TEST(ApplyOptions, UsageStopsTheWalk) {
  // -d -h -s5: -d applied before the usage, -s5 never looked at.
  Applied a = apply({"-d", "-h", "-s5"});
  EXPECT_TRUE(a.settings.show_usage);
  EXPECT_EQ(a.settings.debug_flag, 1);
  EXPECT_EQ(a.settings.seed, 777);
  Applied b = apply({"-?", "-x"});
  EXPECT_TRUE(b.settings.show_usage);
  EXPECT_EQ(set_entries(b.table), 0);
}

// The fourteen lines of the original usage, then the two for -l and -r.
TEST(UsageText, IsTheFourteenLinesThenLayoutAndScale) {
  const char* lines[] = {
      "Usage: ./garagegen {options}",
      "Options:",
      "   -s {seed}      Random seed; always generates the same map for a seed",
      "   -o {filename}  Filename to write to",
      "   -d             Debug; draws green & blue start regions",
      "   -n #        number of vehicles to place (default 200)",
      "   -g #        size of groupings-of-vehicles (1-50, default ~2)",
      "   -v {path}   vehicle directory (default \"pg_cars/1337101_rot90\")",
      "   -c          randomly recolor vehicles",
      "",
      "Embed 'rot90', 'rot180', or 'rot270' in the filename or directory name to rotate the vehicles",
      "",
      "If no seed is specified, a random one is generated.",
      "If no filename is written, writes to 'c:/program files/korvath/vxl/vrkmap.vxl",
      "   -l {name}   garage layout: classic (default) or varied (the seed chooses the design)",
      "   -r #        vehicle scale in percent, 12.5-300 (default 100)",
  };
  std::string expected;
  for (const char* line : lines) expected += std::string(line) + "\n";
  EXPECT_EQ(usage_text("./garagegen"), expected);
}

// Layout names are case-sensitive; only the two names are known.
TEST(ParseLayout, KnowsClassicAndVariedOnly) {
  EXPECT_EQ(parse_layout("classic"), GarageLayout::classic);
  EXPECT_EQ(parse_layout("varied"), GarageLayout::varied);
  for (const char* name : {"", "Classic", "VARIED", "c", "-c", "varied ", "random"}) {
    EXPECT_FALSE(parse_layout(name).has_value()) << name;
  }
}

// -l takes a parameter: joined, as the next argument (even one that begins with '-'),
// and missing at the end of the command line.
TEST(ParseOptions, LayoutTakesAParameter) {
  char missing = 0;
  auto joined = parse_options({"g", "-lc"}, kOptionsWithParameter, &missing);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->options, std::vector<std::string>{"lc"});
  auto next = parse_options({"g", "-l", "-c"}, kOptionsWithParameter, &missing);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->options, std::vector<std::string>{"l-c"});
  EXPECT_FALSE(parse_options({"g", "-s", "1", "-l"}, kOptionsWithParameter, &missing));
  EXPECT_EQ(missing, 'l');
}

}  // namespace
}  // namespace garagegen
