#include "garage/parking_spaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace garagegen {
namespace {

std::vector<int32_t> field_of(const GarageLists& lists, int32_t ParkingSpace::*member) {
  std::vector<int32_t> values;
  for (const ParkingSpace& space : lists.parking_spaces) values.push_back(space.*member);
  return values;
}

std::vector<int32_t> arithmetic(int32_t first, int32_t step, int count) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(first + step * i);
  return values;
}

TEST(AddSpaceRowFacing3, FillsAWallRowFromItsStart) {
  GarageLists lists;
  add_space_row_facing3(lists, 29, 482, 12, 2, 2);
  ASSERT_EQ(lists.parking_spaces.size(), 25u);
  EXPECT_EQ(field_of(lists, &ParkingSpace::x), arithmetic(38, 18, 25));  // 38, 56, ..., 470
  EXPECT_EQ(field_of(lists, &ParkingSpace::y), std::vector<int32_t>(25, 25));
  EXPECT_EQ(field_of(lists, &ParkingSpace::z), std::vector<int32_t>(25, 2));
  EXPECT_EQ(field_of(lists, &ParkingSpace::facing), std::vector<int32_t>(25, 3));
}

TEST(AddSpaceRowFacing1, LaysBackwardsWhenTheStartIsHigher) {
  GarageLists lists;
  add_space_row_facing1(lists, 482, 29, 500, 2, 2);
  ASSERT_EQ(lists.parking_spaces.size(), 25u);
  EXPECT_EQ(field_of(lists, &ParkingSpace::x), arithmetic(473, -18, 25));  // 473, 455, ..., 41
  EXPECT_EQ(field_of(lists, &ParkingSpace::y), std::vector<int32_t>(25, 487));
  EXPECT_EQ(field_of(lists, &ParkingSpace::z), std::vector<int32_t>(25, 2));
  EXPECT_EQ(field_of(lists, &ParkingSpace::facing), std::vector<int32_t>(25, 1));
}

TEST(AddSpaceRowFacing0And2, LayTheSameRailRowsOnBothSides) {
  GarageLists near, far;
  add_space_row_facing0(near, 3, 38, 474, 2, 2);
  add_space_row_facing2(far, 508, 38, 474, 2, 2);
  ASSERT_EQ(near.parking_spaces.size(), 24u);
  ASSERT_EQ(far.parking_spaces.size(), 24u);
  EXPECT_EQ(field_of(near, &ParkingSpace::x), std::vector<int32_t>(24, 16));
  EXPECT_EQ(field_of(far, &ParkingSpace::x), std::vector<int32_t>(24, 495));
  EXPECT_EQ(field_of(near, &ParkingSpace::y), arithmetic(47, 18, 24));  // 47, 65, ..., 461
  EXPECT_EQ(field_of(far, &ParkingSpace::y), arithmetic(47, 18, 24));
  EXPECT_EQ(field_of(near, &ParkingSpace::facing), std::vector<int32_t>(24, 0));
  EXPECT_EQ(field_of(far, &ParkingSpace::facing), std::vector<int32_t>(24, 2));
}

TEST(AddSpaceRowFacing3, InterpolatesTheRampHeightAtEachMiddle) {
  struct Case {
    int32_t y_line, z_start, z_end;
    std::vector<int32_t> z;
  };
  const Case cases[] = {
      {176, 19, 3, {18, 16, 14, 12, 11, 9, 7, 5, 4}},  // the -x-rising ramp of level 0, falling along x
      {256, 3, 19, {3, 5, 7, 9, 10, 12, 14, 16, 17}},  // the +x-rising ramp of level 0
  };
  for (const Case& c : cases) {
    GarageLists lists;
    add_space_row_facing3(lists, 174, 338, c.y_line, c.z_start, c.z_end);
    EXPECT_EQ(field_of(lists, &ParkingSpace::x), arithmetic(183, 18, 9));  // a row 174..338 holds 9
    EXPECT_EQ(field_of(lists, &ParkingSpace::z), c.z) << c.y_line;
    EXPECT_EQ(field_of(lists, &ParkingSpace::y), std::vector<int32_t>(9, c.y_line + 13));
  }
}

