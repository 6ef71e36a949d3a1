// The sample vehicles that ship in pg_cars/1337101_rot90: twelve road vehicles modelled
// procedurally, so that a first map has cars without any model files of one's own.
//
// Model axes: x across the vehicle (width), y along it (length; y = 0 the rear, the
// front at the largest y), z up (z = 0 the bottom of the tyres). With the rotation code 1
// that the directory's name gives, the model's y axis lies along the depth of every bay,
// and in the 100 of 128 vehicles that are turned end for end the front points towards
// the bay's back line (parked nose in).
//
// Every column of a model is one solid run, and each cell that no face shows takes the
// colour of the nearest shown cell above it: that is what the KV6 reader rebuilds from a
// file that lists only the shown cells, so the files give these models back exactly.
#pragma once

#include <string>
#include <vector>

#include "vehicles/vehicle_model.h"

namespace garagegen {

inline constexpr int kSampleMaxWidth = 16;   // x: fits an 18-wide bay
inline constexpr int kSampleMaxLength = 24;  // y: fits a 26-deep bay
inline constexpr int kSampleMaxHeight = 10;  // z

struct SampleVehicle {
  std::string name;  // file name without ".kv6"
  VehicleModel model;
};

// The twelve sample vehicles, always the same, in a fixed order.
std::vector<SampleVehicle> make_sample_vehicles();

// Writes every sample vehicle as directory/<name>.kv6. The directory must exist. On
// failure returns false with the path and the system's reason in *reason.
bool write_sample_vehicles(const std::string& directory, std::string* reason);

}  // namespace garagegen
