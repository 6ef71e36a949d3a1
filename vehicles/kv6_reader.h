// The KV6 model reader. Trusts nothing in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vehicles/vehicle_model.h"

namespace garagegen {

struct Kv6Sizes {
  int32_t xsize, ysize, zsize;
};

// The grid sizes from a KV6 header, when the bytes begin with a well-formed header whose
// sizes are positive and within the reader's limits; nothing otherwise. Lets a caller
// check a memory budget before any grid is allocated.
std::optional<Kv6Sizes> read_kv6_sizes(std::span<const uint8_t> bytes);

// The model that the bytes of a KV6 file hold, each column filled from its topmost
// listed voxel down to its lowest; nothing for a file that is not a sound model.
std::optional<VehicleModel> parse_kv6_model(std::span<const uint8_t> bytes);

// read_whole_file, then parse_kv6_model.
std::optional<VehicleModel> load_kv6_model(const std::string& path);

}  // namespace garagegen
