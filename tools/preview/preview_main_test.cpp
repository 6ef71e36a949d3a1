/*
 * Drives vxlpreview from its command line and pins the exit status, the exact messages and the
 * files it leaves. Most tests go through run(), which calls run_preview in this process and
 * captures its status and both output streams. Two cannot: one forks, so that a file size limit
 * binds only the child, and one starts the built program from a shell. The PreviewCommand tests
 * share one temporary folder and one small map, made before the first of them runs, so a file that
 * a test writes there stays visible to later ones. Expected messages are compared whole, so
 * rewording one in the program means changing it here too.
 */
#include "tools/preview/preview_main.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/number_format.h"
#include "support/output_capture_test_support.h"
#include "support/program_run.h"
#include "tools/preview/png_test_util.h"
#include "tools/preview/reach_view.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

using RunResult = CapturedRun;

// The words are the arguments after the program name, which is passed separately.
RunResult run(const std::vector<std::string>& words) { return run_captured(run_preview, "vxlpreview", words); }

// A temporary folder with a small map: a block in one corner, every other column empty.
class PreviewCommand : public testing::Test {
 protected:
  // Runs once for the suite. The folder has to be made first, because map_path() and in_dir() read
  // dir_.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<ScopedTempDir>();
    VoxelWorld world = make_voxel_world();
    // Fills columns 0 to 63 both ways, z 0 to 9. The view tests rely on this: column (30, 30) is
    // solid and (300, 300) is empty.
    fill_box(world, 0, 63, 0, 63, 0, 9, 0x80A06040);
    std::string reason;
    ASSERT_TRUE(write_map(world, map_path(), &reason)) << reason;
  }
  static void TearDownTestSuite() {
    dir_.reset();
  }
  static std::string map_path() { return dir_->path + "/small.vxl"; }
  static std::string in_dir(const std::string& name) { return dir_->path + "/" + name; }
  // Null before SetUpTestSuite and after TearDownTestSuite, so the two path helpers may be called
  // only from within the suite's tests.
  static inline std::unique_ptr<ScopedTempDir> dir_;
};


// Only a lower-case ".vxl" at the very end is replaced; earlier dots stay, so "maps/a.b.vxl" keeps
// its "a.b".
TEST(DefaultPicturePath, ReplacesATrailingVxlElseAppends) {
  EXPECT_EQ(default_picture_path("garage.vxl"), "garage.png");
  EXPECT_EQ(default_picture_path("maps/a.b.vxl"), "maps/a.b.png");
  EXPECT_EQ(default_picture_path("maps/garage"), "maps/garage.png");
  EXPECT_EQ(default_picture_path("garage.VXL"), "garage.VXL.png");
  // A name that is nothing but the extension is appended to; replacing would leave a bare ".png".
  EXPECT_EQ(default_picture_path(".vxl"), ".vxl.png");
}

TEST(DefaultPagePath, ReplacesATrailingVxlElseAppends) {
  EXPECT_EQ(default_page_path("garage.vxl"), "garage.html");
  EXPECT_EQ(default_page_path("maps/a.b.vxl"), "maps/a.b.html");
  EXPECT_EQ(default_page_path("maps/garage"), "maps/garage.html");
  EXPECT_EQ(default_page_path(".vxl"), ".vxl.html");
}

TEST(RunPreview, TheUsageEndsWithTheLineForTheWebPage) {
  const std::string usage = kPreviewUsage;
  const std::string kWebLine =
      "  --web       write an HTML page of the map in 3D instead (default: MAP with .vxl replaced by .html)\n";
  // Guards the subtraction below: the sizes are unsigned, so a shorter usage text would wrap round
  // and make substr throw.
  ASSERT_GE(usage.size(), kWebLine.size());
  EXPECT_EQ(usage.substr(usage.size() - kWebLine.size()), kWebLine);
  // Position 0 means that the usage starts with this line, not merely that it contains it.
  EXPECT_EQ(usage.find("usage: vxlpreview MAP.vxl [--top | --cut Z | --storeys | --iso | --reach] [--scale N] [-o OUT.png]\n"), 0u);
}

TEST(RunPreview, HelpPrintsTheUsageToStandardOutput) {
  for (const char* flag : {"-h", "--help"}) {
    RunResult result = run({flag});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kPreviewUsage);
    EXPECT_EQ(result.err, "");
  }
}

