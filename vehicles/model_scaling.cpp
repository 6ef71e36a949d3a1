#include "vehicles/model_scaling.h"

#include <cmath>
#include <limits>
#include <new>

#include "vehicles/kv6_reader.h"

namespace garagegen {

namespace {

// trunc(value * factor) for the coordinates of a model: the product of an integer of at
// most 31 bits and a float is exact in double, so no rounding decides a cell.
// REQUIRES: 0 <= value * factor < 2^31 - 1.
int32_t scaled_coordinate(int32_t value, double factor) {
  return static_cast<int32_t>(std::trunc(static_cast<double>(value) * factor));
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

std::optional<VehicleModel> scale_model(const VehicleModel& model, float factor) {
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
  if (!result.voxels) return std::nullopt;

  const double f = factor;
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
