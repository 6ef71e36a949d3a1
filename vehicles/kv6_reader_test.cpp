#include "vehicles/kv6_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/byte_coding.h"
#include "support/file_access.h"
#include "support/scoped_temp_dir.h"
#include "vehicles/kv6_test_support.h"

namespace garagegen {
namespace {

void patch_u32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { encode_fixed32(bytes.data() + offset, value); }

// A record of colour 0x80000000 + tag (tag in blue), at file z.
Kv6Record voxel(uint8_t tag, uint8_t z, uint8_t z_high = 0) {
  Kv6Record r;
  r.blue = tag;
  r.z = z;
  r.z_high = z_high;
  return r;
}

// The column of a 1 x 1 x zsize model as text, model z = 0 first: '.' for an empty cell,
// else the letter 'A' - 1 + blue of its colour.
std::string column_text(const VehicleModel& model) {
  std::string text;
  for (int z = 0; z < model.zsize; ++z) {
    const VoxelColor c = model.voxels[model_cell_index(model, 0, 0, z)];
    text += c == 0 ? '.' : static_cast<char>('A' - 1 + (c & 0xff));
  }
  return text;
}

TEST(ParseKv6Model, FillsEachColumnFromItsRecords) {
  struct Case {
    int32_t zsize;
    std::vector<Kv6Record> records;
    const char* column;  // model z = 0 (bottom) first
  };
  const Case cases[] = {
      // A at file z 2 and B at 6: A fills model z 7 to 4, B only its own cell 3.
      {10, {voxel(1, 2), voxel(2, 6)}, "...BAAAA.."},
      // A single voxel at file z 0 fills only the top layer.
      {8, {voxel(1, 0)}, ".......A"},
      // A column with no records stays empty.
      {4, {}, "...."},
      // The same z twice: the first sets nothing, the second's colour stands.
      {5, {voxel(1, 1), voxel(2, 1)}, "...B."},
      // A record above a later one's top (bottom < top) sets nothing, not even its own cell.
      {10, {voxel(1, 5), voxel(2, 3)}, "......B..."},
      // The last voxel's high z byte adds that many cells below it.
      {10, {voxel(1, 2, 3)}, "....AAAA.."},
      // Down to the model's bottom cell exactly.
      {4, {voxel(1, 0, 3)}, "AAAA"},
      // Three voxels: each down to the cell above the next.
      {6, {voxel(1, 0), voxel(2, 2), voxel(3, 5)}, "CBBBAA"},
      // A high byte on a voxel that is not the column's last is not read.
      {6, {voxel(1, 0, 200), voxel(2, 3)}, "..BAAA"},
  };
  for (const Case& c : cases) {
    const auto model = parse_kv6_model(kv6_file(1, 1, c.zsize, {c.records}));
    ASSERT_TRUE(model) << c.column;
    EXPECT_EQ(column_text(*model), c.column);
  }
}

TEST(ParseKv6Model, ColourIsRedGreenBlueUnderTopByte0x80) {
  Kv6Record r;
  r.blue = 0x10;
  r.green = 0x20;
  r.red = 0x30;
  r.fourth = 0x99;  // ignored
  const auto model = parse_kv6_model(kv6_file(1, 1, 1, {{r}}));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->voxels[0], 0x80302010u);
}

TEST(ParseKv6Model, WalksColumnsXOuterYInner) {
  // Column (x, y) holds the tag 1 + x * 3 + y at file z 0; sizes 2 x 3 x 1.
  std::vector<std::vector<Kv6Record>> columns;
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 3; ++y) columns.push_back({voxel(static_cast<uint8_t>(1 + x * 3 + y), 0)});
  }
  columns[4].clear();  // column (1, 1) empty
  const auto model = parse_kv6_model(kv6_file(2, 3, 1, columns));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->xsize, 2);
  EXPECT_EQ(model->ysize, 3);
  EXPECT_EQ(model->zsize, 1);
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 3; ++y) {
      const VoxelColor expected = (x == 1 && y == 1) ? 0 : 0x80000000u + static_cast<uint32_t>(1 + x * 3 + y);
      EXPECT_EQ(model->voxels[model_cell_index(*model, x, y, 0)], expected) << x << "," << y;
    }
  }
}

