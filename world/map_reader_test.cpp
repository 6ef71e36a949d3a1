#include "world/map_reader.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/scoped_temp_dir.h"
#include "world/map_spans.h"
#include "world/map_test_support.h"
#include "world/map_writer.h"

namespace garagegen {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kBareColumn = {0x00, 0x40, 0x3F, 0x00};  // an empty column

// A map whose every column is empty except column (x, y), which holds column.
Bytes map_with_column(int x, int y, const Bytes& column) {
  Bytes map;
  map.reserve(4 * kColumnCount + column.size());
  for (int c = 0; c < kColumnCount; ++c) {
    const Bytes& bytes = c == y * kWorldX + x ? column : kBareColumn;
    map.insert(map.end(), bytes.begin(), bytes.end());
  }
  return map;
}

// The four bytes of colour c, least significant first.
Bytes colour_bytes(VoxelColor c) {
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
          static_cast<uint8_t>(c >> 24)};
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A fresh world for each test.
class MapReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_allocated(world_)); }
  VoxelWorld world_ = make_voxel_world();
};

TEST_F(MapReaderTest, DecodesSpansIntoDrawingOrder) {
  const VoxelColor c10 = 0x80010203, c14 = 0x80040506, c61 = 0x80070809;
  // Solid at file z 10..14 (11..13 hidden) and 61..63, at column (3, 2).
  Bytes column = join({{0x03, 0x0A, 0x0A, 0x00}, colour_bytes(c10), colour_bytes(c14), {0x00, 0x3D, 0x3D, 0x0F},
                       colour_bytes(c61)});
  std::string reason;
  ASSERT_TRUE(read_map(map_with_column(3, 2, column), world_, &reason)) << reason;
  for (int file_z = 0; file_z < 64; ++file_z) {
    bool solid = (file_z >= 10 && file_z <= 14) || file_z >= 61;
    EXPECT_EQ(is_solid(world_, 3, 2, 63 - file_z), solid) << file_z;
    VoxelColor colour = file_z == 10 ? c10 : file_z == 14 ? c14 : file_z == 61 ? c61 : 0;
    EXPECT_EQ(voxel_color(world_, 3, 2, 63 - file_z), colour) << file_z;
  }
  EXPECT_EQ(is_solid(world_, 2, 3, 0), 0);  // x and y not exchanged
}

// Without colours the same solid flags come out, and colours drawn before stay as they were.
TEST_F(MapReaderTest, ReadsOnlyTheSolidFlagsWhenNoColoursAreWanted) {
  Bytes column = join({{0x03, 0x0A, 0x0A, 0x00}, colour_bytes(0x80010203), colour_bytes(0x80040506),
                       {0x00, 0x3D, 0x3D, 0x0F}, colour_bytes(0x80070809)});
  const Bytes map = map_with_column(3, 2, column);
  std::string reason;
  ASSERT_TRUE(read_map(map, world_, &reason)) << reason;
  VoxelWorld solid_only = make_voxel_world();
  ASSERT_TRUE(world_allocated(solid_only));
  fill_column(solid_only, 3, 2, 60, 63, 0x80FFFFFF);  // drawn before: its colours stay
  ASSERT_TRUE(read_map(map, solid_only, &reason, false)) << reason;
  EXPECT_TRUE(std::ranges::equal(solid_columns(solid_only), solid_columns(world_)));
  EXPECT_EQ(voxel_color(solid_only, 3, 2, 63 - 10), 0u);
  EXPECT_EQ(voxel_color(solid_only, 3, 2, 63), 0x80FFFFFFu);
  EXPECT_FALSE(is_solid(solid_only, 3, 2, 63));
}

TEST_F(MapReaderTest, AcceptsSpansWithEmptyRuns) {
  // A span with an empty top run that still moves down the column (A > S), a span whose
  // top run reaches the bottom, and a bare last span after a bottom run.
  Bytes column = join({{0x01, 0x0A, 0x09, 0x00},           // air 0..9, no colours, solid 10..11
                       {0x02, 0x14, 0x14, 0x0C}, colour_bytes(0x80000014),  // air 12..19, 20 shown
                       {0x00, 0x40, 0x3F, 0x15}});        // air 21..63
  std::string reason;
  ASSERT_TRUE(read_map(map_with_column(0, 0, column), world_, &reason)) << reason;
  for (int file_z = 0; file_z < 64; ++file_z) {
    bool solid = file_z == 10 || file_z == 11 || file_z == 20;
    EXPECT_EQ(is_solid(world_, 0, 0, 63 - file_z), solid ? 1 : 0) << file_z;
  }
}

