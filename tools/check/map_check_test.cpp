#include "tools/check/map_check.h"

#include <gtest/gtest.h>

#include "support/output_capture_test_support.h"
#include "tools/check/check_main.h"
#include "tools/check/check_text.h"
#include "world/map_test_support.h"

namespace garagegen {
namespace {

constexpr VoxelColor kGrey = 0x80808080;

TEST(CountColumnSpans, FindsTheColumnWithTheMostSpans) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  // Three separate runs in (7, 3) and two in (2, 9): three spans and two (the last one empty).
  fill_column(world, 7, 3, 0, 1, kGrey);
  fill_column(world, 7, 3, 10, 11, kGrey);
  fill_column(world, 7, 3, 20, 21, kGrey);
  fill_column(world, 2, 9, 10, 11, kGrey);
  fill_column(world, 2, 9, 20, 21, kGrey);
  std::vector<uint8_t> bytes = encode_map(world);
  int spans = 0;
  ColumnPlace at{-1, -1};
  ASSERT_TRUE(count_column_spans(bytes, &spans, &at));
  EXPECT_EQ(spans, 3);
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 3);

  // A file cut short inside a column, and one with a byte too many.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2);
  EXPECT_FALSE(count_column_spans(cut, &spans, &at));
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(count_column_spans(longer, &spans, &at));
  EXPECT_FALSE(count_column_spans({}, &spans, &at));
}

TEST(JudgeCheckReport, FileSizeLimitIsTenMebibytes) {
  struct Case {
    int64_t size;
    bool problem;
  };
  const Case cases[] = {
      {4 * 262144, false},         // the smallest map: every column one empty span
      {10 * 1024 * 1024, false},   // exactly 10 MiB still fits
      {10 * 1024 * 1024 + 1, true},  // one byte over
  };
  for (const Case& c : cases) {
    CheckReport report;
    report.file_size = c.size;
    judge_check_report(report);
    EXPECT_EQ(report.problems.size(), c.problem ? 1u : 0u) << c.size;
    EXPECT_TRUE(report.notes.empty());
  }
  CheckReport report;
  report.file_size = 12345678;
  judge_check_report(report);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].kind, "file_too_large");
  EXPECT_EQ(report.problems[0].message,
            "the file is 12,345,678 bytes, over 10 MiB (10,485,760 bytes): one widely used server's re-save "
            "buffer cannot hold it");
}

TEST(JudgeCheckReport, NotesEmptyAndBottomlessColumns) {
  CheckReport report;
  report.empty_columns.count = 7;
  report.empty_columns.first = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  report.bottomless_columns.count = 2;
  report.bottomless_columns.first = {{5, 1}, {6, 1}};
  judge_check_report(report);
  EXPECT_TRUE(report.problems.empty());
  ASSERT_EQ(report.notes.size(), 2u);
  EXPECT_EQ(report.notes[0].kind, "empty_columns");
  EXPECT_EQ(report.notes[0].message, "7 empty columns (nothing solid): (0, 0) (1, 0) (2, 0) (3, 0) (4, 0) ...");
  EXPECT_EQ(report.notes[1].kind, "columns_without_bottom_voxel");
  EXPECT_EQ(report.notes[1].message, "2 columns with air at the bottom (z = 0): (5, 1) (6, 1)");
}