// This test never creates the maps it names. Status 2 rather than 1 shows that the command line is
// judged before a map is opened.
TEST(RunPreview, BadCommandLinesExitTwoWithTheProblemAndTheUsage) {
  struct Case {
    std::vector<std::string> words;
    const char* problem;
  };
  // Some cases also fix which problem wins when there are several: "--web --scale 9" lacks a map
  // and mixes options that do not go together, yet the bad number is reported. Repeating one view
  // counts as giving two. Long options may be shortened while they stay unique, so "--w" means
  // --web but "--s" is refused.
  const Case kCases[] = {
      {{}, "no map given"},                                       // nothing at all
      {{"--iso"}, "no map given"},                                // a view but no map
      {{"a.vxl", "b.vxl"}, "more than one map given"},           // two maps
      {{"a.vxl", "--top", "--iso"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--storeys", "--storeys"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--cut", "5", "--top"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--reach", "--storeys"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--scale", "0"}, "--scale needs an integer from 1 to 8, not '0'"},
      {{"a.vxl", "--scale", "9"}, "--scale needs an integer from 1 to 8, not '9'"},
      {{"a.vxl", "--scale", "2x"}, "--scale needs an integer from 1 to 8, not '2x'"},
      {{"a.vxl", "--scale=-1"}, "--scale needs an integer from 1 to 8, not '-1'"},
      {{"a.vxl", "--scale", ""}, "--scale needs an integer from 1 to 8, not ''"},
      {{"a.vxl", "--scale", "2", "--scale", "3"}, "--scale given twice"},
      {{"a.vxl", "--cut", "64"}, "--cut needs an integer from 0 to 63, not '64'"},
      {{"a.vxl", "--cut", "99999999999"}, "--cut needs an integer from 0 to 63, not '99999999999'"},
      {{"a.vxl", "--cut", "-1"}, "--cut needs an integer from 0 to 63, not '-1'"},
      {{"a.vxl", "--cut"}, "option '--cut' needs a value"},
      {{"a.vxl", "-o"}, "option '-o' needs a value"},
      {{"a.vxl", "-o", "x.png", "-o", "y.png"}, "-o given twice"},
      {{"a.vxl", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"a.vxl", "-x"}, "unknown option '-x'"},
      {{"a.vxl", "--top=1"}, "option '--top' takes no value"},          // not a raw byte
      {{"a.vxl", "--help=1"}, "option '--help' takes no value"},        // not '-h'
      {{"a.vxl", "--s"}, "option '--s' is ambiguous"},                  // --storeys or --scale
      {{"a.vxl", "--top\xe8"}, "unknown option '--top\\xe8'"},          // the whole argument, escaped
      {{"a.vxl", "--cu"}, "option '--cut' needs a value"},              // named in full
      {{"a.vxl", "--web", "--iso"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--web", "--web"}, "give at most one of --top, --cut, --storeys, --iso, --reach and --web"},
      {{"a.vxl", "--web", "--scale", "2"}, "--scale does not apply to --web"},
      {{"a.vxl", "--scale=1", "--w"}, "--scale does not apply to --web"},  // even at 1, either order
      {{"--web", "--scale", "9"}, "--scale needs an integer from 1 to 8, not '9'"},
      {{"--web"}, "no map given"},
      {{"a.vxl", "--web=1"}, "option '--web' takes no value"},
  };
  for (const Case& c : kCases) {
    RunResult result = run(c.words);
    EXPECT_EQ(result.status, 2) << c.problem;
    // Whole-string equality: one problem line, then the full usage, and nothing before, between or
    // after.
    EXPECT_EQ(result.err, std::string("vxlpreview: ") + c.problem + "\n" + kPreviewUsage);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(PreviewCommand, UnreadableOrMalformedMapExitsOneWithTheReason) {
  std::string missing = in_dir("missing.vxl");
  RunResult result = run({missing});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot read '" + missing + "': No such file or directory\n");

  // Three bytes: the first span header is cut short (the reader's words).
  std::string broken = in_dir("broken.vxl");
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("abc", f);
  // Closing flushes the buffered bytes; without it the command could find an empty file and give
  // another reason.
  std::fclose(f);
  result = run({broken});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vxlpreview: cannot read '" + broken + "': column (0, 0), span 0: the file ends inside the span header\n");
  // With no -o the picture would have gone to this default name, so its absence shows that a
  // failed read writes nothing.
  EXPECT_FALSE(std::filesystem::exists(in_dir("broken.png")));
}

// Paths reach the terminal with their control bytes and the bytes that are no UTF-8
// escaped.
TEST_F(PreviewCommand, MessagesShowControlBytesEscaped) {
  RunResult result = run({in_dir("red\x1b[31m\n.vxl")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vxlpreview: cannot read '" + in_dir("red\\x1b[31m\\n.vxl") + "': No such file or directory\n");
  // Covers the write side: 0x7f is a control byte and 0xff cannot occur in UTF-8. The folder does
  // not exist, so the write fails and the path gets printed.
  result = run({map_path(), "-o", in_dir("no\x7f\xff/out.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vxlpreview: cannot write '" + in_dir("no\\x7f\\xff/out.png") + "': No such file or directory\n");
}

TEST_F(PreviewCommand, RefusesToWriteOverTheMapItReads) {
  // Works on a copy, so that a failure here cannot spoil the map the other tests read.
  const std::string copy = in_dir("copy.vxl");
  std::filesystem::copy_file(map_path(), copy);
  const std::vector<uint8_t> before = read_bytes_for_test(copy);
  RunResult result = run({copy, "-o", copy});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot write '" + copy + "': it is the map being read\n");
  EXPECT_EQ(read_bytes_for_test(copy), before);
  std::filesystem::remove(copy);
}

TEST_F(PreviewCommand, InputsThatAreNoMapFileGiveTheirReason) {
  // Nothing ever writes to this fifo, so an ordinary blocking open would hang the test. The
  // command is expected to see the end of the file at once and call it empty.
  const std::string fifo = in_dir("fifo.vxl");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  RunResult result = run({fifo, "-o", in_dir("fifo.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot read '" + fifo + "': the file is empty\n");
  // This device never ends, so the reader has to stop at its own size bound. The -o matters: the
  // default name would be /dev/urandom.png, outside the temporary folder.
  result = run({"/dev/urandom", "-o", in_dir("random.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot read '/dev/urandom': larger than any map can be: more than 135,266,304 bytes\n");
  EXPECT_FALSE(std::filesystem::exists(in_dir("fifo.png")));
  EXPECT_FALSE(std::filesystem::exists(in_dir("random.png")));
  std::filesystem::remove(fifo);
}

TEST_F(PreviewCommand, WritesEachViewBesideTheMapOrToDashO) {
  RunResult result = run({map_path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  Image top = decode_png_for_test(read_bytes_for_test(in_dir("small.png")));
  ASSERT_EQ(top.width, 512);
  ASSERT_EQ(top.height, 512);
  // At the default scale the top view has one pixel per column, so pixel (300, 300) lies outside
  // the block and (30, 30) on it.
  EXPECT_EQ(pixel_at(top, 300, 300), kBackgroundColour);
  EXPECT_NE(pixel_at(top, 30, 30), kBackgroundColour);

  struct Case {
    std::vector<std::string> options;
    int width, height;
  };
  // The expected sizes follow from the options: a cut at scale 2 is 512 * 2 = 1024 pixels each
  // way, and --reach is as wide as --storeys but taller by the legend band.
  const Case kCases[] = {
      {{"--cut", "3", "--scale", "2"}, 1024, 1024},
      {{"--storeys"}, storey_panel_left(kStoreyCount), kStoreyPanelTop + 512 + kStoreyMargin},
      {{"--reach"}, storey_panel_left(kStoreyCount), kStoreyPanelTop + 512 + kStoreyMargin + reach_legend_band(storey_panel_left(kStoreyCount))},
      {{"--iso", "--scale=1"}, 2048, 1151},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> words = c.options;
    words.push_back("-o");
    // Each case writes to the same file, so from the second on the run must also replace an
    // existing picture. Neighbouring cases differ in size, so a stale picture would be noticed.
    words.push_back(in_dir("view.png"));
    words.push_back(map_path());  // the map after the options
    result = run(words);
    ASSERT_EQ(result.status, 0) << result.err;
    Image image = decode_png_for_test(read_bytes_for_test(in_dir("view.png")));
    EXPECT_EQ(image.width, c.width) << c.options[0];
    EXPECT_EQ(image.height, c.height) << c.options[0];
  }
}

// As root no permission stops a write, so the file size limit makes it fail: the
// picture is larger than the limit, the temporary file cannot grow, and the old
// picture must stay byte for byte, with nothing left beside it.
TEST_F(PreviewCommand, FailedWriteLeavesTheOldPictureAsItWas) {
  // The picture gets a folder of its own, so that counting its entries at the end reveals a
  // leftover temporary file. The captured stderr.txt therefore goes outside it.
  std::string out = in_dir("keep/out.png");
  std::filesystem::create_directory(in_dir("keep"));
  const std::string kOld = "an older picture";
  std::FILE* f = std::fopen(out.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kOld.c_str(), f);
  std::fclose(f);
  std::string err_path = in_dir("stderr.txt");

  // Empties the stdio buffers before the fork, so that the child does not inherit pending output
  // and print it a second time.
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::FILE* err = std::freopen(err_path.c_str(), "w", stderr);
    // 99 is none of the statuses run_preview returns, so a failed set-up cannot pass for a result.
    // The child leaves by _exit, which skips static destructors, among them that of dir_, whose
    // folder the parent still needs.
    if (err == nullptr) _exit(99);
    // By default this signal kills the process at the limit. Ignored, it lets the write fail with
    // "File too large", which the command can report.
    signal(SIGXFSZ, SIG_IGN);
    // The limit, in bytes, holds for stderr.txt as well, so the message has to fit in it too.
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string map = map_path();
    std::vector<std::string> words = {"vxlpreview", map, "-o", out};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change until run_preview
    // returns. The closing null is not counted in argc, which is 4 here.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int status = run_preview(static_cast<int>(words.size()), argv.data());
    // Needed because _exit does not flush stdio, and standard error now goes to a file.
    std::fflush(stderr);
    _exit(status);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 1);
  std::vector<uint8_t> err = read_bytes_for_test(err_path);
  EXPECT_EQ(std::string(err.begin(), err.end()), "vxlpreview: cannot write '" + out + "': File too large\n");
  std::vector<uint8_t> kept = read_bytes_for_test(out);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), kOld);
  // One entry means only out.png; a temporary file left behind would make it two.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(in_dir("keep"))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(PreviewCommand, PictureInAMissingFolderExitsOne) {
  // Several levels are missing; the command reports that and does not create them.
  std::string out = in_dir("no/such/folder/out.png");
  RunResult result = run({map_path(), "-o", out});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: cannot write '" + out + "': No such file or directory\n");
}


// A slope of 62 steps, each about 8 columns wide, that both teams walk: 62 storeys (thin
// slabs, which the cutaways draw quickly; solid ground under them would not change it). Scaled
// by 4 their panels would be a picture past the pixel limit, which was reported as a want
// of memory.
TEST_F(PreviewCommand, APictureOverThePixelLimitSaysHowLargeItWouldBe) {
  VoxelWorld world = make_voxel_world();
  // Integer division makes the steps: x 0 to 8 give z 0, x 9 gives 558 / 512 = 1, and x 511 gives
  // 31682 / 512 = 61, hence 62 heights.
  for (int x = 0; x < kWorldX; ++x) fill_box(world, x, x, 0, kWorldY - 1, x * 62 / kWorldX, x * 62 / kWorldX, 0x80808080);
  const std::string slope = in_dir("slope.vxl");
  std::string reason;
  ASSERT_TRUE(write_map(world, slope, &reason)) << reason;
  // The left edge of the panel after the last one, counting from 0, is also the picture's width.
  const int width = storey_panel_left(62);
  const int height = kStoreyPanelTop + 512 + kStoreyMargin;
  // Scaling by 4 multiplies the pixels by 4 * 4 = 16. Should the layout shrink below the limit,
  // this stops the test instead of letting it check the wrong thing.
  ASSERT_GT(int64_t{width} * height * 16, kMaxPicturePixels);
  RunResult result = run({slope, "--storeys", "--scale", "4", "-o", in_dir("slope.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlpreview: the picture would be " + grouped_number(int64_t{width} * 4) + " x " +
                            grouped_number(int64_t{height} * 4) + " pixels, over the limit of 268,435,456 pixels\n");
  EXPECT_FALSE(std::filesystem::exists(in_dir("slope.png")));
  // Unscaled it is drawn.
  result = run({slope, "--storeys", "-o", in_dir("slope.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  const Image image = decode_png_for_test(read_bytes_for_test(in_dir("slope.png")));
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
}

TEST_F(PreviewCommand, StandardOutputAndFileSizeLimits) {
  const std::string program = "'" GARAGEGEN_BINARY_DIR "/vxlpreview'";
  // Every write to /dev/full fails for lack of space, so the command must check that its output
  // really got out before it reports success.
  ProgramRun usage = run_program(dir_->path, program + " --help >/dev/full");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "vxlpreview: cannot write the usage: No space left on device\n");
  const std::string folder = dir_->path + "/limited";
  std::filesystem::create_directory(folder);
  // The limit is set in the shell that starts the program and ends with it. Unlike the forked
  // test, this one does not ignore SIGXFSZ itself, yet still expects an ordinary exit with a
  // message.
  ProgramRun limited = run_program(folder, "ulimit -f 1; " + program + " ../small.vxl --iso -o out.png");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "vxlpreview: cannot write 'out.png': File too large\n");
  // Neither a partial out.png nor a temporary file may remain.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace garagegen