TEST(AddSpaceRowFacing1, InterpolatesFromTheRowStartInBothDirections) {
  // Forwards on a ramp: the same heights as facing 3, 13 on the other side of the line.
  GarageLists forwards;
  add_space_row_facing1(forwards, 174, 338, 255, 19, 3);
  EXPECT_EQ(field_of(forwards, &ParkingSpace::z), (std::vector<int32_t>{18, 16, 14, 12, 11, 9, 7, 5, 4}));
  EXPECT_EQ(field_of(forwards, &ParkingSpace::y), std::vector<int32_t>(9, 242));
  // Backwards, p - a and b - a are both negative: from 338 (z 3) down to 174 (z 19) the
  // middles 329, 311, ..., 185 get 3 + 16 * (p - 338) / (174 - 338), truncated.
  GarageLists backwards;
  add_space_row_facing1(backwards, 338, 174, 255, 3, 19);
  EXPECT_EQ(field_of(backwards, &ParkingSpace::x), arithmetic(329, -18, 9));
  EXPECT_EQ(field_of(backwards, &ParkingSpace::z), (std::vector<int32_t>{3, 5, 7, 9, 10, 12, 14, 16, 17}));
}

TEST(RowBuilders, CountBaysByTheRowLength) {
  struct Case {
    int32_t start, end;
    size_t bays;
    int32_t first_middle;
  };
  const Case cases[] = {
      {100, 116, 0, 0},    // b - a = 16: too short for one bay
      {100, 117, 1, 109},  // b - a = 17: exactly one bay, at a + 9
      {100, 135, 2, 109},  // 36 voxels: two bays
      {120, 100, 0, 0},    // start above the end: nothing
      {100, 100, 0, 0},    // a single voxel
  };
  for (const Case& c : cases) {
    GarageLists x3, x1, y0, y2;
    add_space_row_facing3(x3, c.start, c.end, 50, 2, 2);
    add_space_row_facing0(y0, 50, c.start, c.end, 2, 2);
    add_space_row_facing2(y2, 50, c.start, c.end, 2, 2);
    EXPECT_EQ(x3.parking_spaces.size(), c.bays) << c.start << ".." << c.end;
    EXPECT_EQ(y0.parking_spaces.size(), c.bays);
    EXPECT_EQ(y2.parking_spaces.size(), c.bays);
    if (c.bays > 0) {
      EXPECT_EQ(x3.parking_spaces[0].x, c.first_middle);
      EXPECT_EQ(y0.parking_spaces[0].y, c.first_middle);
      EXPECT_EQ(y0.parking_spaces[0].x, 63);
      EXPECT_EQ(y2.parking_spaces[0].x, 37);
    }
    if (c.start < c.end) {
      add_space_row_facing1(x1, c.start, c.end, 50, 2, 2);
      EXPECT_EQ(x1.parking_spaces.size(), c.bays);
    }
  }
  // Backwards: x_start = x_end yields nothing; a row of 18k + 1 voxels holds k bays
  // (one fewer than forwards only when b - a + 1 is a multiple of 18).
  GarageLists same, back18, back17;
  add_space_row_facing1(same, 200, 200, 50, 2, 2);
  add_space_row_facing1(back18, 200, 182, 50, 2, 2);
  add_space_row_facing1(back17, 200, 183, 50, 2, 2);
  EXPECT_EQ(same.parking_spaces.size(), 0u);
  ASSERT_EQ(back18.parking_spaces.size(), 1u);
  EXPECT_EQ(back18.parking_spaces[0].x, 191);
  EXPECT_EQ(back17.parking_spaces.size(), 0u);
}

TEST(RowBuilders, MirrorForwardsAndBackwardsRows) {
  // A row forwards from a to b and one backwards from 511 - a to 511 - b: mirrored middles.
  GarageLists forwards, backwards;
  add_space_row_facing3(forwards, 29, 482, 12, 2, 2);
  add_space_row_facing1(backwards, 511 - 29, 511 - 482, 500, 2, 2);
  ASSERT_EQ(forwards.parking_spaces.size(), backwards.parking_spaces.size());
  for (size_t i = 0; i < forwards.parking_spaces.size(); ++i) {
    EXPECT_EQ(backwards.parking_spaces[i].x, 511 - forwards.parking_spaces[i].x);
  }
}

TEST(AddBlockedBox, StoresCornerByCorner) {
  GarageLists lists;
  add_blocked_box(lists, 36, 43, 12, 19, 0, 27);
  ASSERT_EQ(lists.blocked_boxes.size(), 1u);
  const BlockedBox& box = lists.blocked_boxes[0];
  EXPECT_EQ(box.x0, 36);
  EXPECT_EQ(box.y0, 12);
  EXPECT_EQ(box.z0, 0);
  EXPECT_EQ(box.x1, 43);
  EXPECT_EQ(box.y1, 19);
  EXPECT_EQ(box.z1, 27);
  // Stored unchanged, not sorted.
  add_blocked_box(lists, 9, 1, 8, 2, 7, 3);
  EXPECT_EQ(lists.blocked_boxes[1].x0, 9);
  EXPECT_EQ(lists.blocked_boxes[1].z1, 3);
}

}  // namespace
}  // namespace garagegen
