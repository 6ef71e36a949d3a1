#include "world/map_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_temp_dir.h"
#include "world/map_reader.h"

namespace garagegen {
namespace {

using Bytes = std::vector<uint8_t>;

// The map straight from the span algorithm, voxel by voxel with is_surface_voxel: each
// column read from the top (file z is the world's 63 - z) and scanned for l, d, m, e, f.
// The one departure is the hidden solid top voxel, stored as a one-voxel top run.
Bytes reference_encode(const VoxelWorld& world) {
  Bytes out;
  auto solid = [&](int x, int y, int z) { return is_solid(world, x, y, 63 - z); };
  auto surface = [&](int x, int y, int z) { return is_surface_voxel(world, x, y, 63 - z) == 1; };
  auto put_colour = [&](int x, int y, int z) {
    uint32_t c = voxel_color(world, x, y, 63 - z);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(c >> (8 * i)));
  };
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      int s = 0;
      for (;;) {
        int l = s;
        while (l < 64 && !solid(x, y, l)) ++l;
        int d = l;
        while (d < 64 && solid(x, y, d) && surface(x, y, d)) ++d;
        if (l == 0 && d == 0) d = 1;
        int m = d;
        while (m < 64 && solid(x, y, m) && !surface(x, y, m)) ++m;
        int e = m;
        while (e < 64 && surface(x, y, e)) ++e;
        int f = e == 64 ? m : e;
        out.push_back(static_cast<uint8_t>(f == 64 ? 0 : (d - l) + (f - m) + 1));
        out.push_back(static_cast<uint8_t>(l));
        out.push_back(static_cast<uint8_t>(d - 1));
        out.push_back(static_cast<uint8_t>(s));
        for (int z = l; z < d; ++z) put_colour(x, y, z);
        for (int z = m; z < f; ++z) put_colour(x, y, z);
        if (f == 64) break;
        s = f;
      }
    }
  }
  return out;
}

// The bytes of column (x, y) within a whole map.
Bytes column_bytes(const Bytes& map, int x, int y) {
  size_t pos = 0, start = 0;
  for (int c = 0; c <= y * 512 + x; ++c) {
    start = pos;
    for (;;) {
      uint8_t n = map[pos], s = map[pos + 1], e = map[pos + 2];
      if (n == 0) {
        pos += 4 * (e - s + 2);
        break;
      }
      pos += 4 * n;
    }
  }
  return Bytes(map.begin() + start, map.begin() + pos);
}

// Colour of the voxel at file z in column (x, y): distinct for every voxel.
VoxelColor colour_at(int x, int y, int file_z) { return 0x80000000u | (x << 14) | (y << 6) | file_z; }

// Fills file z0..z1 of column (x, y) (file order: z = 0 at the top) with each voxel's own colour.
void fill_file_run(VoxelWorld& world, int x, int y, int z0, int z1) {
  for (int z = z0; z <= z1; ++z) fill_column(world, x, y, 63 - z, 63 - z, colour_at(x, y, z));
}

void put_colour(Bytes& bytes, VoxelColor c) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(c >> (8 * i)));
}

struct FileRun {
  int z0, z1;  // file order, inclusive
};

// Two fresh worlds for each test.
class MapWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_allocated(world_) && world_allocated(other_)); }
  VoxelWorld world_ = make_voxel_world();
  VoxelWorld other_ = make_voxel_world();
};

// The column layouts whose bytes are known; every z in file order (0 at the top).
TEST_F(MapWriterTest, ColumnsGiveTheirKnownBytes) {
  const int x = 200, y = 300;
  auto c = [&](int z) { return colour_at(x, y, z); };
  struct Case {
    const char* what;
    std::vector<FileRun> column;     // solid runs of the column
    std::vector<FileRun> neighbour;  // solid runs of each of its four neighbours
    Bytes expected;
  };
  struct SpanPart {
    Bytes header;
    std::vector<int> zs;  // the voxels whose colours follow the header
  };
  auto spans = [&](const std::vector<SpanPart>& parts) {
    Bytes b;
    for (const SpanPart& part : parts) {
      b.insert(b.end(), part.header.begin(), part.header.end());
      for (int z : part.zs) put_colour(b, c(z));
    }
    return b;
  };
  std::vector<int> z41_to_63;
  for (int z = 41; z <= 63; ++z) z41_to_63.push_back(z);
  Case cases[] = {
      {"no solid voxel", {}, {}, spans({{{0x00, 0x40, 0x3F, 0x00}, {}}})},
      {"solid 61..63: only 61 shows", {{61, 63}}, {{61, 63}}, spans({{{0x00, 0x3D, 0x3D, 0x00}, {61}}})},
      {"10..11 and 61..63",
       {{10, 11}, {61, 63}},
       {{10, 11}, {61, 63}},
       spans({{{0x03, 0x0A, 0x0B, 0x00}, {10, 11}}, {{0x00, 0x3D, 0x3D, 0x0C}, {61}}})},
      {"10..14 (11..13 hidden) and 61..63",
       {{10, 14}, {61, 63}},
       {{10, 14}, {61, 63}},
       spans({{{0x03, 0x0A, 0x0A, 0x00}, {10, 14}}, {{0x00, 0x3D, 0x3D, 0x0F}, {61}}})},
      {"30..63 with 41..63 exposed at the side",
       {{30, 63}},
       {{30, 40}},
       spans({{{0x02, 0x1E, 0x1E, 0x00}, {30}}, {{0x00, 0x29, 0x3F, 0x29}, z41_to_63}})},
      {"empty below its last solid voxel",
       {{10, 11}},
       {{10, 11}},
       spans({{{0x03, 0x0A, 0x0B, 0x00}, {10, 11}}, {{0x00, 0x40, 0x3F, 0x0C}, {}}})},
      {"hidden solid top voxel, solid throughout",
       {{0, 63}},
       {{0, 63}},
       spans({{{0x00, 0x00, 0x00, 0x00}, {0}}})},
      {"hidden solid top voxel, air below 10",
       {{0, 10}},
       {{0, 63}},
       spans({{{0x03, 0x00, 0x00, 0x00}, {0, 10}}, {{0x00, 0x40, 0x3F, 0x0B}, {}}})},
  };
  for (const Case& t : cases) {
    world_ = make_voxel_world();
    ASSERT_TRUE(world_allocated(world_));
    for (const FileRun& r : t.column) fill_file_run(world_, x, y, r.z0, r.z1);
    const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : around)
      for (const FileRun& r : t.neighbour) fill_file_run(world_, n[0], n[1], r.z0, r.z1);
    Bytes map = encode_map(world_);
    EXPECT_EQ(column_bytes(map, x, y), t.expected) << t.what;
  }
}