TEST(ParseKv6Model, CopiesPivotsBitForBit) {
  const uint32_t bits[] = {0x41bc0040u /* 23.5001221 */, 0x80000000u /* -0 */, 0x7fc12345u /* a NaN */};
  const auto model = parse_kv6_model(kv6_file(1, 1, 1, {{}}, bits[0], bits[1], bits[2]));
  ASSERT_TRUE(model);
  EXPECT_EQ(std::bit_cast<uint32_t>(model->xpivot), bits[0]);
  EXPECT_EQ(std::bit_cast<uint32_t>(model->ypivot), bits[1]);
  EXPECT_EQ(std::bit_cast<uint32_t>(model->zpivot), bits[2]);
}

TEST(ParseKv6Model, IgnoresBytesAfterTheColumnTable) {
  std::vector<uint8_t> bytes = kv6_file(1, 1, 2, {{voxel(1, 0)}});
  const std::string palette = "SPal";
  bytes.insert(bytes.end(), palette.begin(), palette.end());
  bytes.insert(bytes.end(), 768, 0xAB);
  const auto model = parse_kv6_model(bytes);
  ASSERT_TRUE(model);
  EXPECT_EQ(column_text(*model), ".A");
}

TEST(ParseKv6Model, WrongMagicGivesNoModel) {
  for (const char* magic : {"kvxl", "KVXL", "Kvxm", "lxvK", "\0vxl"}) {
    std::vector<uint8_t> bytes = kv6_file(1, 1, 1, {{voxel(1, 0)}});
    std::memcpy(bytes.data(), magic, 4);
    EXPECT_FALSE(parse_kv6_model(bytes)) << magic;
    EXPECT_FALSE(read_kv6_sizes(bytes)) << magic;
  }
}

// The base of the malformed cases: 2 x 2 x 4, five records, 32 + 40 + 8 + 8 = 88 bytes.
std::vector<uint8_t> sound_file() {
  return kv6_file(2, 2, 4, {{voxel(1, 0), voxel(2, 3)}, {voxel(3, 1)}, {}, {voxel(4, 0, 1), voxel(5, 2)}});
}

TEST(ParseKv6Model, MalformedFilesGiveNoModel) {
  ASSERT_EQ(sound_file().size(), 88u);
  ASSERT_TRUE(parse_kv6_model(sound_file()));
  struct Case {
    const char* what;
    size_t cut_to;  // the file's length after cutting (SIZE_MAX: not cut)
    size_t patch_at;  // offset of a 32-bit word to overwrite (0: none)
    uint32_t patch;
  };
  const Case cases[] = {
      {"empty file", 0, 0, 0},
      {"cut inside the magic", 3, 0, 0},
      {"cut inside the header", 31, 0, 0},
      {"header only", 32, 0, 0},
      {"cut inside the records", 32 + 8 * 5 - 1, 0, 0},
      {"cut inside the x-slice table", 32 + 40 + 7, 0, 0},
      {"cut inside the column table", 87, 0, 0},
      {"x size zero", SIZE_MAX, 4, 0},
      {"y size negative", SIZE_MAX, 8, uint32_t(-1)},
      {"z size most negative", SIZE_MAX, 12, 0x80000000u},
      {"z size huge", SIZE_MAX, 12, 0x7fffffffu},
      {"x size past 1024", SIZE_MAX, 4, 1025},
      {"N negative", SIZE_MAX, 28, uint32_t(-1)},
      {"N huge", SIZE_MAX, 28, 0x7fffffffu},
      {"N one short: the tables move into the records", SIZE_MAX, 28, 4},
      {"N one more than the records: the file is too short", SIZE_MAX, 28, 6},
      // The column table starts at 80; the word at 84 is the counts of columns (1,0) and (1,1).
      {"counts sum past N", SIZE_MAX, 84, 0x00030000u},
      {"one column's count alone past N", SIZE_MAX, 80, 0x0001ffffu},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = sound_file();
    if (c.cut_to != SIZE_MAX) bytes.resize(c.cut_to);
    if (c.patch_at != 0) patch_u32(bytes, c.patch_at, c.patch);
    EXPECT_FALSE(parse_kv6_model(bytes)) << c.what;
  }
}

