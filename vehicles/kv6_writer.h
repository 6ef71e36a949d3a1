// The KV6 model writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vehicles/vehicle_model.h"

namespace garagegen {

// The bytes of a valid KV6 file of the model's surface cells (see kv6_writer.cpp).
// REQUIRES: the model's sizes are positive and within kMaxModelSide and kMaxModelCells.
std::vector<uint8_t> encode_kv6_model(const VehicleModel& model);

// encode_kv6_model, then write_file_atomically. On failure returns false with the
// system's reason in *reason.
bool save_kv6_model(const VehicleModel& model, const std::string& path, std::string* reason);

}  // namespace garagegen
