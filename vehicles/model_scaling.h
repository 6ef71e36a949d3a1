// Resampling a model by one uniform factor.
#pragma once

#include <cstdint>
#include <optional>

#include "vehicles/vehicle_model.h"

namespace garagegen {

// trunc((size - 1) * factor) + 1: a side's length after scaling.
int32_t scaled_size(int32_t size, float factor);

// A new model of scaled_size sides and pivots factor * pivot (in float). For a factor up
// to 1 every solid source cell is sent to cell trunc(coordinate * factor), the last
// writer in x, y, z order winning. For a factor above 1 each target coordinate takes the
// largest source coordinate s with trunc(s * factor) <= it, on each axis, so the cells
// the forward mapping fills keep their colour and the cells between them repeat the
// nearest source cell below. Nothing when the result would pass the reader's grid limits
// or its memory cannot be had (*no_memory then set, when given). The source is not changed.
std::optional<VehicleModel> scale_model(const VehicleModel& model, float factor, bool* no_memory = nullptr);

}  // namespace garagegen
