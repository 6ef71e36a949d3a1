// For tests: vehicle models and KV6 files made by hand, and the folder of real model files
// that lies beside the clone.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/byte_coding.h"
#include "vehicles/vehicle_model.h"

namespace garagegen {

// A model of the given sizes whose every cell holds colour (0: all empty).
inline VehicleModel filled_model(int32_t xsize, int32_t ysize, int32_t zsize, VoxelColor colour) {
  VehicleModel model;
  model.xsize = xsize;
  model.ysize = ysize;
  model.zsize = zsize;
  model.voxels = std::make_unique<VoxelColor[]>(model_cell_count(model));
  for (size_t n = 0; n < model_cell_count(model); ++n) model.voxels[n] = colour;
  return model;
}

inline VehicleModel empty_model(int32_t xsize, int32_t ysize, int32_t zsize) {
  return filled_model(xsize, ysize, zsize, 0);
}

inline VoxelColor& cell(VehicleModel& model, int x, int y, int z) {
  return model.voxels[model_cell_index(model, x, y, z)];
}

inline VoxelColor cell(const VehicleModel& model, int x, int y, int z) {
  return model.voxels[model_cell_index(model, x, y, z)];
}

// One voxel record as a test writes it.
struct Kv6Record {
  uint8_t blue = 0, green = 0, red = 0, fourth = 0;
  uint8_t z = 0;       // counted from the top
  uint8_t z_high = 0;  // the high byte of the format's z
  uint8_t faces = 0;   // visible-face bits (the reader ignores them)
};

// A KV6 file built by hand: columns[x * ysize + y] lists the column's records from the top
// down; N, the x-slice counts and the column counts are worked out from them.
inline std::vector<uint8_t> kv6_file(int32_t xsize, int32_t ysize, int32_t zsize,
                                     const std::vector<std::vector<Kv6Record>>& columns, uint32_t xpivot_bits = 0,
                                     uint32_t ypivot_bits = 0, uint32_t zpivot_bits = 0) {
  std::vector<uint8_t> out = {'K', 'v', 'x', 'l'};
  put_fixed32(out, static_cast<uint32_t>(xsize));
  put_fixed32(out, static_cast<uint32_t>(ysize));
  put_fixed32(out, static_cast<uint32_t>(zsize));
  put_fixed32(out, xpivot_bits);
  put_fixed32(out, ypivot_bits);
  put_fixed32(out, zpivot_bits);
  uint32_t total = 0;
  for (const auto& column : columns) total += static_cast<uint32_t>(column.size());
  put_fixed32(out, total);
  for (const auto& column : columns) {
    for (const Kv6Record& r : column) out.insert(out.end(), {r.blue, r.green, r.red, r.fourth, r.z, r.z_high, r.faces, 0});
  }
  for (int32_t x = 0; x < xsize; ++x) {
    uint32_t slice = 0;
    for (int32_t y = 0; y < ysize; ++y) slice += static_cast<uint32_t>(columns[static_cast<size_t>(x * ysize + y)].size());
    put_fixed32(out, slice);
  }
  for (const auto& column : columns) put_fixed16(out, static_cast<uint16_t>(column.size()));
  return out;
}

// The real model files, in ../shared/kv6 beside the clone; tests that need them are
// skipped with kRealKv6Absent when the folder is not there.
inline const std::string kRealKv6Folder = GARAGEGEN_SOURCE_DIR "/../shared/kv6";
inline constexpr char kRealKv6Absent[] = "the real model files need ../shared/kv6 beside the clone";

inline bool real_kv6_folder_present() {
  struct stat info;
  return stat(kRealKv6Folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace garagegen
