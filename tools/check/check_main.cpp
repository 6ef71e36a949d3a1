#include "tools/check/check_main.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/file_output.h"
#include "tools/check/check_json.h"
#include "tools/check/check_text.h"
#include "tools/check/map_check.h"
#include "world/map_reader.h"
#include "world/voxel_world.h"

namespace garagegen {

namespace {

const char kUsage[] =
    "usage: vxlcheck MAP.vxl [--json OUT.json] [--strict]\n"
    "Checks a VXL map: sizes and loader limits, floating parts, standing places in the start areas.\n"
    "  --json OUT.json  also write the findings as JSON to OUT.json\n"
    "  --strict         exit with status 3 when there is a problem or a floating part\n"
    "  -h, --help       show this text\n"
    "Exit status: 0 the map reads, 1 it cannot be read (or the JSON cannot be written),\n"
    "2 a bad command line, 3 --strict found a problem or a floating part.\n";

struct CheckOptions {
  std::string map_path;
  std::string json_path;  // empty: no JSON
  bool strict = false;
};

enum class Parsed { kRun, kHelp, kBad };

Parsed parse_check_options(int argc, char** argv, CheckOptions& options) {
  static const option kLongOptions[] = {
      {"json", required_argument, nullptr, 'j'},
      {"strict", no_argument, nullptr, 's'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // glibc: 0 starts a fresh scan, so run_check can run more than once
  opterr = 0;
  bool have_json = false;
  for (;;) {
    int code = getopt_long(argc, argv, ":h", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'j':
        if (have_json) {
          std::fprintf(stderr, "vxlcheck: --json given twice\n");
          return Parsed::kBad;
        }
        have_json = true;
        options.json_path = optarg;
        if (options.json_path.empty()) {
          std::fprintf(stderr, "vxlcheck: option '--json' needs a value\n");
          return Parsed::kBad;
        }
        break;
      case 's':
        options.strict = true;
        break;
      case 'h':
        return Parsed::kHelp;
      case ':':
        std::fprintf(stderr, "vxlcheck: option '%s' needs a value\n", argv[optind - 1]);
        return Parsed::kBad;
      default:
        // An unknown long option leaves optopt 0; the word itself is the last one read.
        if (optopt != 0) std::fprintf(stderr, "vxlcheck: unknown option '-%c'\n", optopt);
        else std::fprintf(stderr, "vxlcheck: unknown option '%s'\n", argv[optind - 1]);
        return Parsed::kBad;
    }
  }
  if (argc - optind != 1) {
    std::fprintf(stderr, argc - optind == 0 ? "vxlcheck: no map given\n" : "vxlcheck: more than one map given\n");
    return Parsed::kBad;
  }
  options.map_path = argv[optind];
  return Parsed::kRun;
}

// The whole file, or nothing with the system's reason.
std::optional<std::vector<uint8_t>> read_file_bytes(const std::string& path, std::string* reason) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *reason = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  for (;;) {
    size_t got = std::fread(block, 1, sizeof block, file);
    bytes.insert(bytes.end(), block, block + got);
    if (got < sizeof block) break;
  }
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) {
    *reason = std::strerror(error);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int run_check(int argc, char** argv) {
  CheckOptions options;
  switch (parse_check_options(argc, argv, options)) {
    case Parsed::kHelp:
      std::fputs(kUsage, stdout);
      return kCheckRead;
    case Parsed::kBad:
      std::fputs(kUsage, stderr);
      return kCheckBadCommand;
    case Parsed::kRun:
      break;
  }
  const std::string& path = options.map_path;

  // The file is read once: its bytes give the span counts and decode into the world, so
  // both describe the same file even if it is replaced meanwhile.
  std::string reason;
  std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, &reason);
  VoxelWorld world = make_voxel_world();
  if (!world.solid) {
    std::fprintf(stderr, "vxlcheck: cannot read '%s': out of memory\n", path.c_str());
    return kCheckUnreadable;
  }
  if (!bytes) {
    // The map reader words the reason the same way for every tool; it fails here too.
    std::string reader_reason;
    if (!read_map_file(path, world, &reader_reason)) reason = reader_reason;
    std::fprintf(stderr, "vxlcheck: cannot read '%s': %s\n", path.c_str(), reason.c_str());
    return kCheckUnreadable;
  }
  if (!read_map(*bytes, world, &reason)) {
    std::fprintf(stderr, "vxlcheck: cannot read '%s': %s\n", path.c_str(), reason.c_str());
    return kCheckUnreadable;
  }
  std::optional<CheckReport> report = make_check_report(world, *bytes, default_start_areas(), &reason);
  if (!report) {
    std::fprintf(stderr, "vxlcheck: cannot read '%s': %s\n", path.c_str(), reason.c_str());
    return kCheckUnreadable;
  }

  std::fputs(format_check_report(*report, path).c_str(), stdout);
  std::fflush(stdout);
  if (!options.json_path.empty()) {
    std::string text = check_json_text(check_report_json(*report, path));
    std::span<const uint8_t> json_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!write_file_atomically(options.json_path, json_bytes, &reason)) {
      std::fprintf(stderr, "vxlcheck: cannot write '%s': %s\n", options.json_path.c_str(), reason.c_str());
      return kCheckUnreadable;
    }
  }
  if (options.strict && (!report->problems.empty() || report->parts.floating_count > 0)) return kCheckStrictFailed;
  return kCheckRead;
}

}  // namespace garagegen
