/*
 * Runs the command line tool from its arguments to one written file. The options are parsed and
 * checked as a whole first, then the map is read into a voxel world, and from there the run takes
 * one of two paths: a picture is rendered, perhaps enlarged and encoded as PNG, or an HTML page is
 * built from the map's bytes and the world. Both paths leave their result in one byte vector that
 * is written at the very end, so an earlier failure leaves the output path untouched. Each failure
 * prints one message to stderr and returns at once.
 */
#include "tools/preview/preview_main.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/file_access.h"
#include "support/file_output.h"
#include "support/long_options.h"
#include "support/shown_text.h"
#include "support/number_format.h"
#include "support/standard_output.h"
#include "tools/preview/image.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/page_template.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/reach_view.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "tools/preview/web_page.h"
#include "tools/preview/web_view.h"
#include "world/map_reader.h"
#include "world/voxel_world.h"

namespace garagegen {

const char kPreviewUsage[] =
    "usage: vxlpreview MAP.vxl [--top | --cut Z | --storeys | --iso | --reach] [--scale N] [-o OUT.png]\n"
    "  --top       the map from straight above, each column's topmost voxel shaded by height (default)\n"
    "  --cut Z     the same with everything above height Z removed (Z from 0 to 63, 0 the ground)\n"
    "  --storeys   the storeys (where both teams walk) side by side, each cut just above its cars\n"
    "  --iso       the whole map seen from above at an angle, faces shaded by direction\n"
    "  --reach     the storeys with every place tinted by which team reaches it walking\n"
    "  --scale N   enlarge every pixel to N x N pixels (N from 1 to 8; default 1)\n"
    "  -o OUT.png  the picture to write (default: MAP with .vxl replaced by .png)\n"
    "  -h, --help  print this text and exit\n"
    "  --web       write an HTML page of the map in 3D instead (default: MAP with .vxl replaced by .html)\n";

namespace {

enum class View { kTop, kCut, kStoreys, kIso, kReach, kWeb };

// The checked command line. With help set, parsing stops before the map and output checks, so
// map_path is still empty and only help may be relied on.
struct PreviewOptions {
  std::string map_path;
  std::string picture_path;  // the picture or the page; empty: default_picture_path(map_path)
  View view = View::kTop;
  // Read only when view is kCut; 0 is also a valid height, so it cannot serve as a sign that --cut
  // was absent.
  int cut_z = 0;
  int scale = 1;
  bool help = false;
};

// These codes tie the option table to the switch in parse_preview_options: a new option needs a
// code, a table row and a case there.
enum OptionCode { kOptTop, kOptCut, kOptStoreys, kOptIso, kOptReach, kOptWeb, kOptScale, kOptOutput, kOptHelp };

constexpr LongOption kPreviewOptions[] = {
    {"top", 0, false, kOptTop},       {"cut", 0, true, kOptCut},       {"storeys", 0, false, kOptStoreys},
    {"iso", 0, false, kOptIso},       {"reach", 0, false, kOptReach},  {"scale", 0, true, kOptScale},
    {nullptr, 'o', true, kOptOutput}, {"help", 'h', false, kOptHelp},   {"web", 0, false, kOptWeb},
};

// A decimal integer from lo to hi, digits only; anything else is nullopt.
std::optional<int> parse_bounded(const std::string& text, int lo, int hi) {
  // Without this test an empty text would pass through the loop as 0, which --cut accepts.
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value from overflowing however long the text is: with hi =
    // 63, "6400000000000" is refused at 64, after two digits.
    if (value > hi) return std::nullopt;
  }
  if (value < lo) return std::nullopt;
  return value;
}

// The options of argv, or nothing with the problem in *problem.
std::optional<PreviewOptions> parse_preview_options(int argc, char** argv, std::string* problem) {
  std::optional<ToolCommandLine> line =
      parse_long_options(std::vector<std::string>(argv, argv + argc), kPreviewOptions, problem);
  if (!line) return std::nullopt;
  PreviewOptions options;
  // Counts view options given, not different ones, so --top --top is refused as well.
  int views = 0;
  bool have_scale = false;
  bool have_output = false;
  for (const GivenOption& given : line->options) {
    switch (given.code) {
      case kOptHelp:
        options.help = true;
        break;
      case kOptOutput:
        if (have_output) {
          *problem = "-o given twice";
          return std::nullopt;
        }
        have_output = true;
        options.picture_path = given.value;
        break;
      case kOptTop:
      case kOptCut:
      case kOptStoreys:
      case kOptIso:
      case kOptReach:
      case kOptWeb:
        if (++views > 1) {
          *problem = "give at most one of --top, --cut, --storeys, --iso, --reach and --web";
          return std::nullopt;
        }
        if (given.code == kOptTop) options.view = View::kTop;
        if (given.code == kOptStoreys) options.view = View::kStoreys;
        if (given.code == kOptIso) options.view = View::kIso;
        if (given.code == kOptReach) options.view = View::kReach;
        if (given.code == kOptWeb) options.view = View::kWeb;
        // The height is parsed only for --cut, the one view option that takes a value.
        if (given.code == kOptCut) {
          std::optional<int> z = parse_bounded(given.value, 0, kWorldZ - 1);
          if (!z) {
            *problem = "--cut needs an integer from 0 to 63, not '" + given.value + "'";
            return std::nullopt;
          }
          options.view = View::kCut;
          options.cut_z = *z;
        }
        break;
      case kOptScale: {
        if (have_scale) {
          *problem = "--scale given twice";
          return std::nullopt;
        }
        have_scale = true;
        std::optional<int> n = parse_bounded(given.value, 1, 8);
        if (!n) {
          *problem = "--scale needs an integer from 1 to 8, not '" + given.value + "'";
          return std::nullopt;
        }
        options.scale = *n;
        break;
      }
    }
  }
  // Help wins over a missing map, so -h works alone. A malformed or repeated option has already
  // been refused in the loop, even next to -h.
  if (options.help) return options;
  // This has to wait for the end of the loop, since --scale may stand before or after --web. It
  // tests have_scale rather than the value, so --scale 1 is refused too.
  if (options.view == View::kWeb && have_scale) {
    *problem = "--scale does not apply to --web";
    return std::nullopt;
  }
  if (line->arguments.empty()) {
    *problem = "no map given";
    return std::nullopt;
  }
  if (line->arguments.size() > 1) {
    *problem = "more than one map given";
    return std::nullopt;
  }
  options.map_path = line->arguments[0];
  // The default name depends on the view, so it is chosen only once all options are known.
  if (!have_output) {
    options.picture_path =
        options.view == View::kWeb ? default_page_path(options.map_path) : default_picture_path(options.map_path);
  }
  return options;
}

// Picks the renderer for a picture view. An empty image is how a renderer reports that it found no
// memory, and run_preview treats width 0 that way.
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
    case View::kReach:
      return render_reach_view(world);
    // run_preview builds the page on its own path and does not call this function for kWeb; the
    // case keeps the switch complete.
    case View::kWeb:
      break;
  }
  return Image{};
}


