#include "tools/check/check_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "tools/check/check_run_test_support.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

// Two maps in one temporary directory: a clean one (a ground slab) and one with a
// floating cube and a bottomless column, written once for all the tests here.
class RunCheckTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<ScopedTempDir>();
    ASSERT_FALSE(dir_->path.empty());
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
    ASSERT_TRUE(write_test_file(clean_path(), encode_map(world)));
    // encode_map turned the columns over; the map read back is the same world again.
    std::string reason;
    ASSERT_TRUE(read_map(read_back(clean_path()), world, &reason)) << reason;
    fill_box(world, 40, 44, 200, 202, 30, 33, kGrey);  // floating, in the blue area
    fill_column(world, 450, 300, 0, 1, 0);              // in the green area
    fill_column(world, 450, 300, 5, 5, kGrey);
    ASSERT_TRUE(write_test_file(floating_path(), encode_map(world)));
  }
  static void TearDownTestSuite() {
    dir_.reset();
  }
  static std::vector<uint8_t> read_back(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static std::string clean_path() { return dir_->path + "/clean.vxl"; }
  static std::string floating_path() { return dir_->path + "/floating.vxl"; }
  static inline std::unique_ptr<ScopedTempDir> dir_;
};


TEST_F(RunCheckTest, ExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{floating_path()}, 0},                     // floating parts count only with --strict
      {{clean_path(), "--strict"}, 0},            // nothing wrong
      {{"--strict", floating_path()}, 3},         // a floating part; options before the map too
      {{dir_->path + "/missing.vxl"}, 1},         // no such file
      {{}, 2},                                    // no map
      {{clean_path(), floating_path()}, 2},       // two maps
      {{clean_path(), "--bogus"}, 2},             // unknown option
      {{clean_path(), "--json"}, 2},              // --json without its file
      {{clean_path(), "--s"}, 0},                 // --strict, abbreviated
      {{floating_path(), "--st"}, 3},
  };
  for (const Case& c : cases) {
    CheckRun result = run(c.args);
    EXPECT_EQ(result.status, c.status) << (c.args.size() ? *c.args.begin() : "") << "\n" << result.err;
  }
}

TEST_F(RunCheckTest, HelpGoesToStandardOutput) {
  for (const char* flag : {"-h", "--help"}) {
    CheckRun result = run({flag});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: vxlcheck MAP.vxl [--json OUT.json] [--meta OUT.txt [--name TEXT] [--author TEXT]\n", 0), 0u)
        << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(RunCheckTest, BadCommandLinesSayWhyThenShowTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{}, "vxlcheck: no map given\n"},
      {{"a.vxl", "b.vxl"}, "vxlcheck: more than one map given\n"},
      {{"a.vxl", "--bogus"}, "vxlcheck: unknown option '--bogus'\n"},
      {{"-x", "a.vxl"}, "vxlcheck: unknown option '-x'\n"},
      {{"a.vxl", "--json"}, "vxlcheck: option '--json' needs a value\n"},
      {{"a.vxl", "--json="}, "vxlcheck: option '--json' needs a value\n"},
      {{"a.vxl", "--json", "x", "--json", "y"}, "vxlcheck: --json given twice\n"},
      {{"a.vxl", "--strict=1"}, "vxlcheck: option '--strict' takes no value\n"},  // not '-s'
      {{"a.vxl", "--help=1"}, "vxlcheck: option '--help' takes no value\n"},
      {{"a.vxl", "--jso"}, "vxlcheck: option '--json' needs a value\n"},          // named in full
      {{"a.vxl", "--bogus=1"}, "vxlcheck: unknown option '--bogus=1'\n"},         // the whole argument
  };
  for (const Case& c : cases) {
    CheckRun result = run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, c.first_line.size()), c.first_line);
    EXPECT_NE(result.err.find("usage: vxlcheck MAP.vxl"), std::string::npos);
  }
}

