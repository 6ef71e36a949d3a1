#include "garage/parking_spaces.h"

namespace garagegen {

namespace {

enum class RowAxis { kAlongX, kAlongY };

// The floor height under the bay whose middle is at p on a row from a to b. Evaluated
// in double in exactly this order (quotient, product, sum), then truncated: on a ramp
// this rounding decides the height that a vehicle stands on. p lies between a and b,
// so the result lies between z_a and z_b and the truncation cannot overflow.
int32_t row_height(int32_t p, int32_t a, int32_t b, int32_t z_a, int32_t z_b) {
  double quotient = (static_cast<double>(p) - a) / (static_cast<double>(b) - a);
  double product = (static_cast<double>(z_b) - z_a) * quotient;
  return static_cast<int32_t>(static_cast<double>(z_a) + product);
}

void append_bay(GarageLists& lists, RowAxis axis, int32_t along, int32_t across, int32_t z, int32_t facing) {
  if (axis == RowAxis::kAlongX) {
    add_parking_space(lists, along, across, z, facing);
  } else {
    add_parking_space(lists, across, along, z, facing);
  }
}

// Bays from a towards b: middles at a + 9, a + 27, ... while the bay ends by b. The
// loop runs in 64-bit so no argument can overflow it.
void lay_row_forwards(GarageLists& lists, RowAxis axis, int32_t a, int32_t b, int32_t across, int32_t z_a,
                      int32_t z_b, int32_t facing) {
  for (int64_t p = int64_t{a} + 9; p + 9 <= int64_t{b} + 1; p += 18) {
    int32_t middle = static_cast<int32_t>(p);
    append_bay(lists, axis, middle, across, row_height(middle, a, b, z_a, z_b), facing);
  }
}

// Bays from a down towards b: middles at a - 9, a - 27, ... while the bay ends by b.
void lay_row_backwards(GarageLists& lists, RowAxis axis, int32_t a, int32_t b, int32_t across, int32_t z_a,
                       int32_t z_b, int32_t facing) {
  for (int64_t p = int64_t{a} - 9; p - 9 >= int64_t{b}; p -= 18) {
    int32_t middle = static_cast<int32_t>(p);
    append_bay(lists, axis, middle, across, row_height(middle, a, b, z_a, z_b), facing);
  }
}

int32_t offset_line(int32_t line, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(line) + static_cast<uint32_t>(offset));
}

}  // namespace

void add_parking_space(GarageLists& lists, int32_t x, int32_t y, int32_t z, int32_t facing) {
  lists.parking_spaces.push_back(ParkingSpace{x, y, z, facing});
}

void add_blocked_box(GarageLists& lists, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1) {
  lists.blocked_boxes.push_back(BlockedBox{x0, y0, z0, x1, y1, z1});
}

void add_space_row_facing3(GarageLists& lists, int32_t x_start, int32_t x_end, int32_t y_line, int32_t z_start,
                           int32_t z_end) {
  lay_row_forwards(lists, RowAxis::kAlongX, x_start, x_end, offset_line(y_line, 13), z_start, z_end, 3);
}

void add_space_row_facing1(GarageLists& lists, int32_t x_start, int32_t x_end, int32_t y_line, int32_t z_start,
                           int32_t z_end) {
  if (x_start < x_end) {
    lay_row_forwards(lists, RowAxis::kAlongX, x_start, x_end, offset_line(y_line, -13), z_start, z_end, 1);
  } else {
    lay_row_backwards(lists, RowAxis::kAlongX, x_start, x_end, offset_line(y_line, -13), z_start, z_end, 1);
  }
}

void add_space_row_facing0(GarageLists& lists, int32_t x_line, int32_t y_start, int32_t y_end, int32_t z_start,
                           int32_t z_end) {
  lay_row_forwards(lists, RowAxis::kAlongY, y_start, y_end, offset_line(x_line, 13), z_start, z_end, 0);
}

void add_space_row_facing2(GarageLists& lists, int32_t x_line, int32_t y_start, int32_t y_end, int32_t z_start,
                           int32_t z_end) {
  lay_row_forwards(lists, RowAxis::kAlongY, y_start, y_end, offset_line(x_line, -13), z_start, z_end, 2);
}

}  // namespace garagegen