// map_path with a trailing ".vxl" replaced by extension, otherwise extension appended.
std::string path_beside_map(const std::string& map_path, const std::string& extension) {
  const std::string suffix = ".vxl";
  // The comparison is strict, so a path that is just ".vxl" keeps its name and becomes ".vxl.png".
  // "maps/a.vxl" gives "maps/a.png", while "A.VXL" gives "A.VXL.png" because case counts.
  if (map_path.size() > suffix.size() && map_path.compare(map_path.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return map_path.substr(0, map_path.size() - suffix.size()) + extension;
  }
  return map_path + extension;
}

}  // namespace

std::string default_picture_path(const std::string& map_path) { return path_beside_map(map_path, ".png"); }

std::string default_page_path(const std::string& map_path) { return path_beside_map(map_path, ".html"); }

// Returns 0 on success, 2 for a command line that cannot be used and 1 for everything that fails
// later.
int run_preview(int argc, char** argv) {
  std::string problem;
  std::optional<PreviewOptions> parsed = parse_preview_options(argc, argv, &problem);
  if (!parsed) {
    std::fprintf(stderr, "vxlpreview: %s\n%s", shown_text(problem).c_str(), kPreviewUsage);
    return 2;
  }
  const PreviewOptions& options = *parsed;
  std::string reason;
  // Help is answered before the voxel world is allocated. Usage that cannot be written counts as a
  // failure, so a script sees it.
  if (options.help) {
    if (print_standard_output(kPreviewUsage, "the usage", &reason)) return 0;
    std::fprintf(stderr, "vxlpreview: cannot write the usage: %s\n", reason.c_str());
    return 1;
  }

  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) {
    std::fputs("vxlpreview: not enough memory for the voxel world\n", stderr);
    return 1;
  }
  touch_world_ahead(world, options.view != View::kWeb);
  ReadProblem read_problem;
  FileIdentity map_identity;
  // Only the page holds the file's bytes (it packs them whole) and its analysis looks at
  // solid flags only; a picture decodes the file as it is read, colours and all.
  std::optional<std::vector<uint8_t>> map_bytes;
  bool read = false;
  if (options.view == View::kWeb) {
    map_bytes = read_map_input(options.map_path, &read_problem, &map_identity);
    // The && keeps *map_bytes from being read when the file could not be loaded; read_problem then
    // already describes that failure.
    read = map_bytes && read_map(*map_bytes, world, &read_problem.reason, false);
    // read_map fills in only the reason text, so the kind of failure is set here for the choice of
    // message below.
    if (map_bytes && !read) read_problem.failure = ReadFailure::kCannotRead;
  } else {
    read = read_map_file(options.map_path, world, &read_problem, &map_identity);
  }
  if (!read) {
    if (read_problem.failure == ReadFailure::kNoMemory) {
      std::fprintf(stderr, "vxlpreview: not enough memory for the map '%s'\n", shown_text(options.map_path).c_str());
    } else {
      std::fprintf(stderr, "vxlpreview: cannot read '%s': %s\n", shown_text(options.map_path).c_str(),
                   shown_text(read_problem.reason).c_str());
    }
    return 1;
  }
  // Naming the map itself with -o would replace it with the picture. The check needs map_identity,
  // so it follows the reading, but it comes before the costly rendering.
  if (file_identity(options.picture_path) == map_identity) {
    std::fprintf(stderr, "vxlpreview: cannot write '%s': it is the map being read\n",
                 shown_text(options.picture_path).c_str());
    return 1;
  }

  std::vector<uint8_t> output;
  if (options.view == View::kWeb) {
    // web/build.mjs and PageTemplate.HoldsTheDataMarkerExactlyOnce see to the marker; a broken
    // build says so rather than pass for a want of memory.
    if (!page_template_fits(page_template())) {
      std::fputs("vxlpreview: the page template built into this vxlpreview holds no data marker\n", stderr);
      return 1;
    }
    bool no_memory = false;
    // map_bytes holds a value here: the kWeb branch above filled it, and a failed read has already
    // returned.
    output = make_web_page(page_template(), *map_bytes, world, options.map_path, &no_memory);
    if (output.empty()) {
      std::fputs("vxlpreview: not enough memory for the page\n", stderr);
      return 1;
    }
  } else {
    Image picture = render_view(world, options);
    // An empty picture skips the scaling and is reported by the width test below, which also
    // catches a scale_image that found no memory.
    if (picture.width != 0 && options.scale != 1) {
      // The size is worked out before anything is allocated for it, in 64 bits so that the product
      // cannot overflow. The --iso view at --scale 8 would be 16,384 x 9,208, or 150,863,872
      // pixels.
      const int64_t width = int64_t{picture.width} * options.scale;
      const int64_t height = int64_t{picture.height} * options.scale;
      if (width * height > kMaxPicturePixels) {
        std::fprintf(stderr, "vxlpreview: the picture would be %s x %s pixels, over the limit of %s pixels\n",
                     grouped_number(width).c_str(), grouped_number(height).c_str(),
                     grouped_number(kMaxPicturePixels).c_str());
        return 1;
      }
      picture = scale_image(picture, options.scale);
    }
    if (picture.width == 0) {
      std::fputs("vxlpreview: not enough memory for the picture\n", stderr);
      return 1;
    }
    bool no_memory = false;
    output = encode_png(picture, &reason, &no_memory);
    // encode_png returns an empty vector for two causes. no_memory tells them apart, and reason is
    // set only for the other one.
    if (output.empty() && no_memory) {
      std::fputs("vxlpreview: not enough memory for the picture\n", stderr);
      return 1;
    }
    if (output.empty()) {
      std::fprintf(stderr, "vxlpreview: cannot write '%s': %s\n", shown_text(options.picture_path).c_str(),
                   shown_text(reason).c_str());
      return 1;
    }
  }
  // Pictures and pages meet here, with output complete and not empty.
  if (!write_file_atomically(options.picture_path, output, &reason)) {
    std::fprintf(stderr, "vxlpreview: cannot write '%s': %s\n", shown_text(options.picture_path).c_str(),
                   shown_text(reason).c_str());
    return 1;
  }
  return 0;
}

}  // namespace garagegen
