// vxlcheck --meta: the command line, the file it writes and what the file answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/check/check_run_test_support.h"
#include "tools/check/metadata_test_support.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

// Reads in binary so that the tests compare the exact bytes. A path that cannot be opened gives an
// empty string, not an error, so a missing file shows up in the checks on the text.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two maps, written once for all the tests here: a ground slab two voxels thick with a
// pillar in the blue area, and the same slab cut in two by a wall that no team can pass.
struct MetaMaps {
  // dir must stay the first member: members are initialised in the order they are declared, and
  // both paths below are built from dir.path.
  ScopedTempDir dir;
  std::string slab = dir.path + "/slab.vxl";
  std::string walled = dir.path + "/walled.vxl";
  bool written = false;
};

// The maps are made on the first call and kept until the program ends. An early return leaves
// written false, so SetUp fails the test and the next call starts again, unless there is no
// directory to write into.
const MetaMaps& meta_maps() {
  static MetaMaps maps;
  if (maps.written || maps.dir.path.empty()) return maps;
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) return maps;
  fill_box(world, 0, 511, 0, 511, 0, 1, kGrey);
  fill_box(world, 60, 61, 200, 201, 2, 10, kGrey);  // a pillar: its top is no candidate
  if (!write_test_file(maps.slab, encode_map(world))) return maps;
  ReadProblem problem;
  // The wall goes onto the slab as read back from its file, so a slab that was written but cannot
  // be read also leaves written false.
  if (!read_map_file(maps.slab, world, &problem)) return maps;
  // The wall fills x 256 for every y from 0 to 511, so there is no way round it, and it rises 19
  // voxels, z 2 to 20, above the slab's top at z 1.
  fill_box(world, 256, 256, 0, 511, 2, 20, kGrey);
  maps.written = write_test_file(maps.walled, encode_map(world));
  return maps;
}

class MetaTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on maps that
  // were only partly written.
  void SetUp() override { ASSERT_TRUE(meta_maps().written); }
  static std::string slab_path() { return meta_maps().slab; }
  static std::string walled_path() { return meta_maps().walled; }
  static std::string folder() { return meta_maps().dir.path; }
};

TEST_F(MetaTest, TextOptionsNeedMetaAndPathsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  // The last two cases differ only in spelling: ./a.txt must be recognised as a.txt, so comparing
  // the two options as plain strings would not be enough.
  const Case cases[] = {
      {{"a.vxl", "--name", "x"}, "vxlcheck: option '--name' needs --meta\n"},
      {{"a.vxl", "--author=me", "--name", "x"}, "vxlcheck: option '--author' needs --meta\n"},  // the first given
      {{"a.vxl", "--desc", ""}, "vxlcheck: option '--description' needs --meta\n"},  // named in full
      {{"a.vxl", "--meta"}, "vxlcheck: option '--meta' needs a value\n"},
      {{"a.vxl", "--meta="}, "vxlcheck: option '--meta' needs a value\n"},
      {{"a.vxl", "--meta", "a.txt", "--meta", "b.txt"}, "vxlcheck: --meta given twice\n"},
      {{"a.vxl", "--meta", "a.txt", "--name", "x", "--name", "y"}, "vxlcheck: --name given twice\n"},
      {{"a.vxl", "--meta", "a.txt", "--json", "a.txt"}, "vxlcheck: --json and --meta name the same file\n"},
      {{"a.vxl", "--meta", "a.txt", "--json", "./a.txt"}, "vxlcheck: --json and --meta name the same file\n"},
  };
  for (const Case& c : cases) {
    CheckRun result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_EQ(result.out, "");
    // Only the start of the error text is compared, since the usage follows the message.
    EXPECT_EQ(result.err.substr(0, c.first_line.size()), c.first_line);
    EXPECT_NE(result.err.find("usage: vxlcheck MAP.vxl"), std::string::npos);
  }
}

TEST_F(MetaTest, WritesAFileThatAnswersFromTheMap) {
  const std::string meta = folder() + "/slab.txt";
  CheckRun result = run({slab_path(), "--meta", meta});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // slab.txt pairs with slab.vxl
  EXPECT_EQ(result.out.rfind("Map       " + slab_path(), 0), 0u);  // the report as usual
  const std::string text = read_text(meta);
  EXPECT_LT(text.size(), 100000u);
  const HarnessResult answers = run_metadata_harness(meta, 4000);
  expect_metadata_answers_from_the_map(slab_path(), answers, 4000);
  // The harness gives texts as Python literals, so the quotes are part of the expected value.
  // Without --name, the name is the map's file name less its .vxl.
  EXPECT_EQ(answers.strings.at("name"), "'slab'");
  EXPECT_EQ(answers.strings.at("version"), "'1.0'");
  EXPECT_EQ(answers.strings.at("author"), "MISSING");
  EXPECT_EQ(answers.strings.at("description"), "MISSING");
  // The slab's places stand on its voxel 1: z = 62 in the file. The pillar's top is left out.
  for (const HarnessCall& call : answers.spawns) {
    // An answer without a place is passed over. Heights in the file count down from the top, 63 -
    // 1 = 62 for the slab, so the pillar's top at voxel 10 would give 53 and fail.
    if (call.place) {
      EXPECT_EQ(call.place->z, 62);
    }
  }
  // The tests share one folder and reuse this name, so the file must go before the next test.
  EXPECT_EQ(std::filesystem::remove(meta), true);
}