TEST_F(MapWriterTest, EmptyWorldIsOneBareSpanPerColumn) {
  Bytes map = encode_map(world_);
  ASSERT_EQ(map.size(), 4u * kColumnCount);
  for (size_t i = 0; i < map.size(); i += 4) {
    ASSERT_EQ(map[i], 0x00);
    ASSERT_EQ(map[i + 1], 0x40);
    ASSERT_EQ(map[i + 2], 0x3F);
    ASSERT_EQ(map[i + 3], 0x00);
  }
}

TEST_F(MapWriterTest, ColourIsStoredLeastSignificantByteFirst) {
  // A lone voxel at the ground of column (0, 0), the first column of the file.
  fill_column(world_, 0, 0, 0, 0, 0x80604040);
  Bytes map = encode_map(world_);
  Bytes expected = {0x00, 0x3F, 0x3F, 0x00, 0x40, 0x40, 0x60, 0x80};
  EXPECT_EQ(Bytes(map.begin(), map.begin() + 8), expected);
}

TEST_F(MapWriterTest, LeavesTheWorldAsItWas) {
  fill_column(world_, 7, 9, 2, 2, 0x80112233);
  fill_column(world_, 511, 511, 63, 63, 0x80445566);
  const Bytes first = encode_map(world_);
  EXPECT_TRUE(is_solid(world_, 7, 9, 2));
  EXPECT_EQ(voxel_color(world_, 7, 9, 2), 0x80112233u);
  EXPECT_FALSE(is_solid(world_, 7, 9, 61));
  EXPECT_TRUE(is_solid(world_, 511, 511, 63));
  EXPECT_EQ(voxel_color(world_, 511, 511, 63), 0x80445566u);
  EXPECT_EQ(count_solid(world_), 2);
  EXPECT_TRUE(encode_map(world_) == first);  // so a second map is the same map
}

// Random worlds of different kinds, drawn in drawing order.
enum class Kind { kDense, kSparse, kEdges, kFullHeight, kNoise };

void draw_random_world(VoxelWorld& world, Kind kind, uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto colour = [&]() { return 0x80000000u | (rng() & 0xFFFFFF); };
  switch (kind) {
    case Kind::kDense:
      // Overlapping boxes, some carved out again with colour 0.
      for (int i = 0; i < 400; ++i) {
        int x = pick(0, 500), y = pick(0, 500), z = pick(0, 60);
        fill_box(world, x, std::min(511, x + pick(0, 40)), y, std::min(511, y + pick(0, 40)), z,
                 std::min(63, z + pick(0, 20)),
                 i % 5 == 4 ? 0 : colour());
      }
      break;
    case Kind::kSparse:
      for (int i = 0; i < 30000; ++i) fill_column(world, pick(0, 511), pick(0, 511), pick(0, 63), pick(0, 63), colour());
      break;
    case Kind::kEdges:
      // Slabs along every face of the world, with holes.
      fill_box(world, 0, 511, 0, 511, 0, 2, colour());
      fill_box(world, 0, 511, 0, 511, 61, 63, colour());
      fill_box(world, 0, 3, 0, 511, 0, 63, colour());
      fill_box(world, 508, 511, 0, 511, 0, 63, colour());
      fill_box(world, 0, 511, 0, 3, 0, 63, colour());
      fill_box(world, 0, 511, 508, 511, 0, 63, colour());
      for (int i = 0; i < 3000; ++i) {
        int x = pick(0, 511), y = pick(0, 511), z = pick(0, 63);
        fill_column(world, x, y, z, std::min(63, z + pick(0, 3)), 0);
      }
      break;
    case Kind::kFullHeight:
      // Solid from ground to sky, so the top voxels of the inner columns are hidden.
      for (int i = 0; i < 40; ++i) {
        int x = pick(0, 480), y = pick(0, 480);
        fill_box(world, x, x + pick(0, 30), y, y + pick(0, 30), 0, 63, colour());
      }
      for (int i = 0; i < 2000; ++i) {
        int x = pick(0, 511), y = pick(0, 511), z = pick(0, 62);
        fill_column(world, x, y, z, z + pick(0, 1), i % 2 ? 0 : colour());
      }
      break;
    case Kind::kNoise:
      for (int x = 100; x < 228; ++x)
        for (int y = 0; y < 512; ++y)
          for (int z = 0; z < 64; ++z)
            if (rng() % 3 != 0) fill_column(world, x, y, z, z, colour());
      break;
  }
}

