#include "tools/check/check_main.h"

#include <cstdio>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/file_access.h"
#include "support/file_output.h"
#include "support/long_options.h"
#include "support/shown_text.h"
#include "support/standard_output.h"
#include "tools/check/check_json.h"
#include "tools/check/check_text.h"
#include "tools/check/map_check.h"
#include "tools/check/metadata_text.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "world/map_reader.h"
#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {

namespace {

const char kUsage[] =
    "usage: vxlcheck MAP.vxl [--json OUT.json] [--meta OUT.txt [--name TEXT] [--author TEXT]\n"
    "                [--description TEXT]] [--strict]\n"
    "Checks a VXL map: sizes and loader limits, floating parts, standing places in the start areas,\n"
    "where each team can walk and jump.\n"
    "  --json OUT.json     also write the findings as JSON to OUT.json\n"
    "  --meta OUT.txt      also write the metadata file a server loads beside the map (name it\n"
    "                      as the map, with .txt for .vxl): each team's spawns on its storeys,\n"
    "                      its flag and its base\n"
    "  --name TEXT         the map's name in that file (default: the map's file name without .vxl)\n"
    "  --author TEXT       its author (default: none written)\n"
    "  --description TEXT  its description (default: none written)\n"
    "  --strict            exit with status 3 when there is a problem (a team that cannot walk to\n"
    "                      the other team's start area is one) or a floating part\n"
    "  -h, --help          show this text\n"
    "Exit status: 0 the map reads, 1 it cannot be read (or the JSON or the metadata file cannot\n"
    "be written), 2 a bad command line, 3 --strict found a problem (such as a start area that the\n"
    "other team cannot reach walking) or a floating part.\n";

struct CheckOptions {
  std::string map_path;
  std::string json_path;  // empty: no JSON
  std::string meta_path;  // empty: no metadata file
  std::optional<std::string> name, author, description;  // for the metadata file
  bool strict = false;
  bool help = false;      // -h or --help: print the usage, nothing else
};

enum OptionCode { kJson, kMeta, kName, kAuthor, kDescription, kStrict, kHelp };

constexpr LongOption kCheckOptions[] = {
    {"json", 0, true, kJson},
    {"meta", 0, true, kMeta},
    {"name", 0, true, kName},
    {"author", 0, true, kAuthor},
    {"description", 0, true, kDescription},
    {"strict", 0, false, kStrict},
    {"help", 'h', false, kHelp},
};

// Takes the path of an output option given once, not empty.
bool take_output_path(const GivenOption& given, const char* option, std::string* path, std::string* problem) {
  if (!path->empty()) {
    *problem = std::string(option) + " given twice";
    return false;
  }
  if (given.value.empty()) {
    *problem = "option '" + std::string(option) + "' needs a value";
    return false;
  }
  *path = given.value;
  return true;
}

// The long name of the option with code.
const char* long_name(int code) {
  for (const LongOption& option : kCheckOptions) {
    if (option.code == code) return option.name;
  }
  return "";
}

// Takes the text of a metadata option given once; an empty text is a text.
bool take_text(const GivenOption& given, const std::string& option, std::optional<std::string>* text,
               std::string* problem) {
  if (*text) {
    *problem = option + " given twice";
    return false;
  }
  *text = given.value;
  return true;
}

// The options of argv, or nothing with the problem in *problem.
std::optional<CheckOptions> parse_check_options(int argc, char** argv, std::string* problem) {
  std::optional<ToolCommandLine> line =
      parse_long_options(std::vector<std::string>(argv, argv + argc), kCheckOptions, problem);
  if (!line) return std::nullopt;
  CheckOptions options;
  std::string text_without_meta;  // the first metadata text option given, to name it
  for (const GivenOption& given : line->options) {
    bool taken = true;
    switch (given.code) {
      case kJson:
        taken = take_output_path(given, "--json", &options.json_path, problem);
        break;
      case kMeta:
        taken = take_output_path(given, "--meta", &options.meta_path, problem);
        break;
      case kName:
      case kAuthor:
      case kDescription: {
        const std::string option = "--" + std::string(long_name(given.code));
        if (text_without_meta.empty()) text_without_meta = option;
        std::optional<std::string>* text = given.code == kName     ? &options.name
                                           : given.code == kAuthor ? &options.author
                                                                   : &options.description;
        taken = take_text(given, option, text, problem);
        break;
      }
      case kStrict:
        options.strict = true;
        break;
      case kHelp:
        options.help = true;
        return options;
    }
    if (!taken) return std::nullopt;
  }
  if (!text_without_meta.empty() && options.meta_path.empty()) {
    *problem = "option '" + text_without_meta + "' needs --meta";
    return std::nullopt;
  }
  if (line->arguments.size() != 1) {
    *problem = line->arguments.empty() ? "no map given" : "more than one map given";
    return std::nullopt;
  }
  options.map_path = line->arguments[0];
  return options;
}

// The text of the metadata file that report chose. Nothing with the reason in *reason.
std::optional<std::string> metadata_text_of(const CheckReport& report, const CheckOptions& options,
                                            std::string* reason) {
  if (!report.metadata) {
    *reason = "the start areas give no metadata";
    return std::nullopt;
  }
  MetadataStrings strings;
  strings.name = options.name ? *options.name : map_name_from_path(options.map_path);
  strings.author = options.author;
  strings.description = options.description;
  return metadata_file_text(*report.metadata, strings);
}

// Writes text to path atomically; prints why not and returns false on failure.
bool write_output(const std::string& path, const std::string& text) {
  std::string reason;
  if (write_file_atomically(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                            &reason)) {
    return true;
  }
  std::fprintf(stderr, "vxlcheck: cannot write '%s': %s\n", shown_text(path).c_str(), shown_text(reason).c_str());
  return false;
}

int cannot_read(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "vxlcheck: cannot read '%s': %s\n", shown_text(path).c_str(), shown_text(reason).c_str());
  return kCheckUnreadable;
}

}  // namespace