TEST(MakeCheckReport, CountsVoxelsAndNotesColumnsWithoutABottomVoxel) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  // The whole ground solid except a hole at (3, 5) and a rail over it, and a 2 x 2 post.
  fill_box(world, 0, 511, 0, 511, 0, 0, kGrey);
  fill_column(world, 3, 5, 0, 0, 0);
  fill_column(world, 3, 5, 4, 6, kGrey);
  fill_column(world, 9, 2, 0, 0, 0);
  fill_box(world, 20, 21, 20, 21, 1, 10, kGrey);
  std::vector<uint8_t> bytes = encode_and_reload(world);
  std::string reason;
  std::optional<CheckReport> report = make_check_report(world, bytes, default_start_areas(), &reason);
  ASSERT_TRUE(report.has_value()) << reason;
  EXPECT_EQ(report->file_size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(report->solid_voxels, 262144 - 2 + 3 + 40);
  // Every ground voxel is surface (air above or a world edge never counts), save the four
  // under the post, which have air nowhere; the rail's 3 and the post's 40 are all surface.
  EXPECT_EQ(report->surface_voxels, 262144 - 2 - 4 + 3 + 40);
  EXPECT_EQ(report->empty_columns.count, 1);
  ASSERT_EQ(report->empty_columns.first.size(), 1u);
  EXPECT_EQ(report->empty_columns.first[0].x, 9);
  EXPECT_EQ(report->empty_columns.first[0].y, 2);
  EXPECT_EQ(report->bottomless_columns.count, 1);
  ASSERT_EQ(report->bottomless_columns.first.size(), 1u);
  EXPECT_EQ(report->bottomless_columns.first[0].x, 3);
  EXPECT_EQ(report->bottomless_columns.first[0].y, 5);
  EXPECT_TRUE(report->problems.empty());
  ASSERT_EQ(report->notes.size(), 2u);
  EXPECT_EQ(report->notes[1].message, "1 column with air at the bottom (z = 0): (3, 5)");
  // The rail floats: it stands clear of the ground around it.
  EXPECT_EQ(report->parts.part_count, 2);
  EXPECT_EQ(report->parts.floating_count, 1);
  ASSERT_EQ(report->start_areas.size(), 2u);
}

TEST(MakeCheckReport, ListsTheFirstColumnsOfEachKindInFileOrder) {
  // Holes and rails strewn so that the words' own order (x outer) would list others first:
  // the lists are the first five of each kind by y, then x, as a plain walk in file order
  // finds them, and the counts are all of them.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  fill_box(world, 0, 511, 0, 511, 0, 0, kGrey);
  std::vector<ColumnPlace> holes, rails;
  for (int i = 0; i < 40; ++i) {
    const int x = (i * 97 + 13) % kWorldX, y = (i * 31 + 7) % 300;
    fill_column(world, x, y, 0, 0, 0);
    if (i % 3 == 0) fill_column(world, x, y, 5, 6, kGrey);
  }
  for (int y = 0; y < kWorldY; ++y)
    for (int x = 0; x < kWorldX; ++x) {
      if (!is_solid(world, x, y, 0)) (is_solid(world, x, y, 5) ? rails : holes).push_back(ColumnPlace{x, y});
    }
  ASSERT_GT(rails.size(), 5u);
  std::vector<uint8_t> bytes = encode_and_reload(world);
  std::string reason;
  std::optional<CheckReport> report = make_check_report(world, bytes, default_start_areas(), &reason);
  ASSERT_TRUE(report.has_value()) << reason;
  const struct {
    const ColumnSet& found;
    const std::vector<ColumnPlace>& plain;
  } kinds[] = {{report->empty_columns, holes}, {report->bottomless_columns, rails}};
  for (const auto& kind : kinds) {
    EXPECT_EQ(kind.found.count, static_cast<int64_t>(kind.plain.size()));
    ASSERT_EQ(kind.found.first.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(kind.found.first[i].x, kind.plain[i].x) << i;
      EXPECT_EQ(kind.found.first[i].y, kind.plain[i].y) << i;
    }
  }
}

