// Resampling a model by one uniform factor.
#pragma once

#include <cstdint>
#include <optional>

#include "vehicles/vehicle_model.h"

namespace garagegen {

// trunc((size - 1) * factor) + 1: a side's length after scaling.
int32_t scaled_size(int32_t size, float factor);

// A new model, every solid source cell sent to cell trunc(coordinate * factor), the last
// writer winning. Nothing when the result would pass the reader's grid limits or its
// memory cannot be had. The source is not changed.
std::optional<VehicleModel> scale_model(const VehicleModel& model, float factor);

}  // namespace garagegen