TEST(ParseKv6Model, RunLeavingTheGridGivesNoModel) {
  struct Case {
    const char* what;
    std::vector<Kv6Record> records;  // one column of a 1 x 1 x 4 model
    bool loads;
  };
  const Case cases[] = {
      {"last voxel at the bottom cell", {voxel(1, 3)}, true},
      {"last voxel below the model", {voxel(1, 4)}, false},
      {"last voxel far below the model", {voxel(1, 255)}, false},
      {"high byte runs past the bottom", {voxel(1, 2, 2)}, false},
      {"high byte runs to the bottom", {voxel(1, 2, 1)}, true},
      {"a voxel whose run reaches below the model", {voxel(1, 1), voxel(2, 9)}, false},
      // bottom < top: sets nothing, so its z does not matter.
      {"a voxel below the model that sets nothing", {voxel(1, 200), voxel(2, 3)}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_kv6_model(kv6_file(1, 1, 4, {c.records})).has_value(), c.loads) << c.what;
  }
}

TEST(ReadKv6Sizes, GivesSizesOnlyWithinTheLimits) {
  struct Case {
    int32_t xsize, ysize, zsize;
    bool sound;
  };
  const Case cases[] = {
      {3, 4, 5, true},
      {1024, 1, 1, true},        // the longest side
      {1025, 1, 1, false},       // one past it
      {1024, 256, 256, true},    // 2^26 cells exactly
      {1024, 256, 257, false},   // one layer more
      {0, 1, 1, false},          // not positive
      {1, 1, -5, false},
  };
  for (const Case& c : cases) {
    // An empty model of these sizes: N = 0, every column count 0.
    std::vector<uint8_t> bytes = {'K', 'v', 'x', 'l'};
    for (int32_t v : {c.xsize, c.ysize, c.zsize, 0, 0, 0, 0}) put_fixed32(bytes, static_cast<uint32_t>(v));
    if (c.xsize > 0 && c.ysize > 0 && c.xsize <= 1025 && c.ysize <= 1025) {
      bytes.resize(bytes.size() + 4 * size_t(c.xsize) + 2 * size_t(c.xsize) * size_t(c.ysize), 0);
    }
    const auto sizes = read_kv6_sizes(bytes);
    ASSERT_EQ(sizes.has_value(), c.sound) << c.xsize << " " << c.ysize << " " << c.zsize;
    if (sizes) {
      EXPECT_EQ(sizes->xsize, c.xsize);
      EXPECT_EQ(sizes->ysize, c.ysize);
      EXPECT_EQ(sizes->zsize, c.zsize);
    }
  }
  // Sound sizes but a file too short for its tables.
  std::vector<uint8_t> bytes = sound_file();
  bytes.pop_back();
  EXPECT_FALSE(read_kv6_sizes(bytes));
}

// A model cannot list more voxels than it has cells; with that rule the largest sound
// file is 538,973,216 bytes (32 + 8 * 2^26 + 4 * 1024 + 2 * 1024^2, and 1,024 bytes of
// palette), and a larger one is refused before it is read.
TEST(ParseKv6Model, RefusesMoreVoxelsThanCells) {
  for (int32_t records : {6, 7}) {
    // A 1 x 2 x 3 model, every column count 0, with records of zeros to fill the file.
    std::vector<uint8_t> bytes = {'K', 'v', 'x', 'l'};
    for (int32_t v : {1, 2, 3, 0, 0, 0, records}) put_fixed32(bytes, static_cast<uint32_t>(v));
    bytes.resize(bytes.size() + 8 * size_t(records) + 4 + 2 * 2, 0);
    EXPECT_EQ(parse_kv6_model(bytes).has_value(), records <= 6) << records;
  }
  EXPECT_EQ(kMaxKv6FileBytes, 538973216);
  ScopedTempDir dir;
  const std::string path = dir.path + "/huge.kv6";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kMaxKv6FileBytes + 1), 0);  // sparse: no disk space
  close(fd);
  ReadProblem problem;
  EXPECT_FALSE(read_whole_file(path, kMaxKv6FileBytes, &problem));
  EXPECT_EQ(problem.failure, ReadFailure::kTooLarge);
}

TEST(LoadKv6Model, GivesNothingForAFileThatCannotBeRead) {
  EXPECT_FALSE(load_kv6_model("/nonexistent/x.kv6"));
  EXPECT_FALSE(load_kv6_model("/dev/null"));
}

// From the README of shared/kv6: sizes, pivots, voxel records and the cells an independent
// reader finds filled.
struct RealFile {
  const char* name;
  size_t bytes;
  int32_t xsize, ysize, zsize;
  float xpivot, ypivot, zpivot;
  int32_t records;
  size_t filled;
};