TEST(FormatCheckReport, CountsOfOneTakeTheSingular) {
  // Each count of the report at 1 and at 2, in the line that shows it.
  struct Case {
    int64_t count;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1,
       {"Columns   at most 1 span in one, first at (0, 0); 1 empty; 1 with air at the bottom\n",
        "Parts     1 part; the largest 1 voxel, x 0 y 0 z 0, on the ground\n",
        "Floating  1 part, 1 voxel in all, largest first:\n", "          1 voxel, x 0 y 0 z 0\n",
        "Start area blue, x 16-128 y 128-384: 1 standing place\n",
        "Walk      1 place (a solid voxel with 3 air cells above); storeys none\n",
        "Unreached 1 place walking, 1 jumping, in 1 island:\n", "          1 place, x 0 y 0 z 0\n"}},
      {2,
       {"Columns   at most 2 spans in one, first at (0, 0); 2 empty; 2 with air at the bottom\n",
        "Parts     2 parts; the largest 2 voxels, x 0 y 0 z 0, on the ground\n",
        "Floating  2 parts, 2 voxels in all, largest first:\n", "          2 voxels, x 0 y 0 z 0\n",
        "Start area blue, x 16-128 y 128-384: 2 standing places\n",
        "Walk      2 places (a solid voxel with 3 air cells above); storeys none\n",
        "Unreached 2 places walking, 2 jumping, in 2 islands:\n", "          2 places, x 0 y 0 z 0\n"}},
  };
  for (const Case& c : cases) {
    CheckReport report;
    report.file_size = 2'097'448;
    report.max_spans = static_cast<int>(c.count);
    report.empty_columns.count = c.count;
    report.bottomless_columns.count = c.count;
    report.parts.part_count = c.count;
    report.parts.largest = SolidPart{c.count, VoxelBox{0, 0, 0, 0, 0, 0}, true};
    report.parts.floating_count = c.count;
    report.parts.floating_voxels = c.count;
    report.parts.floating = {SolidPart{c.count, VoxelBox{0, 0, 0, 0, 0, 0}, false}};
    AreaPlaces area;
    area.area = default_start_areas()[0];
    area.places = c.count;
    report.start_areas = {area};
    report.walk.places = c.count;
    report.walk.unreached_walking = c.count;
    report.walk.unreached_jumping = c.count;
    report.walk.islands.count = c.count;
    report.walk.islands.largest = {PlaceIsland{c.count, VoxelBox{0, 0, 0, 0, 0, 0}}};
    const std::string text = format_check_report(report, "m");
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

TEST(MakeCheckReport, ReportsAFileOverTenMebibytes) {
  // Every other voxel solid in 81 rows of columns: 32 spans of 8 bytes each, 256 bytes a
  // column, so the file passes 10 MiB. One full column at (81, 0) joins the layers into a
  // single part on the ground, so the size is the only thing wrong.
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  for (int z = 0; z < 64; z += 2) fill_box(world, 0, 80, 0, 511, z, z, kGrey);
  fill_column(world, 81, 0, 0, 63, kGrey);
  std::vector<uint8_t> bytes = encode_and_reload(world);
  // The full column is all surface (air at x 82): one span of 64 colours.
  EXPECT_EQ(bytes.size(), 81u * 512 * 256 + 4 + 64 * 4 + ((512u - 81) * 512 - 1) * 4);
  std::string reason;
  std::optional<CheckReport> report = make_check_report(world, bytes, {}, &reason);
  ASSERT_TRUE(report.has_value()) << reason;
  EXPECT_EQ(report->max_spans, 32);
  EXPECT_EQ(report->max_spans_at.x, 0);
  EXPECT_EQ(report->max_spans_at.y, 0);
  ASSERT_EQ(report->problems.size(), 1u);
  EXPECT_EQ(report->problems[0].kind, "file_too_large");
  EXPECT_EQ(report->parts.part_count, 1);
  EXPECT_EQ(report->parts.floating_count, 0);
  EXPECT_EQ(report->empty_columns.count, (512 - 81) * 512 - 1);

  // The report's first line gives the share of the limit, and past it by how much: a
  // share rounded down would read 100% for a map over the limit.
  struct SizeCase {
    int64_t file_size;
    std::string line;
  };
  const SizeCase sizes[] = {
      {2'097'448, "Map       m: 2,097,448 bytes, 20% of the 10 MiB limit\n"},
      {10'485'760, "Map       m: 10,485,760 bytes, 100% of the 10 MiB limit\n"},
      {10'485'761, "Map       m: 10,485,761 bytes, over the 10 MiB limit by 1 byte\n"},
      {10'533'872, "Map       m: 10,533,872 bytes, over the 10 MiB limit by 48,112 bytes\n"},
  };
  for (const SizeCase& c : sizes) {
    CheckReport sized = *report;
    sized.file_size = c.file_size;
    const std::string text = format_check_report(sized, "m");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.line);
  }

  // --strict refuses the map for its size alone.
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.path + "/large.vxl";
  ASSERT_TRUE(write_test_file(path, bytes));
  const CapturedRun run = run_captured(run_check, "vxlcheck", {path, "--strict"});
  const std::string& out = run.out;
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(out.find("Problems  the file is 11,499,776 bytes, over 10 MiB"), std::string::npos) << out;
}

}  // namespace
}  // namespace garagegen