// One malformed map per rule, with the broken column at (x, y); each reason names the
// column, the span and the rule.
struct MalformedMap {
  const char* rule;
  Bytes map;
  std::string reason;
};
std::vector<MalformedMap> malformed_maps(int x, int y) {
  const Bytes c = colour_bytes(0x80112233);
  Bytes bare = map_with_column(0, 0, kBareColumn);
  const size_t at = 4 * (static_cast<size_t>(y) * kWorldX + x);  // byte offset of column (x, y) in a bare map
  auto truncated = [&](const Bytes& column, size_t keep) {
    Bytes map = map_with_column(x, y, column);
    map.resize(at + keep);
    return map;
  };
  const std::string place = "column (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {
      {"the first span has A = 0", map_with_column(x, y, {0x00, 0x40, 0x3F, 0x05}),
       place + ", span 0: the first span has A = 5, not 0"},
      {"S <= 64", map_with_column(x, y, {0x00, 0x41, 0x3F, 0x00}), place + ", span 0: S = 65 is more than 64"},
      {"E <= 63 (E = 255 too)", map_with_column(x, y, {0x00, 0x0A, 0xFF, 0x00}),
       place + ", span 0: E = 255 is more than 63"},
      {"E >= S - 1", map_with_column(x, y, {0x00, 0x0A, 0x05, 0x00}),
       place + ", span 0: E = 5 is less than S - 1 = 9"},
      {"S >= A", map_with_column(x, y, join({{0x02, 0x0A, 0x0A, 0x00}, c, {0x00, 0x0C, 0x0B, 0x0D}})),
       place + ", span 1: S = 12 is less than A = 13"},
      {"S = 64 only with N = 0", map_with_column(x, y, join({{0x01, 0x40, 0x3F, 0x00}, kBareColumn})),
       place + ", span 0: S = 64 needs E = 63 and N = 0, not E = 63 and N = 1"},
      {"N - 1 >= E - S + 1", map_with_column(x, y, join({{0x02, 0x0A, 0x0B, 0x00}, c, c, kBareColumn})),
       place + ", span 0: N = 2 is too small for 2 top colours"},
      {"N - 1 >= E - S + 1, one colour", map_with_column(x, y, join({{0x01, 0x0A, 0x0A, 0x00}, c, kBareColumn})),
       place + ", span 0: N = 1 is too small for 1 top colour"},
      {"next A - k >= E + 1",
       map_with_column(x, y, join({{0x04, 0x0A, 0x0B, 0x00}, c, c, c, {0x00, 0x40, 0x3F, 0x0C}})),
       place + ", span 1: A = 12 with 1 bottom colour overlaps the previous top run (A - 1 must be at least "
       "E + 1 = 12)"},
      {"next A - k >= E + 1, two colours",
       map_with_column(x, y, join({{0x05, 0x0A, 0x0B, 0x00}, c, c, c, c, {0x00, 0x40, 0x3F, 0x0D}})),
       place + ", span 1: A = 13 with 2 bottom colours overlaps the previous top run (A - 2 must be at least "
       "E + 1 = 12)"},
      {"next A > S", map_with_column(x, y, join({{0x01, 0x0A, 0x09, 0x00}, {0x00, 0x40, 0x3F, 0x0A}})),
       place + ", span 1: A = 10 is not more than the previous S = 10"},
      {"the file ends inside a header", truncated(kBareColumn, 2),
       place + ", span 0: the file ends inside the span header"},
      {"the file ends inside the colours", truncated(join({{0x00, 0x0A, 0x0B, 0x00}, c, c}), 10),
       place + ", span 0: the file ends inside the span's colours"},
      {"the file ends before a non-last span's successor", truncated(join({{0x02, 0x0A, 0x0A, 0x00}, c}), 8),
       place + ", span 1: the file ends inside the span header"},
      {"an empty file", {}, "column (0, 0), span 0: the file ends inside the span header"},
      {"bytes after the last column", join({bare, {1, 2, 3}}), "3 bytes after the last column"},
      {"one byte after the last column", join({bare, {1}}), "1 byte after the last column"},
  };
}