int run_check(int argc, char** argv) {
  std::string problem;
  std::optional<CheckOptions> parsed = parse_check_options(argc, argv, &problem);
  if (!parsed) {
    std::fprintf(stderr, "vxlcheck: %s\n%s", shown_text(problem).c_str(), kUsage);
    return kCheckBadCommand;
  }
  const CheckOptions& options = *parsed;
  std::string reason;
  if (options.help) {
    if (print_standard_output(kUsage, "the usage", &reason)) return kCheckRead;
    std::fprintf(stderr, "vxlcheck: cannot write the usage: %s\n", reason.c_str());
    return kCheckUnreadable;
  }
  if (!options.json_path.empty() && !options.meta_path.empty() &&
      paths_name_one_file(options.json_path, options.meta_path)) {
    std::fprintf(stderr, "vxlcheck: --json and --meta name the same file\n%s", kUsage);
    return kCheckBadCommand;
  }
  const std::string& path = options.map_path;

  // The file is read once, in pieces decoded as they come: the reading gives the span
  // counts and the world, so both describe the same file even if it is replaced meanwhile.
  // The check looks at solid flags only: the colours are not decoded.
  VoxelWorld world = make_voxel_world();
  if (world_allocated(world)) touch_world_ahead(world, false);
  MapReading reading = read_map_in_pieces(path, world, false);
  if (reading.problem.failure != ReadFailure::kNone) {
    if (reading.problem.failure == ReadFailure::kNoMemory) {
      std::fprintf(stderr, "vxlcheck: not enough memory for the map '%s'\n", shown_text(path).c_str());
      return kCheckUnreadable;
    }
    return cannot_read(path, reading.problem.reason);
  }
  for (const std::string& output : {options.json_path, options.meta_path}) {
    if (!output.empty() && file_identity(output) == reading.identity) {
      std::fprintf(stderr, "vxlcheck: cannot write '%s': it is the map being read\n", shown_text(output).c_str());
      return kCheckUnreadable;
    }
  }
  if (!world_allocated(world)) {
    std::fputs("vxlcheck: not enough memory for the voxel world\n", stderr);
    return kCheckUnreadable;
  }
  if (!reading.decoded) return cannot_read(path, reading.reason);
  // Given the facts of a whole map, the check fails only for a want of memory.
  std::optional<CheckReport> report = make_check_report(world, reading.facts, default_start_areas());
  if (!report) {
    std::fputs("vxlcheck: not enough memory for the check\n", stderr);
    return kCheckUnreadable;
  }

  // Every output is made before any is printed or written, so that a want of memory
  // leaves all of them as they were.
  const std::string report_text = format_check_report(*report, path);
  std::string json_text;
  if (!options.json_path.empty()) json_text = check_json_text(check_report_json(*report, path));
  std::optional<std::string> meta_text;
  std::string meta_problem;
  if (!options.meta_path.empty()) meta_text = metadata_text_of(*report, options, &meta_problem);

  // The JSON is written even when the report cannot be; either failure gives status 1.
  int status = kCheckRead;
  if (!print_standard_output(report_text, "the report", &reason)) {
    std::fprintf(stderr, "vxlcheck: cannot write the report: %s\n", reason.c_str());
    status = kCheckUnreadable;
  }
  if (!options.json_path.empty() && !write_output(options.json_path, json_text)) status = kCheckUnreadable;
  if (!options.meta_path.empty()) {
    if (!metadata_pairs_with_map(options.meta_path, path)) {
      std::fprintf(stderr, "vxlcheck: warning: a server pairs NAME.vxl with NAME.txt; '%s' does not pair with '%s'\n",
                    shown_text(options.meta_path).c_str(), shown_text(path).c_str());
    }
    if (!meta_text) {
      std::fprintf(stderr, "vxlcheck: cannot write '%s': %s\n", shown_text(options.meta_path).c_str(),
                   shown_text(meta_problem).c_str());
      status = kCheckUnreadable;
    } else if (!write_output(options.meta_path, *meta_text)) {
      status = kCheckUnreadable;
    }
  }
  if (status != kCheckRead) return status;
  if (options.strict && (!report->problems.empty() || report->parts.floating_count > 0)) return kCheckStrictFailed;
  return kCheckRead;
}

}  // namespace garagegen