TEST_F(RunCheckTest, UnreadableMapsGiveTheReadersReason) {
  std::string missing = dir_->path + "/missing.vxl";
  CheckRun result = run({missing});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vxlcheck: cannot read '" + missing + "': No such file or directory\n");

  std::string cut = dir_->path + "/cut.vxl";
  ASSERT_TRUE(write_test_file(cut, {0, 64, 63, 0, 0, 64}));
  ReadProblem problem;
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  ASSERT_FALSE(read_map_file(cut, world, &problem));
  result = run({cut});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlcheck: cannot read '" + cut + "': " + problem.reason + "\n");
}

// Paths and option values reach the terminal with their control bytes and the bytes that
// are no UTF-8 escaped: in the messages on standard error and in the report's Map line.
// The JSON keeps the name as given (its own escapes), and the files keep their names.
TEST_F(RunCheckTest, MessagesShowControlBytesEscaped) {
  const std::string dir = dir_->path;
  CheckRun result = run({dir + "/red\x1b[31m\n.vxl"});
  EXPECT_EQ(result.err, "vxlcheck: cannot read '" + dir + "/red\\x1b[31m\\n.vxl': No such file or directory\n");

  result = run({clean_path(), "--\x1b]0;title\a"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "vxlcheck: unknown option '--\\x1b]0;title\\x07'\n");

  const std::string map = dir + "/esc\x1b\x7f\xe9.vxl";
  std::filesystem::copy_file(clean_path(), map, std::filesystem::copy_options::overwrite_existing);
  const std::string meta = dir + "/tab\tmeta.txt";
  result = run({map, "--json", dir + "/esc.json", "--meta", meta});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find(':')), "Map       " + dir + "/esc\\x1b\\x7f\\xe9.vxl");
  EXPECT_EQ(result.err, "vxlcheck: warning: a server pairs NAME.vxl with NAME.txt; '" + dir +
                            "/tab\\tmeta.txt' does not pair with '" + dir + "/esc\\x1b\\x7f\\xe9.vxl'\n");
  EXPECT_TRUE(std::filesystem::exists(meta));
  std::ifstream json_file(dir + "/esc.json");
  const nlohmann::json json = nlohmann::json::parse(json_file, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["map"], dir + "/esc\x1b\x7f\xef\xbf\xbd.vxl");  // U+FFFD for the byte that is no UTF-8

  result = run({clean_path(), "--json", dir + "/no\rfolder/out.json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlcheck: cannot write '" + dir + "/no\\rfolder/out.json': No such file or directory\n");
}

TEST_F(RunCheckTest, InputsThatAreNoMapFileGiveTheirReason) {
  const std::string empty = dir_->path + "/empty.vxl";
  ASSERT_TRUE(write_test_file(empty, {}));
  const std::string fifo = dir_->path + "/fifo.vxl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {empty, "the file is empty"},
      {fifo, "the file is empty"},  // nobody writes to it: at once, not a wait
      {dir_->path, "Is a directory"},
      {"/dev/zero", "larger than any map can be: more than 135,266,304 bytes"},
  };
  for (const Case& c : cases) {
    CheckRun result = run({c.path});
    EXPECT_EQ(result.status, 1) << c.path;
    EXPECT_EQ(result.out, "") << c.path;
    EXPECT_EQ(result.err, "vxlcheck: cannot read '" + c.path + "': " + c.reason + "\n");
  }
  unlink(fifo.c_str());
}

// The JSON output named by the map's own name, or by another of its names, is refused
// before anything is written: the map stays as it was.
TEST_F(RunCheckTest, RefusesToWriteOverTheMapItReads) {
  const std::string copy = dir_->path + "/copy.vxl";
  const std::string other_name = dir_->path + "/hard_link.vxl";
  std::filesystem::copy_file(clean_path(), copy);
  ASSERT_EQ(link(copy.c_str(), other_name.c_str()), 0);
  const std::vector<uint8_t> before = read_back(copy);
  for (const std::string& json : {copy, other_name}) {
    CheckRun result = run({copy, "--json", json});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vxlcheck: cannot write '" + json + "': it is the map being read\n");
    EXPECT_EQ(read_back(copy), before);
  }
  unlink(copy.c_str());
  unlink(other_name.c_str());
}