TEST_F(MapReaderTest, RefusesMalformedMaps) {
  for (const MalformedMap& t : malformed_maps(3, 2)) {
    std::string reason;
    EXPECT_FALSE(read_map(t.map, world_, &reason)) << t.rule;
    EXPECT_EQ(reason, t.reason) << t.rule;
  }
}

// A column of 65 spans, each one voxel further down, is the longest a column can be.
TEST_F(MapReaderTest, AcceptsTheLongestColumn) {
  Bytes column;
  for (int z = 0; z < 64; ++z) {
    uint8_t b = static_cast<uint8_t>(z);
    column.insert(column.end(), {0x02, b, b, b, 0x00, 0x00, 0x00, 0x80});  // voxel z alone, shown
  }
  column.insert(column.end(), {0x00, 0x40, 0x3F, 0x40});
  std::string reason;
  EXPECT_TRUE(read_map(map_with_column(5, 5, column), world_, &reason)) << reason;
}

TEST_F(MapReaderTest, ReadsAFileThatWriteMapWrote) {
  ScopedTempDir scoped;
  ASSERT_FALSE(scoped.path.empty());
  const std::string& dir = scoped.path;
  std::string path = dir + "/map.vxl";
  fill_box(world_, 0, 511, 0, 511, 0, 63, 0);
  fill_box(world_, 10, 20, 30, 40, 0, 5, 0x80ABCDEF);
  std::string reason;
  int64_t written = -1;
  ASSERT_TRUE(write_map(world_, path, &reason, &written)) << reason;
  EXPECT_EQ(written, static_cast<int64_t>(std::filesystem::file_size(path)));
  ReadProblem problem;
  ASSERT_TRUE(read_map_file(path, world_, &problem)) << problem.reason;
  EXPECT_EQ(is_solid(world_, 15, 35, 3), 1);  // hidden inside the box
  EXPECT_EQ(voxel_color(world_, 15, 35, 3), 0u);
  EXPECT_EQ(voxel_color(world_, 15, 35, 5), 0x80ABCDEFu);  // its top
  EXPECT_EQ(is_solid(world_, 15, 35, 6), 0);
  EXPECT_FALSE(read_map_file(dir + "/missing.vxl", world_, &problem));
  EXPECT_EQ(problem.reason, "No such file or directory");
}

// Inputs that no map can be, each refused with the reason the tools print.
TEST_F(MapReaderTest, RefusesInputsThatCannotBeMaps) {
  ScopedTempDir scoped;
  const std::string sparse = scoped.path + "/sparse.vxl";
  const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kMaxMapFileBytes + 1), 0);
  close(fd);
  const std::string cut = scoped.path + "/cut.vxl";
  std::filesystem::copy_file(sparse, cut);
  std::filesystem::resize_file(cut, 1000);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {sparse, "larger than any map can be: more than 135,266,304 bytes"},  // refused before reading
      {"/dev/zero", "larger than any map can be: more than 135,266,304 bytes"},  // refused at the bound
      {scoped.path, "Is a directory"},
      // 1000 zero bytes: 125 columns of one voxel (a header and a colour), then the end.
      {cut, "column (125, 0), span 0: the file ends inside the span header"},
  };
  for (const Case& c : cases) {
    ReadProblem problem;
    EXPECT_FALSE(read_map_file(c.path, world_, &problem)) << c.path;
    EXPECT_EQ(problem.failure, ReadFailure::kCannotRead) << c.path;
    EXPECT_EQ(problem.reason, c.reason) << c.path;
  }
}