TEST_F(MetaTest, TextsGoIntoTheFileAsGiven) {
  const std::string meta = folder() + "/slab.txt";
  // The bytes c3 a9 are UTF-8 for U+00E9, while ff never occurs in UTF-8, so the first two must
  // come back as one character and the last as the replacement character U+FFFD.
  CheckRun result = run({slab_path(), "--meta", meta, "--name", "Slab \xc3\xa9\xff", "--author", "A 'quoted' one",
                         "--description", "two\nlines"});
  ASSERT_EQ(result.status, 0) << result.err;
  const HarnessResult answers = run_metadata_harness(meta, 10);
  ASSERT_EQ(answers.run.status, 0) << answers.run.err;
  EXPECT_TRUE(answers.ascii);
  EXPECT_EQ(answers.strings.at("name"), "'Slab \\xe9\\ufffd'");
  // Python switches to double quotes for a text that holds single ones, so this is the author's
  // text unchanged.
  EXPECT_EQ(answers.strings.at("author"), "\"A 'quoted' one\"");
  EXPECT_EQ(answers.strings.at("description"), "'two\\nlines'");
  std::filesystem::remove(meta);
}

TEST_F(MetaTest, TeamsThatCannotMeetGetNoneAndStrictFails) {
  const std::string meta = folder() + "/walled.txt";
  CheckRun result = run({walled_path(), "--meta", meta});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string text = read_text(meta);
  EXPECT_NE(text.find("# blue: no place of its start area is reached walking by green and leads walking into\n"
                      "# green's start area, so the server chooses where blue spawns.\n_BLUE_SPAWNS = None\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    None,  # 3: green base: green has no candidate place\n"), std::string::npos);
  const HarnessResult answers = run_metadata_harness(meta, 1000);
  expect_metadata_answers_from_the_map(walled_path(), answers, 1000);
  for (const HarnessCall& call : answers.spawns) EXPECT_FALSE(call.place);
  for (const HarnessCall& call : answers.entities) EXPECT_FALSE(call.place);

  // --strict fails for the teams as the walk analysis says, and the file is still written.
  std::filesystem::remove(meta);
  // The file of the first run is gone by now, so finding one afterwards proves that this run wrote
  // it despite its status.
  EXPECT_EQ(run({walled_path(), "--meta", meta, "--strict"}).status, 3);
  EXPECT_TRUE(std::filesystem::exists(meta));
  std::filesystem::remove(meta);
}

TEST_F(MetaTest, WarnsWhenTheFileDoesNotPairWithTheMap) {
  const std::string meta = folder() + "/other.txt";
  CheckRun result = run({slab_path(), "--meta", meta});
  EXPECT_EQ(result.status, 0);
  // The whole error text is compared, so the warning must be all that is written there.
  EXPECT_EQ(result.err, "vxlcheck: warning: a server pairs NAME.vxl with NAME.txt; '" + meta +
                            "' does not pair with '" + slab_path() + "'\n");
  EXPECT_TRUE(std::filesystem::exists(meta));
  std::filesystem::remove(meta);
}

TEST_F(MetaTest, AFailedWriteGivesStatusOneOverStrict) {
  // These directories do not exist, so opening the file fails with the system's text for ENOENT. A
  // tool that created missing directories would break this test.
  const std::string meta = folder() + "/no/such/dir/walled.txt";
  // The walled map fails --strict (status 3); the write failure wins.
  CheckRun result = run({walled_path(), "--meta", meta, "--strict"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "vxlcheck: cannot write '" + meta + "': No such file or directory\n");
  EXPECT_EQ(result.out.rfind("Map       " + walled_path(), 0), 0u);  // the report as usual
}

TEST_F(MetaTest, ReplacesAnOldFileWholeAndNeverTheMap) {
  const std::string meta = folder() + "/slab.txt";
  // The old file is longer than the new one, which stays under 100,000 bytes for this same map, so
  // writing over it without truncating would leave a tail of x behind.
  ASSERT_TRUE(write_test_file(meta, std::vector<uint8_t>(200000, 'x')));
  ASSERT_EQ(run({slab_path(), "--meta", meta}).status, 0);
  const std::string text = read_text(meta);
  EXPECT_EQ(text.rfind("# The metadata of a map", 0), 0u);
  // Looks for a run of 11, since a single x can well occur in ordinary text.
  EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
  std::filesystem::remove(meta);

  // The refusal is tried on a copy, so that a failure here cannot ruin the slab the other tests
  // read.
  const std::string copy = folder() + "/copy.vxl";
  std::filesystem::copy_file(slab_path(), copy);
  const std::string before = read_text(copy);
  CheckRun result = run({copy, "--meta", copy});
  EXPECT_EQ(result.status, 1);
  // Unlike a failed write, this refusal comes before the report, so standard output stays empty.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vxlcheck: cannot write '" + copy + "': it is the map being read\n");
  EXPECT_EQ(read_text(copy), before);
  std::filesystem::remove(copy);
}

}  // namespace
}  // namespace garagegen