// The fast writer gives the reference's bytes, and reading the map back gives the solid
// set and the colour of every surface voxel; hidden voxels carry no colour, except a
// hidden solid top voxel.
TEST_F(MapWriterTest, RandomWorldsMatchTheReferenceAndReadBack) {
  struct Case {
    Kind kind;
    uint32_t seed;
    const char* what;
  } cases[] = {
      {Kind::kDense, 1, "dense boxes"},
      {Kind::kSparse, 2, "sparse runs"},
      {Kind::kEdges, 3, "slabs on every face of the world"},
      {Kind::kFullHeight, 4, "full-height blocks: hidden top voxels"},
      {Kind::kNoise, 5, "voxel noise"},
      {Kind::kDense, 6, "dense boxes, another seed"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    world_ = make_voxel_world();
    ASSERT_TRUE(world_allocated(world_));
    draw_random_world(world_, t.kind, t.seed);
    Bytes expected = reference_encode(world_);
    Bytes map = encode_map(world_);
    ASSERT_EQ(map.size(), expected.size());
    ASSERT_TRUE(map == expected);

    std::string reason;
    ASSERT_TRUE(read_map(map, other_, &reason)) << reason;
    // The map written in blocks as it is encoded is the same bytes.
    {
      ScopedTempDir dir;
      int64_t written = 0;
      ASSERT_TRUE(write_map(world_, dir.path + "/map.vxl", &reason, &written)) << reason;
      EXPECT_EQ(written, static_cast<int64_t>(expected.size()));
      std::ifstream in(dir.path + "/map.vxl", std::ios::binary);
      const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(file == expected);
    }
    // Both worlds in drawing order: the decoded one has the solid voxels of the drawn one
    // and the colours that the file stores.
    int hidden_tops = 0;
    for (int x = 0; x < kWorldX; ++x) {
      for (int y = 0; y < kWorldY; ++y) {
        ASSERT_EQ(solid_column(other_, x, y), solid_column(world_, x, y)) << x << " " << y;
        for (int z = 0; z < kWorldZ; ++z) {
          bool shows = is_surface_voxel(world_, x, y, z) == 1;
          bool hidden_top = z == 63 && is_solid(world_, x, y, z) && !shows;
          hidden_tops += hidden_top;
          VoxelColor want = shows || hidden_top ? voxel_color(world_, x, y, z) : 0;
          ASSERT_EQ(voxel_color(other_, x, y, z), want) << x << " " << y << " " << z;
        }
      }
    }
    if (t.kind == Kind::kFullHeight) {
      EXPECT_GT(hidden_tops, 1000);
    }
  }
}

// A map written over an old file (whose cached pages the encoders drop while they work)
// is the new map whole, whatever the old file held: longer than the map, shorter, empty,
// or the same map.
TEST_F(MapWriterTest, ReplacingAnOldFileWritesTheNewMapWhole) {
  draw_random_world(world_, Kind::kDense, 7);
  const Bytes expected = encode_map(world_);
  ScopedTempDir dir;
  const std::string path = dir.path + "/map.vxl";
  struct Case {
    const char* what;
    size_t old_size;  // 0 with same_map: the map itself
    bool same_map;
  } cases[] = {
      {"an old file longer than the map", 12 << 20, false},
      {"a shorter one", 100, false},
      {"an empty one", 0, false},
      {"the same map", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    if (c.same_map) {
      ASSERT_TRUE(write_map(world_, path, &reason)) << reason;
    } else {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.old_size, 'o');
    }
    {
      // On disk and in the cache, as a map written by an earlier run is.
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(fsync(fd), 0);
      close(fd);
      std::ifstream in(path, std::ios::binary);
      const Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(old.size(), c.same_map ? expected.size() : c.old_size);
    }
    int64_t written = 0;
    ASSERT_TRUE(write_map(world_, path, &reason, &written)) << reason;
    EXPECT_EQ(written, static_cast<int64_t>(expected.size()));
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(file == expected);
  }
}

}  // namespace
}  // namespace garagegen
