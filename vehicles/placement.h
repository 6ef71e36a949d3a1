// Vehicle placement: puts models from the vehicle library into the garage's parking
// spaces, in clusters, turned to each bay, most of them end for end, optionally tinted,
// and never overlapping a blocked box of the structure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "garage/parking_spaces.h"
#include "support/random.h"
#include "vehicles/vehicle_model.h"
#include "world/voxel_world.h"

namespace garagegen {

// The box a turned model covers at a space, all bounds inclusive.
struct FootprintBox {
  int32_t x0, y0;  // lowest x, lowest y
  int32_t x1, y1;  // highest x, highest y
  int32_t z0, z1;  // lowest z (the base), highest z
};

// Per-channel tint factors, each from 170 to 256 (256 keeps the channel).
struct RecolorFactors {
  int32_t red, green, blue;
};

// How a facing turns the model: cell (i, j) moves a*i + b*j along world x and c*i + d*j
// along world y. Facing 0..3 sends the model's +x along world +x, -y, -x, +y.
struct FacingRow {
  int32_t a, b, c, d;
};
inline constexpr FacingRow kFacingTable[4] = {
    {1, 0, 0, 1},    // 0: +x stays +x
    {0, 1, -1, 0},   // 1: +x goes to -y
    {-1, 0, 0, -1},  // 2: half a turn
    {0, -1, 1, 0},   // 3: +x goes to +y
};

// The facing table's row for facing modulo 4 (negative facings wrap too).
const FacingRow& facing_row(int32_t facing);

// The box that model covers when stamped at space point (x, y) with its bottom layer at
// base_z, turned by facing. Empty model cells count; the box is not clipped to the world.
FootprintBox vehicle_footprint(const VehicleModel& model, int32_t x, int32_t y, int32_t base_z, int32_t facing);

// Colour c tinted by factors; near-greys (red and green both within 7 of blue) unchanged.
VoxelColor tint_color(VoxelColor c, const RecolorFactors& factors);

// Writes the turned model into world, cell (xsize / 2, ysize / 2) on (x, y). The bottom
// layer also fills the empty voxels from ground_z up to base_z; higher layers overwrite.
// Cells outside x, y 0..511 or z 0..62 are skipped. factors null: no tint.
void stamp_vehicle(VoxelWorld& world, const VehicleModel& model, int32_t x, int32_t y, int32_t base_z, int32_t facing,
                   int32_t ground_z, const RecolorFactors* factors);

// Distance of a candidate space to the group's anchor: dx^2 + dy^2 + 22500 dz^2, where
// dz = anchor z - candidate z counts only when it is 3 or more. Differences beyond
// 2^24 are clamped (far past the world) so that the sum cannot overflow.
int64_t anchor_distance(int32_t anchor_x, int32_t anchor_y, int32_t anchor_z, const ParkingSpace& candidate);

// True when a model zsize high, standing on floor voxel space_z, would reach z 62 or up.
bool is_too_tall(const VehicleModel& model, int32_t space_z);

// Index of the first box in list order that overlaps box (touching counts), or -1.
int32_t find_blocking_box(const std::vector<BlockedBox>& boxes, const FootprintBox& box);

// What one attempt did, for callers that check or count placements.
struct PlacementRecord {
  ParkingSpace space;  // the space used up
  int32_t model;       // index into the models
  int32_t facing;      // 0..3, space facing + flip + rotation code
  FootprintBox box;    // the footprint tested
  int32_t blocked_by;  // index of the blocked box that kept it out; -1 = placed
};

struct PlacementResult {
  int32_t attempts = 0;  // spaces visited (and used up)
  int32_t placed = 0;    // vehicles stamped
  std::vector<PlacementRecord> records;  // one per attempt, in order
};

// Makes min(vehicle_count, spaces) attempts, each using up one space of lists, and
// stamps every vehicle whose footprint meets no blocked box. grouping is the chance that
// the next vehicle continues the current group; recolor non-zero tints each vehicle.
// rotations[m] is model m's rotation code (quarter turns; 0 where missing). Prints
// "Attempting to occupy ..." and "Placed ... cars" to out. Draws from random in a fixed
// order per attempt: shuffle seed, model (1 to 11 draws), flip, factors (with recolor),
// group test. With no model nothing is attempted (the caller never asks for that).
PlacementResult place_vehicles(VoxelWorld& world, GarageLists& lists, RandomState& random,
                               const std::vector<VehicleModel>& models, const std::vector<int32_t>& rotations,
                               int32_t vehicle_count, float grouping, int recolor, FILE* out = stdout);

}  // namespace garagegen