TEST_F(RunCheckTest, FailedJsonWriteGivesTheWritersReason) {
  std::string target = dir_->path + "/no/such/dir/out.json";
  CheckRun result = run({clean_path(), "--json", target});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlcheck: cannot write '" + target + "': No such file or directory\n");
}

TEST_F(RunCheckTest, TextAndJsonGiveTheSameFindings) {
  std::string out = dir_->path + "/floating.json";
  CheckRun result = run({floating_path(), "--json=" + out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Floating  2 parts, 61 voxels in all, largest first:\n"
                            "          60 voxels, x 40-44 y 200-202 z 30-33\n"
                            "          1 voxel, x 450 y 300 z 5\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.rfind("Map       " + floating_path() + ": 2,097,448 bytes, 20% of the 10 MiB limit\n", 0), 0u);
  EXPECT_NE(result.out.find("Problems  none\n"), std::string::npos);
  EXPECT_NE(result.out.find("Notes     1 column with air at the bottom (z = 0): (450, 300)\n"), std::string::npos);
  EXPECT_NE(result.out.find("       1    29,041   29,026       15  16-128    128-384   1      (72, 256, 1)\n"),
            std::string::npos);
  std::ifstream in(out);
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());

  EXPECT_EQ(doc["map"], floating_path());
  EXPECT_EQ(doc["file_size"], std::filesystem::file_size(floating_path()));
  EXPECT_EQ(doc["size_limit"], 10485760);
  // The slab: 2 layers of 512 x 512, less the bottomless column's 2, plus the 60 of the
  // cube and the 1 of the column's block.
  EXPECT_EQ(doc["voxels"]["solid"], 2 * 262144 - 2 + 60 + 1);
  EXPECT_EQ(doc["columns"]["max_spans"]["count"], 2);
  EXPECT_EQ(doc["columns"]["max_spans"]["at"], nlohmann::json({40, 200}));
  EXPECT_EQ(doc["columns"]["empty"]["count"], 0);
  EXPECT_EQ(doc["columns"]["empty"]["first"], nlohmann::json::array());
  EXPECT_EQ(doc["columns"]["without_bottom_voxel"]["count"], 1);
  EXPECT_EQ(doc["columns"]["without_bottom_voxel"]["first"], nlohmann::json({{450, 300}}));
  EXPECT_EQ(doc["problems"], nlohmann::json::array());
  ASSERT_EQ(doc["notes"].size(), 1u);
  EXPECT_EQ(doc["notes"][0]["kind"], "columns_without_bottom_voxel");

  const nlohmann::json& parts = doc["parts"];
  EXPECT_EQ(parts["count"], 3);
  EXPECT_EQ(parts["largest"]["voxels"], 2 * 262144 - 2);
  EXPECT_EQ(parts["largest"]["reaches_ground"], true);
  EXPECT_EQ(parts["largest"]["box"]["min"], nlohmann::json({0, 0, 0}));
  EXPECT_EQ(parts["largest"]["box"]["max"], nlohmann::json({511, 511, 1}));
  EXPECT_EQ(parts["floating_count"], 2);
  EXPECT_EQ(parts["floating_voxels"], 61);
  ASSERT_EQ(parts["floating"].size(), 2u);
  EXPECT_EQ(parts["floating"][0]["voxels"], 60);
  EXPECT_EQ(parts["floating"][0]["box"]["min"], nlohmann::json({40, 200, 30}));
  EXPECT_EQ(parts["floating"][0]["box"]["max"], nlohmann::json({44, 202, 33}));
  EXPECT_EQ(parts["floating"][0]["reaches_ground"], false);
  EXPECT_EQ(parts["floating"][1]["box"]["min"], nlohmann::json({450, 300, 5}));

  ASSERT_EQ(doc["start_areas"].size(), 2u);
  const nlohmann::json& blue = doc["start_areas"][0];
  EXPECT_EQ(blue["name"], "blue");
  EXPECT_EQ(blue["columns"]["min"], nlohmann::json({16, 128}));
  EXPECT_EQ(blue["columns"]["max"], nlohmann::json({128, 384}));
  // 113 x 257 columns of slab, and the top of the cube's 15 columns.
  EXPECT_EQ(blue["places"], 113 * 257 + 15);
  ASSERT_EQ(blue["groups"].size(), 2u);
  const nlohmann::json& floor = blue["groups"][0];
  EXPECT_EQ(floor["height"], 1);
  EXPECT_EQ(floor["places"], 113 * 257);
  EXPECT_EQ(floor["box"]["min"], nlohmann::json({16, 128, 1}));
  EXPECT_EQ(floor["box"]["max"], nlohmann::json({128, 384, 1}));
  EXPECT_EQ(floor["centre"], nlohmann::json({72, 256, 1}));
  EXPECT_EQ(floor["open_to_sky"], 113 * 257 - 15);
  EXPECT_EQ(floor["under_cover"], 15);
  // 15 of 29,056 is under 1%: the cube's top is the other group.
  const nlohmann::json& other = blue["groups"][1];
  EXPECT_EQ(other["height"], nullptr);
  EXPECT_EQ(other["places"], 15);
  EXPECT_EQ(other["centre"], nlohmann::json({42, 201, 33}));
  EXPECT_EQ(other["open_to_sky"], 15);

  const nlohmann::json& green = doc["start_areas"][1];
  EXPECT_EQ(green["name"], "green");
  // The bottomless column has no slab place; its block at z 5 has one, in the other group.
  EXPECT_EQ(green["places"], 112 * 257);
  ASSERT_EQ(green["groups"].size(), 2u);
  EXPECT_EQ(green["groups"][0]["places"], 112 * 257 - 1);
  EXPECT_EQ(green["groups"][1]["height"], nullptr);
  EXPECT_EQ(green["groups"][1]["centre"], nlohmann::json({450, 300, 5}));
}


// The program itself, where its standard output is a full disk or a pipe nobody reads:
// the report's loss is status 1 (over --strict's 3) and the JSON is still written; a
// reader that went away ends the program silently (SIGPIPE, status 141).
TEST_F(RunCheckTest, StandardOutputThatCannotBeWritten) {
  const std::string program = "'" GARAGEGEN_BINARY_DIR "/vxlcheck'";
  ProgramRun usage = run_program(dir_->path, program + " -h >/dev/full");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "vxlcheck: cannot write the usage: No space left on device\n");
  std::filesystem::remove(dir_->path + "/full.json");
  ProgramRun report = run_program(dir_->path, program + " floating.vxl --strict --json full.json >/dev/full");
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "vxlcheck: cannot write the report: No space left on device\n");
  EXPECT_TRUE(std::filesystem::exists(dir_->path + "/full.json"));
  // A reader that went away ends it silently, by the default SIGPIPE.
  EXPECT_EQ(run_into_closed_pipe(dir_->path, program + " clean.vxl 2>gone.err"), 141);
  EXPECT_TRUE(read_back(dir_->path + "/gone.err").empty());
}

// A file-size limit while the JSON is written: File too large, no stray file.
TEST_F(RunCheckTest, FileSizeLimitGivesAMessageAndNoStrayFile) {
  const std::string folder = dir_->path + "/limited";
  std::filesystem::create_directory(folder);
  ProgramRun run = run_program(folder, "ulimit -f 1; '" GARAGEGEN_BINARY_DIR "/vxlcheck' ../floating.vxl --json out.json >/dev/null");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vxlcheck: cannot write 'out.json': File too large\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace garagegen
