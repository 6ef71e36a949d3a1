#include "tools/check/check_main.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/file_access.h"
#include "support/file_output.h"
#include "support/long_options.h"
#include "support/standard_output.h"
#include "tools/check/check_json.h"
#include "tools/check/check_text.h"
#include "tools/check/map_check.h"
#include "world/map_reader.h"
#include "world/voxel_world.h"

namespace garagegen {

namespace {

const char kUsage[] =
    "usage: vxlcheck MAP.vxl [--json OUT.json] [--strict]\n"
    "Checks a VXL map: sizes and loader limits, floating parts, standing places in the start areas,\n"
    "where each team can walk and jump.\n"
    "  --json OUT.json  also write the findings as JSON to OUT.json\n"
    "  --strict         exit with status 3 when there is a problem (a team that cannot walk to\n"
    "                   the other team's start area is one) or a floating part\n"
    "  -h, --help       show this text\n"
    "Exit status: 0 the map reads, 1 it cannot be read (or the JSON cannot be written),\n"
    "2 a bad command line, 3 --strict found a problem (such as a start area that the other\n"
    "team cannot reach walking) or a floating part.\n";

struct CheckOptions {
  std::string map_path;
  std::string json_path;  // empty: no JSON
  bool strict = false;
  bool help = false;      // -h or --help: print the usage, nothing else
};

enum OptionCode { kJson, kStrict, kHelp };

constexpr LongOption kCheckOptions[] = {
    {"json", 0, true, kJson},
    {"strict", 0, false, kStrict},
    {"help", 'h', false, kHelp},
};

// The options of argv, or nothing with the problem in *problem.
std::optional<CheckOptions> parse_check_options(int argc, char** argv, std::string* problem) {
  std::optional<ToolCommandLine> line =
      parse_long_options(std::vector<std::string>(argv, argv + argc), kCheckOptions, problem);
  if (!line) return std::nullopt;
  CheckOptions options;
  bool have_json = false;
  for (const GivenOption& given : line->options) {
    switch (given.code) {
      case kJson:
        if (have_json) {
          *problem = "--json given twice";
          return std::nullopt;
        }
        have_json = true;
        if (given.value.empty()) {
          *problem = "option '--json' needs a value";
          return std::nullopt;
        }
        options.json_path = given.value;
        break;
      case kStrict:
        options.strict = true;
        break;
      case kHelp:
        options.help = true;
        return options;
    }
  }
  if (line->arguments.size() != 1) {
    *problem = line->arguments.empty() ? "no map given" : "more than one map given";
    return std::nullopt;
  }
  options.map_path = line->arguments[0];
  return options;
}

int cannot_read(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "vxlcheck: cannot read '%s': %s\n", path.c_str(), reason.c_str());
  return kCheckUnreadable;
}

}  // namespace

int run_check(int argc, char** argv) {
  std::string problem;
  std::optional<CheckOptions> parsed = parse_check_options(argc, argv, &problem);
  if (!parsed) {
    std::fprintf(stderr, "vxlcheck: %s\n%s", problem.c_str(), kUsage);
    return kCheckBadCommand;
  }
  const CheckOptions& options = *parsed;
  std::string reason;
  if (options.help) {
    if (print_standard_output(kUsage, &reason)) return kCheckRead;
    std::fprintf(stderr, "vxlcheck: cannot write the usage: %s\n", reason.c_str());
    return kCheckUnreadable;
  }
  const std::string& path = options.map_path;

  // The file is read once: its bytes give the span counts and decode into the world, so
  // both describe the same file even if it is replaced meanwhile.
  ReadProblem read_problem;
  FileIdentity map_identity;
  std::optional<std::vector<uint8_t>> bytes = read_map_input(path, &read_problem, &map_identity);
  if (!bytes) {
    if (read_problem.failure == ReadFailure::kNoMemory) {
      std::fprintf(stderr, "vxlcheck: not enough memory for the map '%s'\n", path.c_str());
      return kCheckUnreadable;
    }
    return cannot_read(path, read_problem.reason);
  }
  if (!options.json_path.empty() && file_identity(options.json_path) == map_identity) {
    std::fprintf(stderr, "vxlcheck: cannot write '%s': it is the map being read\n", options.json_path.c_str());
    return kCheckUnreadable;
  }
  VoxelWorld world = make_voxel_world();
  if (!world.solid) {
    std::fputs("vxlcheck: not enough memory for the voxel world\n", stderr);
    return kCheckUnreadable;
  }
  if (!read_map(*bytes, world, &reason)) return cannot_read(path, reason);
  bool no_memory = false;
  std::optional<CheckReport> report = make_check_report(world, *bytes, default_start_areas(), &reason, &no_memory);
  if (!report && no_memory) {
    std::fputs("vxlcheck: not enough memory for the check\n", stderr);
    return kCheckUnreadable;
  }
  if (!report) return cannot_read(path, reason);

  // The JSON is written even when the report cannot be; either failure gives status 1.
  int status = kCheckRead;
  if (!print_standard_output(format_check_report(*report, path), &reason)) {
    std::fprintf(stderr, "vxlcheck: cannot write the report: %s\n", reason.c_str());
    status = kCheckUnreadable;
  }
  if (!options.json_path.empty()) {
    std::string text = check_json_text(check_report_json(*report, path));
    std::span<const uint8_t> json_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!write_file_atomically(options.json_path, json_bytes, &reason)) {
      std::fprintf(stderr, "vxlcheck: cannot write '%s': %s\n", options.json_path.c_str(), reason.c_str());
      status = kCheckUnreadable;
    }
  }
  if (status != kCheckRead) return status;
  if (options.strict && (!report->problems.empty() || report->parts.floating_count > 0)) return kCheckStrictFailed;
  return kCheckRead;
}

}  // namespace garagegen
