#include "vehicles/model_scaling.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "vehicles/kv6_reader.h"

namespace garagegen {

namespace {

// trunc(value * factor) for the coordinates of a model: the product of an integer of at
// most 31 bits and a float is exact in double, so no rounding decides a cell.
// REQUIRES: 0 <= value * factor < 2^31 - 1.
int32_t scaled_coordinate(int32_t value, double factor) {
  return static_cast<int32_t>(std::trunc(static_cast<double>(value) * factor));
}

// For each target coordinate 0 .. target_size - 1, the largest source coordinate s below
// source_size with trunc(s * factor) <= it. REQUIRES: factor > 1, target_size ==
// scaled_size(source_size, factor).
std::vector<int32_t> source_of_each_target(int32_t source_size, int32_t target_size, double factor) {
  std::vector<int32_t> source(static_cast<size_t>(target_size), 0);
  int32_t s = 0;
  for (int32_t t = 0; t < target_size; ++t) {
    while (s + 1 < source_size && scaled_coordinate(s + 1, factor) <= t) ++s;
    source[static_cast<size_t>(t)] = s;
  }
  return source;
}

// An enlarged model filled backwards: each target cell takes the source cell that the
// forward mapping sends to it or, between two such cells, the nearest one below it on
// each axis. A forward mapping alone would leave empty planes between the source cells
// (at factor 2 every odd coordinate), breaking a vehicle into loose slices. Since a
// factor above 1 sends distinct source cells to distinct target cells, every cell the
// forward mapping fills gets exactly the colour it would have had.
void fill_enlarged(VehicleModel& result, const VehicleModel& model, double factor) {
  const std::vector<int32_t> sx = source_of_each_target(model.xsize, result.xsize, factor);
  const std::vector<int32_t> sy = source_of_each_target(model.ysize, result.ysize, factor);
  const std::vector<int32_t> sz = source_of_each_target(model.zsize, result.zsize, factor);
  for (int32_t tx = 0; tx < result.xsize; ++tx) {
    for (int32_t ty = 0; ty < result.ysize; ++ty) {
      const VoxelColor* column = &model.voxels[model_cell_index(model, sx[tx], sy[ty], 0)];
      VoxelColor* target = &result.voxels[model_cell_index(result, tx, ty, 0)];
      for (int32_t tz = 0; tz < result.zsize; ++tz) target[tz] = column[sz[tz]];
    }
  }
}

}  // namespace

int32_t scaled_size(int32_t size, float factor) {
  const double product = std::trunc((static_cast<double>(size) - 1) * static_cast<double>(factor));
  // Out of the range of the result (a factor that is no number, or a product past 32
  // bits) the answer is clamped, so that the conversion stays defined; scale_model refuses
  // such sizes anyway.
  if (std::isnan(product)) return 0;
  if (product >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (product <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min() + 1;
  return static_cast<int32_t>(product) + 1;
}

std::optional<VehicleModel> scale_model(const VehicleModel& model, float factor, bool* no_memory) {
  if (!model.voxels || model.xsize <= 0 || model.ysize <= 0 || model.zsize <= 0) return std::nullopt;
  if (!std::isfinite(factor) || factor < 0) return std::nullopt;
  VehicleModel result;
  result.xsize = scaled_size(model.xsize, factor);
  result.ysize = scaled_size(model.ysize, factor);
  result.zsize = scaled_size(model.zsize, factor);
  // The result must be a model the reader could have built: a large model scaled by 3 can
  // pass the limits.
  for (int32_t side : {result.xsize, result.ysize, result.zsize}) {
    if (side <= 0 || side > kMaxModelSide) return std::nullopt;
  }
  if (int64_t{result.xsize} * result.ysize * result.zsize > kMaxModelCells) return std::nullopt;
  // Float times float, rounded to float as the product of two floats is.
  result.xpivot = factor * model.xpivot;
  result.ypivot = factor * model.ypivot;
  result.zpivot = factor * model.zpivot;
  result.voxels.reset(new (std::nothrow) VoxelColor[model_cell_count(result)]());
  if (!result.voxels) {
    if (no_memory) *no_memory = true;
    return std::nullopt;
  }

  const double f = factor;
  if (factor > 1.0f) {
    fill_enlarged(result, model, f);
    return result;
  }
  for (int32_t x = 0; x < model.xsize; ++x) {
    const int32_t tx = scaled_coordinate(x, f);
    for (int32_t y = 0; y < model.ysize; ++y) {
      const int32_t ty = scaled_coordinate(y, f);
      const VoxelColor* column = &model.voxels[model_cell_index(model, x, y, 0)];
      for (int32_t z = 0; z < model.zsize; ++z) {
        // Later source cells overwrite earlier ones that meet in the same target cell.
        if (column[z] != 0) result.voxels[model_cell_index(result, tx, ty, scaled_coordinate(z, f))] = column[z];
      }
    }
  }
  return result;
}

}  // namespace garagegen
