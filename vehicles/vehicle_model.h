// A vehicle model: a small dense grid of colours, z = 0 its bottom layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/voxel_world.h"

namespace garagegen {

struct VehicleModel {
  int32_t xsize = 0;  // cells along the model's x axis
  int32_t ysize = 0;  // cells along the model's y axis
  int32_t zsize = 0;  // cells along the model's z axis (height)
  float xpivot = 0;   // pivots, carried along from the file; placement never reads them
  float ypivot = 0;
  float zpivot = 0;
  std::unique_ptr<VoxelColor[]> voxels;  // xsize * ysize * zsize words; 0 = empty cell
};

// Index of cell (x, y, z): z runs fastest, then y, then x.
inline size_t model_cell_index(const VehicleModel& model, int x, int y, int z) {
  return (static_cast<size_t>(x) * static_cast<size_t>(model.ysize) + static_cast<size_t>(y)) *
             static_cast<size_t>(model.zsize) +
         static_cast<size_t>(z);
}

inline size_t model_cell_count(const VehicleModel& model) {
  return static_cast<size_t>(model.xsize) * static_cast<size_t>(model.ysize) * static_cast<size_t>(model.zsize);
}

}  // namespace garagegen