const RealFile kRealFiles[] = {
    {"block.kv6", 4948, 10, 10, 10, 4.5f, 4.5f, 4.5f, 488, 1000},
    {"flagpost.kv6", 2622, 9, 7, 10, 4, 3, 9.5f, 207, 345},
    {"grenade.kv6", 2176, 6, 7, 11, 3, 4, 4.5f, 158, 276},
    {"briefcase.kv6", 2120, 10, 3, 8, 4.5f, 1, 7.5f, 152, 188},
    {"figure_lying.kv6", 6942, 23, 25, 10, 11.5f, 13, 5.5f, 612, 916},
    {"figure_head.kv6", 2156, 6, 8, 6, 2.5f, 2.5f, 5.5f, 154, 222},
    {"figure_torso.kv6", 2820, 8, 7, 9, 3.5f, 4.5f, -0.5f, 234, 392},
    {"tracer_line.kv6", 1038, 1, 23, 1, 0, 22, 0, 23, 23},
    {"shell_casing.kv6", 1462, 3, 9, 3, 1, 5.5f, 1, 74, 81},
    {"spade.kv6", 2228, 6, 2, 26, 2.5f, 0.5f, 14, 172, 300},
    {"barrel.kv6", 91952, 52, 52, 60, 26, 26, 30, 10788, 106360},
    {"desk_lamp.kv6", 27416, 48, 24, 48, 36, 12, 24, 3111, 8130},
    {"joystick.kv6", 13384, 16, 22, 32, 8, 11, 16, 1573, 5143},
    {"grenade_large.kv6", 32776, 36, 36, 46, 18, 18, 24, 3751, 26421},
    {"lamp.kv6", 18512, 32, 32, 32, 16, 16, 16, 2038, 9904},
    {"digit_zero.kv6", 6512, 16, 6, 24, 8, 3, 12, 778, 1938},
    {"digit_one.kv6", 3968, 13, 6, 24, 6.5f, 3, 12, 466, 1190},
    {"snake.kv6", 27350, 33, 33, 33, 16, 16, 16, 3126, 16577},
    {"dynamite.kv6", 6072, 12, 10, 28, 6, 5, 15.5f, 719, 1817},
    // Nine significant digits: each names exactly one float.
    {"wood_board.kv6", 20640, 48, 6, 26, 23.5001221f, 2.50033569f, 12.9972839f, 2480, 4416},
};

TEST(LoadKv6Model, RealFilesGiveTheirKnownFigures) {
  if (!real_kv6_folder_present()) GTEST_SKIP() << kRealKv6Absent;
  const std::string& folder = kRealKv6Folder;
  for (const RealFile& f : kRealFiles) {
    const std::string path = folder + "/" + f.name;
    const auto bytes = read_whole_file(path, kMaxKv6FileBytes);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(bytes->size(), f.bytes) << f.name;
    ASSERT_GE(bytes->size(), 32u);
    const int32_t records =
        static_cast<int32_t>((*bytes)[28] | (*bytes)[29] << 8 | (*bytes)[30] << 16 | uint32_t((*bytes)[31]) << 24);
    EXPECT_EQ(records, f.records) << f.name;
    const auto model = load_kv6_model(path);
    ASSERT_TRUE(model) << f.name;
    EXPECT_EQ(model->xsize, f.xsize) << f.name;
    EXPECT_EQ(model->ysize, f.ysize) << f.name;
    EXPECT_EQ(model->zsize, f.zsize) << f.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(model->xpivot), std::bit_cast<uint32_t>(f.xpivot)) << f.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(model->ypivot), std::bit_cast<uint32_t>(f.ypivot)) << f.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(model->zpivot), std::bit_cast<uint32_t>(f.zpivot)) << f.name;
    size_t filled = 0;
    bool all_marked = true;
    for (size_t i = 0; i < model_cell_count(*model); ++i) {
      if (model->voxels[i] != 0) {
        ++filled;
        all_marked = all_marked && (model->voxels[i] >> 24) == 0x80;
      }
    }
    EXPECT_EQ(filled, f.filled) << f.name;
    EXPECT_TRUE(all_marked) << f.name;
  }
}

}  // namespace
}  // namespace garagegen
