// The plan of a varied garage: where its decks, ramps, stairs, columns and candidate
// bays lie, worked out from a design before anything is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "garage/garage_design.h"
#include "garage/parking_spaces.h"

namespace garagegen {

struct PlanRect {
  int32_t x0, y0, x1, y1;  // inclusive
};

// True when the two rectangles share at least one column.
bool rects_meet(const PlanRect& a, const PlanRect& b);

// a grown by m on every side.
PlanRect grown(const PlanRect& a, int32_t m);

struct PlanDeck {
  int32_t top;    // z of the deck's top voxel
  PlanRect area;  // its floor; for the ground deck, the building's ground floor
};

// A straight ramp from one deck to the next.
struct PlanRamp {
  PlanRect area;
  bool along_x;    // climbs along x (else along y)
  bool rises_up;   // climbs towards growing x (or y)
  int32_t low_top, high_top;  // the deck tops it leaves and reaches
  int32_t deck;               // the deck it leaves (its tint)
};

// A square spiral ramp around a solid core, one turn per storey, entered at its low-x,
// low-y corner on every deck.
struct PlanHelix {
  bool present = false;
  PlanRect square{};
  int32_t ring = 0;  // width of the ring
};

// A hole cut through one deck.
struct PlanWell {
  PlanRect area;
  int32_t deck;
};

// A stair tower: a column X - 4 .. X + 3 with a spiral stair on the ring X - 6 .. X + 5
// around it (and the same in y). A tower flipped in x is the mirror image, across the
// ring's middle x = X - 0.5, of one that is not: it winds the other way. Flipped in both
// x and y, it is the same tower turned half round.
struct PlanStair {
  int32_t x, y;
  bool flip_x = false, flip_y = false;
};

struct PlanColumn {
  PlanRect area;
};

struct PlanBay {
  ParkingSpace space;
  PlanRect rect;  // the whole bay
  int32_t deck;
};

struct VariedPlan {
  std::vector<PlanDeck> decks;        // ground deck first
  std::vector<PlanRamp> ramps;
  PlanHelix helix;
  std::vector<PlanWell> wells;
  std::vector<PlanRect> keep_clear;   // open floor: bands to the ramps, room around stairs
  std::vector<PlanStair> stairs;
  std::vector<PlanColumn> columns;    // the grid, before dropping those in the way
  std::vector<int32_t> column_lines_d;  // column lines across the depth axis
  std::vector<int32_t> column_lines_r;  // and along the rows
  std::vector<int32_t> aisle_centres;   // across the depth axis, for the light bars
  std::vector<PlanBay> bays;          // candidates, in the order they are recorded
};

// The first voxel of a run of n voxels whose middle is centre2 / 2 (centre2 the middle
// doubled), moved half a voxel towards the middle of 0 .. last when the run cannot be
// centred there exactly: runs placed so about mirror-image middles are mirror images
// across last / 2.
int32_t centred_run(int32_t centre2, int32_t n, int32_t last);

inline constexpr int32_t kPlanEdge = 2;  // width of the wall strip along a deck's edges

// Works out the plan of design (a varied design: not the classic one).
VariedPlan plan_varied_garage(const GarageDesign& design);

}  // namespace garagegen
