// The command line: the general option parser, the table of options that the
// generation pass reads, and the options that the entry acts on itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garagegen {

// One entry per option character (taken as an unsigned byte). An entry is set exactly
// when its option occurred; it holds the parameter ("" for an option without one).
// The last occurrence wins.
struct OptionTable {
  std::array<std::optional<std::string>, 256> entries;
};

// What parse_options finds, in command-line order.
struct ParsedCommandLine {
  std::vector<std::string> options;    // each: the option character, then its parameter
  std::vector<std::string> arguments;  // the non-option arguments
};

// Parses args (args[0] is the program and is skipped). An argument beginning with '-' is
// a cluster of option characters; a character found in options_with_parameter takes the
// rest of its argument as parameter, or the whole next argument when it ends its own.
// A lone "-" makes every later argument a non-option argument; "--" is the option '-'.
// Returns nothing when a parameter-taking option ends the command line, with that
// option's character in *missing.
std::optional<ParsedCommandLine> parse_options(const std::vector<std::string>& args,
                                               std::string_view options_with_parameter, char* missing);

// The option characters that take a parameter.
inline constexpr std::string_view kOptionsWithParameter = "sonvgrl";

// The run's own settings, before and after the options are applied.
struct RunSettings {
  int32_t seed = 0;          // the clock's time unless -s is given
  std::string output_path;   // the default path unless -o is given
  int debug_flag = 0;        // 1 after -d
  bool show_usage = false;   // -h or -? was met; the options after it were not applied
};

// The path written when no -o is given.
inline constexpr const char* kDefaultOutputPath = "/program files/korvath/vxl/vrkmap.vxl";

// Applies parsed option texts in order: -h/-? stop at once with show_usage set; -d, -o
// and -s change settings (-s read with text_to_int); every other option is stored in
// table under its character.
void apply_options(RunSettings& settings, OptionTable& table, const std::vector<std::string>& options);

// The garage layouts that -l names.
enum class GarageLayout { classic, varied };

// The layout called name (case counts); nothing for any other name.
std::optional<GarageLayout> parse_layout(std::string_view name);

// The usage text, 16 lines, with program in its first line.
std::string usage_text(const std::string& program);

}  // namespace garagegen
