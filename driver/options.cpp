/*
 * Turns the command line into settings in two steps. parse_options cuts the arguments into texts,
 * each an option character with its parameter glued on, and apply_options splits every text after
 * its first character again. The texts keep their command-line order, and so a later occurrence
 * overwrites an earlier one.
 */
#include "driver/options.h"

#include "support/number_text.h"
#include "support/shown_text.h"

namespace garagegen {

std::optional<ParsedCommandLine> parse_options(const std::vector<std::string>& args,
                                               std::string_view options_with_parameter, char* missing) {
  ParsedCommandLine parsed;
  for (size_t j = 1; j < args.size(); ++j) {
    const std::string& arg = args[j];
    if (arg.empty() || arg[0] != '-') {
      parsed.arguments.push_back(arg);
      continue;
    }
    if (arg.size() == 1) {  // a lone dash: everything after it is a non-option argument
      // When the dash is the last argument, j + 1 equals args.size() and the inserted range is
      // empty.
      parsed.arguments.insert(parsed.arguments.end(), args.begin() + static_cast<std::ptrdiff_t>(j) + 1, args.end());
      break;
    }
    for (size_t i = 1; i < arg.size(); ++i) {
      char c = arg[i];
      if (options_with_parameter.find(c) == std::string_view::npos) {
        parsed.options.push_back(std::string(1, c));
        continue;
      }
      if (i + 1 < arg.size()) {
        // In "-dn5", d is stored as a flag, then n at i = 2 takes the rest, giving "n5".
        parsed.options.push_back(c + arg.substr(i + 1));
      } else if (j + 1 < args.size()) {
        // Stepping j here keeps the outer loop from reading the parameter again as an argument of
        // its own.
        parsed.options.push_back(c + args[++j]);
      } else {
        if (missing) *missing = c;
        return std::nullopt;
      }
      break;  // the parameter ends the cluster
    }
  }
  return parsed;
}

void apply_options(RunSettings& settings, OptionTable& table, const std::vector<std::string>& options) {
  for (const std::string& text : options) {
    char c = text[0];
    // Each text must hold at least its option character: substr(1) throws std::out_of_range on an
    // empty string.
    std::string parameter = text.substr(1);
    switch (c) {
      case '?':
      case 'h':
        settings.show_usage = true;
        return;
      case 'd':
        settings.debug_flag = 1;
        break;
      case 'o':
        settings.output_path = parameter;
        break;
      case 's':
        settings.seed = text_to_int(parameter);
        break;
      default:
        // Where char is signed, bytes 128 to 255 would be negative indexes without the cast.
        table.entries[static_cast<unsigned char>(c)] = parameter;
        break;
    }
  }
}

// The whole name must match, so "c" or "varied " with a trailing space gives nothing.
std::optional<GarageLayout> parse_layout(std::string_view name) {
  if (name == "classic") return GarageLayout::classic;
  if (name == "varied") return GarageLayout::varied;
  return std::nullopt;
}

// options_test.cpp compares this text line by line, so a change of wording must be made there too.
std::string usage_text(const std::string& program) {
  return "Usage: " + shown_text(program) +
         " {options}\n"
         "Options:\n"
         "   -s {seed}      Random seed; always generates the same map for a seed\n"
         "   -o {filename}  Filename to write to\n"
         "   -d             Debug; draws green & blue start regions\n"
         "   -n #        number of vehicles to place (default 200)\n"
         "   -g #        size of groupings-of-vehicles (1-50, default ~2)\n"
         "   -v {path}   vehicle directory (default \"pg_cars/1337101_rot90\")\n"
         "   -c          randomly recolor vehicles\n"
         "\n"
         "Embed 'rot90', 'rot180', or 'rot270' in the filename or directory name to rotate the vehicles\n"
         "\n"
         "If no seed is specified, a random one is generated.\n"
         "If no filename is written, writes to 'c:/program files/korvath/vxl/vrkmap.vxl\n"
         "   -l {name}   garage layout: classic (default) or varied (the seed chooses the design)\n"
         "   -r #        vehicle scale in percent, 12.5-300 (default 100)\n";
}

}  // namespace garagegen
