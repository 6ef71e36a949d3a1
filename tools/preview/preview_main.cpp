#include "tools/preview/preview_main.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/file_output.h"
#include "tools/preview/image.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/map_reader.h"
#include "world/voxel_world.h"

namespace garagegen {

const char kPreviewUsage[] =
    "usage: vxlpreview MAP.vxl [--top | --cut Z | --storeys | --iso] [--scale N] [-o OUT.png]\n"
    "  --top       the map from straight above, each column's topmost voxel shaded by height (default)\n"
    "  --cut Z     the same with everything above height Z removed (Z from 0 to 63, 0 the ground)\n"
    "  --storeys   the four storeys side by side, each cut just above its cars\n"
    "  --iso       the whole map seen from above at an angle, faces shaded by direction\n"
    "  --scale N   enlarge every pixel to N x N pixels (N from 1 to 8; default 1)\n"
    "  -o OUT.png  the picture to write (default: MAP with .vxl replaced by .png)\n"
    "  -h, --help  print this text and exit\n";

namespace {

enum class View { kTop, kCut, kStoreys, kIso };

struct PreviewOptions {
  std::string map_path;
  std::string picture_path;  // empty: default_picture_path(map_path)
  View view = View::kTop;
  int cut_z = 0;
  int scale = 1;
  bool help = false;
};

// Option codes of the long options without a short form.
enum : int { kOptTop = 1000, kOptCut, kOptStoreys, kOptIso, kOptScale };

// A decimal integer from lo to hi, digits only; anything else is nullopt.
std::optional<int> parse_bounded(const char* text, int lo, int hi) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  int value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + (*p - '0');
    if (value > hi) return std::nullopt;
  }
  if (value < lo) return std::nullopt;
  return value;
}

// Parses argv into *options. On a bad command line returns false with the problem in
// *problem.
bool parse_preview_options(int argc, char** argv, PreviewOptions* options, std::string* problem) {
  static const struct option kLongOptions[] = {
      {"top", no_argument, nullptr, kOptTop},         {"cut", required_argument, nullptr, kOptCut},
      {"storeys", no_argument, nullptr, kOptStoreys}, {"iso", no_argument, nullptr, kOptIso},
      {"scale", required_argument, nullptr, kOptScale}, {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  // getopt keeps its position in globals: start afresh on every call (0 also makes GNU
  // getopt reread its settings), and report problems ourselves.
  optind = 0;
  opterr = 0;
  int views = 0;
  bool have_scale = false;
  bool have_output = false;
  for (;;) {
    int code = getopt_long(argc, argv, ":ho:", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h':
        options->help = true;
        break;
      case 'o':
        if (have_output) {
          *problem = "-o given twice";
          return false;
        }
        have_output = true;
        options->picture_path = optarg;
        break;
      case kOptTop:
      case kOptCut:
      case kOptStoreys:
      case kOptIso:
        if (++views > 1) {
          *problem = "give at most one of --top, --cut, --storeys and --iso";
          return false;
        }
        if (code == kOptTop) options->view = View::kTop;
        if (code == kOptStoreys) options->view = View::kStoreys;
        if (code == kOptIso) options->view = View::kIso;
        if (code == kOptCut) {
          std::optional<int> z = parse_bounded(optarg, 0, kWorldZ - 1);
          if (!z) {
            *problem = "--cut needs an integer from 0 to 63, not '" + std::string(optarg) + "'";
            return false;
          }
          options->view = View::kCut;
          options->cut_z = *z;
        }
        break;
      case kOptScale: {
        if (have_scale) {
          *problem = "--scale given twice";
          return false;
        }
        have_scale = true;
        std::optional<int> n = parse_bounded(optarg, 1, 8);
        if (!n) {
          *problem = "--scale needs an integer from 1 to 8, not '" + std::string(optarg) + "'";
          return false;
        }
        options->scale = *n;
        break;
      }
      case ':':
        *problem = "option '" + std::string(argv[optind - 1]) + "' needs a value";
        return false;
      default:
        // An unknown long option leaves optopt 0; the word itself is the last one read.
        if (optopt != 0) {
          *problem = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
        } else {
          *problem = "unknown option '" + std::string(argv[optind - 1]) + "'";
        }
        return false;
    }
  }
  if (options->help) return true;
  if (optind >= argc) {
    *problem = "no map given";
    return false;
  }
  if (argc - optind > 1) {
    *problem = "more than one map given";
    return false;
  }
  options->map_path = argv[optind];
  if (!have_output) options->picture_path = default_picture_path(options->map_path);
  return true;
}

Image render_view(const VoxelWorld& world, const PreviewOptions& options) {
  switch (options.view) {
    case View::kTop:
      return render_top_view(world);
    case View::kCut:
      return render_cut_view(world, options.cut_z);
    case View::kStoreys:
      return render_storeys_view(world);
    case View::kIso:
      return render_iso_view(world);
  }
  return Image{};
}

}  // namespace

std::string default_picture_path(const std::string& map_path) {
  const std::string suffix = ".vxl";
  if (map_path.size() > suffix.size() && map_path.compare(map_path.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return map_path.substr(0, map_path.size() - suffix.size()) + ".png";
  }
  return map_path + ".png";
}

int run_preview(int argc, char** argv) {
  PreviewOptions options;
  std::string problem;
  if (!parse_preview_options(argc, argv, &options, &problem)) {
    std::fprintf(stderr, "vxlpreview: %s\n%s", problem.c_str(), kPreviewUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kPreviewUsage, stdout);
    return 0;
  }

  VoxelWorld world = make_voxel_world();
  std::string reason;
  if (!world.solid || !world.color) {
    reason = "out of memory";
  } else if (read_map_file(options.map_path, world, &reason)) {
    reason.clear();
  } else if (reason.empty()) {
    reason = "not a map";
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "vxlpreview: cannot read '%s': %s\n", options.map_path.c_str(), reason.c_str());
    return 1;
  }

  Image picture = render_view(world, options);
  if (picture.width != 0 && options.scale != 1) picture = scale_image(picture, options.scale);
  std::vector<uint8_t> png;
  if (picture.width == 0) {
    reason = "out of memory";
  } else {
    png = encode_png(picture, &reason);
  }
  if (png.empty() || !write_file_atomically(options.picture_path, png, &reason)) {
    std::fprintf(stderr, "vxlpreview: cannot write '%s': %s\n", options.picture_path.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace garagegen
