// Parking spaces (where a vehicle may stand) and blocked boxes (structure that no vehicle
// may overlap), recorded while the garage is drawn and read by vehicle placement.
#pragma once

#include <cstdint>
#include <vector>

namespace garagegen {

struct ParkingSpace {
  int32_t x;       // world x of the bay's middle
  int32_t y;       // world y of the bay's middle
  int32_t z;       // topmost floor voxel under the middle; a vehicle stands from z + 1 up
  int32_t facing;  // from the row's line into the bay: 0 = +x, 1 = -y, 2 = -x, 3 = +y
};

struct BlockedBox {
  int32_t x0, y0, z0;  // lowest corner, inclusive
  int32_t x1, y1, z1;  // highest corner, inclusive
};

// The two lists of a run, filled in drawing order by build_garage.
struct GarageLists {
  std::vector<ParkingSpace> parking_spaces;
  std::vector<BlockedBox> blocked_boxes;
};

// Appends one space holding these values.
void add_parking_space(GarageLists& lists, int32_t x, int32_t y, int32_t z, int32_t facing);

// Appends {x0, y0, z0, x1, y1, z1}, unchanged. Arguments in fill_box's range order.
// REQUIRES: the lower end of each range first.
void add_blocked_box(GarageLists& lists, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1);

// Row builders: bays 18 wide along the row, middles 13 from the line on the side that
// the facing names, z interpolated from z_start at the row's start to z_end at its end.
// A row along x, bays at y_line + 13, facing 3.
void add_space_row_facing3(GarageLists& lists, int32_t x_start, int32_t x_end, int32_t y_line, int32_t z_start,
                           int32_t z_end);
// A row along x, bays at y_line - 13, facing 1; laid backwards when x_start >= x_end.
void add_space_row_facing1(GarageLists& lists, int32_t x_start, int32_t x_end, int32_t y_line, int32_t z_start,
                           int32_t z_end);
// A row along y, bays at x_line + 13, facing 0.
void add_space_row_facing0(GarageLists& lists, int32_t x_line, int32_t y_start, int32_t y_end, int32_t z_start,
                           int32_t z_end);
// A row along y, bays at x_line - 13, facing 2.
void add_space_row_facing2(GarageLists& lists, int32_t x_line, int32_t y_start, int32_t y_end, int32_t z_start,
                           int32_t z_end);

}  // namespace garagegen