// The map that a child process writes into a pipe, bytes and then zeros zero bytes, in
// writes of block bytes, read in pieces: a pipe's reads end wherever its writes did.
MapReading read_through_pipe(const Bytes& bytes, size_t zeros, size_t block, VoxelWorld& world) {
  const Bytes zero_block(block, 0);
  int ends[2];
  if (pipe(ends) != 0) return MapReading{};
  const pid_t writer = fork();
  if (writer == 0) {
    close(ends[0]);
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = write(ends[1], bytes.data() + sent, std::min(block, bytes.size() - sent));
      if (n <= 0) _exit(0);  // the reader stopped
      sent += static_cast<size_t>(n);
    }
    for (size_t sent = 0; sent < zeros;) {
      const ssize_t n = write(ends[1], zero_block.data(), std::min(block, zeros - sent));
      if (n <= 0) _exit(0);
      sent += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  MapReading reading = read_map_in_pieces("/proc/self/fd/" + std::to_string(ends[0]), world);
  close(ends[0]);  // a writer with bytes left then stops (broken pipe)
  int status = 0;
  waitpid(writer, &status, 0);
  return reading;
}

// Columns of many lengths, so that the pieces end at every kind of place in them: boxes of
// some 500 colours (more than a byte numbers) at heights that leave up to a dozen spans.
void draw_varied_columns(VoxelWorld& world) {
  uint32_t state = 12345;
  auto next = [&state](int below) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(below));
  };
  for (int box = 0; box < 700; ++box) {
    const int x = next(512), y = next(512), z = next(60);
    fill_box(world, x, std::min(511, x + next(90)), y, std::min(511, y + next(90)), z, z + next(4),
             0x80000000u | static_cast<VoxelColor>(next(1000) * 0x010203));
  }
}

