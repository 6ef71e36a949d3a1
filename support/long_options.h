// Command lines of the tools: long options ("--cut 5", "--cut=5", or any unambiguous
// abbreviation such as "--st"), a few one-letter ones ("-o OUT", "-oOUT", "-h"), and
// plain arguments, in any order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace garagegen {

// One option that a tool knows.
struct LongOption {
  const char* name;   // the long name without its dashes ("cut"); nullptr for a short-only option
  char short_name;    // the one-letter name ('o'), 0 for none
  bool takes_value;   // whether the option needs a value
  int code;           // what the tool calls the option
};

struct GivenOption {
  int code;           // LongOption::code
  std::string value;  // the value; empty for an option without one
};

struct ToolCommandLine {
  std::vector<GivenOption> options;    // in command-line order
  std::vector<std::string> arguments;  // the plain arguments, in order
};

// Parses args (args[0] is the program and is skipped). "--" ends the options; "-" is a
// plain argument. A long option is named in full or by an abbreviation that starts only
// one name (a full name always counts as itself); its value follows after '=' or is the
// next argument. A short option's value is the rest of its argument or the next one.
// Returns nothing with *problem set to one of: "option '--top' takes no value",
// "unknown option 'ARG'" (the argument as given), "option '--cut' needs a value",
// "option '--s' is ambiguous"; options are named by their full names, the ambiguous one
// as given.
std::optional<ToolCommandLine> parse_long_options(const std::vector<std::string>& args,
                                                  std::span<const LongOption> table, std::string* problem);

}  // namespace garagegen
