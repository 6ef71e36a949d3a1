// Writes the seed inputs of the fuzz targets: small KV6 files made with the writer (whole
// and cut short), and the starts of VXL maps made with the map writer. With --full-maps
// it writes only two whole maps (1 MiB and more each: too large to keep in the
// repository) into the map directory, for the fuzz script's scratch corpus.
//
// Usage: make_seed_corpus KV6_DIR MAP_DIR | make_seed_corpus --full-maps MAP_DIR
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_output.h"
#include "vehicles/kv6_writer.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

using namespace garagegen;

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes, size_t length) {
  std::string reason;
  if (length > bytes.size()) length = bytes.size();
  if (write_file_atomically(path, std::span<const uint8_t>(bytes.data(), length), &reason)) return true;
  std::fprintf(stderr, "make_seed_corpus: %s: %s\n", path.c_str(), reason.c_str());
  return false;
}

VehicleModel model_of(int32_t xsize, int32_t ysize, int32_t zsize) {
  VehicleModel model;
  model.xsize = xsize;
  model.ysize = ysize;
  model.zsize = zsize;
  model.xpivot = 0.5f * static_cast<float>(xsize);
  model.ypivot = 0.5f * static_cast<float>(ysize);
  model.zpivot = static_cast<float>(zsize) - 0.5f;
  model.voxels.reset(new VoxelColor[model_cell_count(model)]());
  return model;
}

bool write_kv6_seeds(const std::string& dir) {
  bool ok = true;
  VehicleModel one = model_of(1, 1, 1);
  one.voxels[0] = 0x80302010;
  ok &= save(dir + "/single_voxel.kv6", encode_kv6_model(one), SIZE_MAX);

  // A small car-like block: a solid body with a cabin, and a hole through it.
  VehicleModel car = model_of(6, 4, 5);
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 4; ++y) {
      for (int z = 0; z < 5; ++z) {
        const bool body = z < 3;
        const bool cabin = z >= 3 && x >= 2 && x <= 4;
        const bool hole = x == 3 && z == 1;
        if ((body || cabin) && !hole) car.voxels[model_cell_index(car, x, y, z)] = 0x80000000u + 0x102030u * (z + 1);
      }
    }
  }
  const std::vector<uint8_t> car_bytes = encode_kv6_model(car);
  ok &= save(dir + "/car.kv6", car_bytes, SIZE_MAX);
  // Cut inside the header, the records, the x-slice table and the column table.
  const size_t tables = car_bytes.size() - 4 * 6 - 2 * 6 * 4;
  ok &= save(dir + "/car_cut_header.kv6", car_bytes, 20);
  ok &= save(dir + "/car_cut_records.kv6", car_bytes, 32 + 8 * 5 + 3);
  ok &= save(dir + "/car_cut_slices.kv6", car_bytes, tables + 5);
  ok &= save(dir + "/car_cut_columns.kv6", car_bytes, car_bytes.size() - 1);
  // With a palette block behind the tables.
  std::vector<uint8_t> with_palette = car_bytes;
  for (char c : std::string("SPal")) with_palette.push_back(static_cast<uint8_t>(c));
  with_palette.resize(with_palette.size() + 768, 0x40);
  ok &= save(dir + "/car_palette.kv6", with_palette, SIZE_MAX);
  ok &= save(dir + "/empty_grid.kv6", encode_kv6_model(model_of(3, 2, 7)), SIZE_MAX);
  return ok;
}

// A world with ground, a box in the air and a tower, so that columns have several spans.
VoxelWorld seed_world(bool with_things) {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) return world;
  if (with_things) {
    fill_box(world, 0, 511, 0, 511, 0, 0, 0x80404040);
    fill_box(world, 0, 3, 0, 3, 10, 12, 0x80ff0000);
    fill_box(world, 1, 1, 0, 0, 20, 63, 0x8000ff00);
  }
  return world;
}

bool write_map_seeds(const std::string& dir, bool full) {
  bool ok = true;
  for (bool with_things : {false, true}) {
    VoxelWorld world = seed_world(with_things);
    if (!world_allocated(world)) return false;
    const std::vector<uint8_t> map = encode_map(world);
    const std::string stem = dir + (with_things ? "/things" : "/empty");
    if (full) {
      ok &= save(stem + ".vxl", map, SIZE_MAX);
    } else {
      for (size_t length : {size_t{4}, size_t{16}, size_t{64}, size_t{300}}) {
        ok &= save(stem + "_first_" + std::to_string(length) + ".vxl", map, length);
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--full-maps") == 0) return write_map_seeds(argv[2], true) ? 0 : 1;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seed_corpus KV6_DIR MAP_DIR | make_seed_corpus --full-maps MAP_DIR\n");
    return 2;
  }
  return write_kv6_seeds(argv[1]) && write_map_seeds(argv[2], false) ? 0 : 1;
}