void expect_same_worlds(const VoxelWorld& expected, const VoxelWorld& got) {
  int differing = 0;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      const uint64_t solid = solid_column(expected, x, y);
      VoxelColor want[kWorldZ] = {}, have[kWorldZ] = {};
      column_colors(expected, x, y, ~uint64_t{0}, want);
      column_colors(got, x, y, ~uint64_t{0}, have);
      if (solid != solid_column(got, x, y) || !std::equal(want, want + kWorldZ, have)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(MapReaderTest, ReadingInPiecesGivesWhatReadMapGives) {
  VoxelWorld drawn = make_voxel_world();
  ASSERT_TRUE(world_allocated(drawn));
  draw_varied_columns(drawn);
  const Bytes map = encode_map(drawn);
  ASSERT_GT(map.size(), 3 * kMapPieceBytes);
  VoxelWorld whole = make_voxel_world();
  std::string reason;
  ASSERT_TRUE(read_map(map, whole, &reason)) << reason;
  // Against the world drawn: the same solid voxels, every colour read the one drawn, and
  // every surface voxel with its colour (more than a byte's worth of colours: wide cells).
  int wrong = 0;
  std::set<VoxelColor> colours;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      if (solid_column(drawn, x, y) != solid_column(whole, x, y)) ++wrong;
      for (int z = 0; z < kWorldZ; ++z) {
        const VoxelColor got = voxel_color(whole, x, y, z), want = voxel_color(drawn, x, y, z);
        if ((got != 0 || is_surface_voxel(drawn, x, y, z)) && got != want) ++wrong;
        if (got != 0) colours.insert(got);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(colours.size(), 255u);
  // The spans of each column counted plainly, the first of the longest kept.
  int most = 0, most_at = 0;
  size_t pos = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    const int spans = skip_column(map, &pos);
    if (spans > most) {
      most = spans;
      most_at = c;
    }
  }
  ASSERT_GE(most, 5);

  ScopedTempDir dir;
  const std::string path = dir.path + "/map.vxl";
  ASSERT_TRUE(write_test_file(path, map));
  for (const size_t block : {size_t{0}, size_t{1000}, size_t{65536 + 4}}) {
    SCOPED_TRACE(block == 0 ? std::string("a file") : "a pipe written " + std::to_string(block) + " bytes at a time");
    VoxelWorld world = make_voxel_world();
    const MapReading reading = block == 0 ? read_map_in_pieces(path, world) : read_through_pipe(map, 0, block, world);
    ASSERT_TRUE(reading.decoded) << reading.problem.reason << reading.reason;
    EXPECT_EQ(reading.facts.file_bytes, static_cast<int64_t>(map.size()));
    EXPECT_EQ(reading.facts.max_spans, most);
    EXPECT_EQ(reading.facts.max_spans_x, most_at % kWorldX);
    EXPECT_EQ(reading.facts.max_spans_y, most_at / kWorldX);
    expect_same_worlds(whole, world);
  }
}

// Every malformed map refused with read_map's reason when read in pieces: the broken
// column early, across the end of the first piece (its header in one piece, its colours in
// the next) and at the start of the second.
TEST_F(MapReaderTest, ReadingInPiecesRefusesAsReadMapDoes) {
  static_assert(kMapPieceBytes % 4 == 0 && kMapPieceBytes / 4 % kWorldX == 0);
  const int piece_row = static_cast<int>(kMapPieceBytes / 4 / kWorldX);  // a bare map's row at the piece's end
  ScopedTempDir dir;
  const std::string path = dir.path + "/map.vxl";
  for (const auto& [x, y] : {std::pair{3, 2}, std::pair{511, piece_row - 1}, std::pair{0, piece_row}}) {
    for (const MalformedMap& t : malformed_maps(x, y)) {
      if (t.map.empty()) continue;  // an empty input is no map at all ("the file is empty")
      ASSERT_TRUE(write_test_file(path, t.map));
      ReadProblem problem;
      EXPECT_FALSE(read_map_file(path, world_, &problem)) << t.rule;
      EXPECT_EQ(problem.failure, ReadFailure::kCannotRead) << t.rule;
      EXPECT_EQ(problem.reason, t.reason) << t.rule << " at (" << x << ", " << y << ")";
    }
  }
  // Bytes after the last column that fill pieces of their own are all counted.
  Bytes long_tail = map_with_column(0, 0, kBareColumn);
  long_tail.resize(long_tail.size() + 3 * kMapPieceBytes + 5, 7);
  ASSERT_TRUE(write_test_file(path, long_tail));
  ReadProblem problem;
  EXPECT_FALSE(read_map_file(path, world_, &problem));
  EXPECT_EQ(problem.reason, std::to_string(3 * kMapPieceBytes + 5) + " bytes after the last column");
  // The file was read, though it is no map: its identity is given, for a caller that names it.
  FileIdentity identity;
  EXPECT_FALSE(read_map_file(path, world_, &problem, &identity));
  EXPECT_EQ(file_identity(path), identity);
}

// The whole input is read before the map's own faults count: a pipe whose first column is
// malformed and which goes on past the longest map is refused for its length, as when it is
// read whole first; its length, not a column, is what is wrong with it.
TEST_F(MapReaderTest, ReadingInPiecesPutsTheInputsProblemsFirst) {
  const Bytes bad_start = {0x00, 0x41, 0x3F, 0x00};  // S = 65
  const MapReading too_long = read_through_pipe(bad_start, static_cast<size_t>(kMaxMapFileBytes), 65536, world_);
  EXPECT_EQ(too_long.problem.failure, ReadFailure::kCannotRead);
  EXPECT_EQ(too_long.problem.reason, kMapTooLarge);
  EXPECT_FALSE(too_long.decoded);
  EXPECT_EQ(too_long.reason, "");
  // The same start in a short input: then the column is what is refused.
  const MapReading short_one = read_through_pipe(bad_start, 100, 65536, world_);
  EXPECT_EQ(short_one.problem.failure, ReadFailure::kNone);
  EXPECT_EQ(short_one.reason, "column (0, 0), span 0: S = 65 is more than 64");
  EXPECT_FALSE(short_one.decoded);
}

// Without an allocated world the input is read and checked, nothing decoded, so that a
// caller short of memory still reports what is wrong with the input first.
TEST_F(MapReaderTest, ReadingInPiecesWithoutAWorldOnlyReads) {
  ScopedTempDir dir;
  const std::string path = dir.path + "/map.vxl";
  const Bytes bare = map_with_column(0, 0, kBareColumn);
  ASSERT_TRUE(write_test_file(path, bare));
  VoxelWorld none;
  const MapReading reading = read_map_in_pieces(path, none);
  EXPECT_EQ(reading.problem.failure, ReadFailure::kNone);
  EXPECT_FALSE(reading.decoded);
  EXPECT_EQ(reading.reason, "");
  EXPECT_EQ(reading.facts.file_bytes, static_cast<int64_t>(bare.size()));
  EXPECT_EQ(read_map_in_pieces(dir.path + "/missing.vxl", none).problem.reason, "No such file or directory");
  EXPECT_EQ(read_map_in_pieces(dir.path, none).problem.reason, "Is a directory");
}

}  // namespace
}  // namespace garagegen
