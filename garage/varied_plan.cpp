#include "garage/varied_plan.h"

#include <algorithm>

#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {

bool rects_meet(const PlanRect& a, const PlanRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

PlanRect grown(const PlanRect& a, int32_t m) { return {a.x0 - m, a.y0 - m, a.x1 + m, a.y1 + m}; }

int32_t centred_run(int32_t centre2, int32_t n, int32_t last) {
  if ((centre2 - n + 1) % 2 == 0) return (centre2 - n + 1) / 2;
  return centre2 < last ? (centre2 - n + 2) / 2 : (centre2 - n) / 2;
}

namespace {

bool inside(const PlanRect& inner, const PlanRect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

void plan_decks(VariedPlan& plan, const GarageDesign& d) {
  const PlanRect building{d.building_x0, d.building_y0, d.building_x1, d.building_y1};
  plan.decks.push_back({2, building});
  PlanRect area = building;
  for (int32_t k = 1; k < d.decks; ++k) {
    if (k >= 2) {
      switch (d.outline) {
        case DeckOutline::terrace:
          area.x0 += d.outline_step;
          area.x1 -= d.outline_step;
          break;
        case DeckOutline::straight_stack:
          break;
        case DeckOutline::mixed_sizes: {
          // Each deck steps in at both x ends by its own, growing amount, half a terrace
          // step and more; the even decks at both long sides as well, unless lanes run
          // along them. Both ends alike: the two start areas see the same building.
          const int32_t in = d.outline_step / 2 + 4 * (k - 2);
          area.x0 += in;
          area.x1 -= in;
          if (k % 2 == 0 && d.ramps != RampSystem::wall_ramps) {
            area.y0 += d.outline_step / 2;
            area.y1 -= d.outline_step / 2;
          }
          break;
        }
      }
    }
    plan.decks.push_back({2 + d.storey * k, area});
  }
}

// Every deck above the ground gets a well over every ramp area of the stack.
void add_wells(VariedPlan& plan, const PlanRect& area) {
  for (size_t k = 1; k < plan.decks.size(); ++k) plan.wells.push_back({area, static_cast<int32_t>(k)});
}

// The band of open floor across the whole building that leads to a ramp: it runs across
// every aisle, so the ramp's mouths always open onto a way through.
PlanRect band_across(const GarageDesign& d, const PlanRect& area, bool along_x) {
  if (along_x) return {d.building_x0, area.y0 - 3, d.building_x1, area.y1 + 3};
  return {area.x0 - 3, d.building_y0, area.x1 + 3, d.building_y1};
}

void plan_ramps(VariedPlan& plan, const GarageDesign& d) {
  const PlanRect top = plan.decks.back().area;
  const int32_t w = d.ramp_width;
  const int32_t flights = d.decks - 1;
  switch (d.ramps) {
    case RampSystem::central_well: {
      // Two lanes and a divider of two between them, long enough for a gentle climb but
      // leaving room on the top deck for the mouths.
      // The pair is centred on the building's middle, its own image turned half round.
      const int32_t run = std::min<int32_t>(168, (top.x1 - top.x0 + 1) - 2 * (d.bay_depth + d.aisle));
      const int32_t x0 = centred_run(top.x0 + top.x1, run, kWorldX - 1), x1 = x0 + run - 1;
      const int32_t y0 = centred_run(d.building_y0 + d.building_y1, 2 * w + 2, kWorldY - 1), y1 = y0 + 2 * w + 1;
      for (int32_t k = 0; k < flights; ++k) {
        const int32_t low = plan.decks[k].top, high = plan.decks[k + 1].top;
        plan.ramps.push_back({{x0, y0, x1, y0 + w - 1}, true, true, low, high, k});
        plan.ramps.push_back({{x0, y1 - w + 1, x1, y1}, true, false, low, high, k});
      }
      add_wells(plan, {x0, y0, x1, y1});
      plan.keep_clear.push_back(band_across(d, {x0, y0, x1, y1}, true));
      break;
    }
    case RampSystem::wall_ramps:
    case RampSystem::end_ramps: {
      // Two lanes, each carrying a flight from every deck to the next, stacked a storey
      // apart, so that both ends of every deck have a way up and a way down. Along the
      // walls each lane is the other's image turned half round the building's middle:
      // the first climbs towards growing x, the second back. Across the ends each is the
      // other's mirror image: both climb towards growing y.
      const bool along_x = d.ramps == RampSystem::wall_ramps;
      PlanRect first, second;
      if (along_x) {
        const int32_t x0 = top.x0 + kPlanEdge + d.aisle + 4, x1 = top.x1 - kPlanEdge - d.aisle - 4;
        first = {x0, top.y0 + kPlanEdge, x1, top.y0 + kPlanEdge + w - 1};
        second = {x0, top.y1 - kPlanEdge - w + 1, x1, top.y1 - kPlanEdge};
      } else {
        const int32_t y0 = top.y0 + kPlanEdge + d.aisle + 4, y1 = top.y1 - kPlanEdge - d.aisle - 4;
        first = {top.x0 + kPlanEdge, y0, top.x0 + kPlanEdge + w - 1, y1};
        second = {top.x1 - kPlanEdge - w + 1, y0, top.x1 - kPlanEdge, y1};
      }
      for (int32_t k = 0; k < flights; ++k) {
        const int32_t low = plan.decks[k].top, high = plan.decks[k + 1].top;
        plan.ramps.push_back({first, along_x, true, low, high, k});
        plan.ramps.push_back({second, along_x, !along_x, low, high, k});
      }
      add_wells(plan, first);
      add_wells(plan, second);
      plan.keep_clear.push_back(band_across(d, first, along_x));
      plan.keep_clear.push_back(band_across(d, second, along_x));
      break;
    }
    case RampSystem::helix: {
      const int32_t side = 2 * w + 20;
      const int32_t x0 = centred_run(top.x0 + top.x1, side, kWorldX - 1);
      const int32_t y0 = centred_run(d.building_y0 + d.building_y1, side, kWorldY - 1);
      const PlanRect square{x0, y0, x0 + side - 1, y0 + side - 1};
      plan.helix = {true, square, w};
      add_wells(plan, square);
      plan.keep_clear.push_back(grown(square, 4));
      plan.keep_clear.push_back(band_across(d, square, d.rows == BayRows::along_y));
      break;
    }
  }
}

// Whether the design's ramps are their own image turned half round the building's
// middle (two lanes rising opposite ways), rather than their own mirror image across
// x = 255.5. The stair towers follow the same symmetry.
bool ramps_turn_half_round(const GarageDesign& d) {
  return d.ramps == RampSystem::central_well || d.ramps == RampSystem::wall_ramps;
}

void plan_stairs(VariedPlan& plan, const GarageDesign& d) {
  const PlanRect top = plan.decks.back().area;
  const int32_t in = kPlanEdge + 9;  // the ring's outer edge two voxels inside the wall strip
  const int32_t cy = (d.building_y0 + d.building_y1) / 2, cx = (top.x0 + top.x1) / 2;
  // Lanes across the ends push the towers at the ends inside them.
  const int32_t end_x = top.x0 + in + (d.ramps == RampSystem::end_ramps ? d.ramp_width + 2 : 0);
  // Every garage has a tower in the middle of each team's start area, or as near as the
  // top deck allows: a way between every two decks where the team spawns, so that
  // changing decks costs a team the same short walk whichever deck it starts on, and no
  // team has to cross the building for it.
  const StartArea blue = default_start_areas().front();
  const int32_t area_x = std::max(end_x, (blue.x0 + blue.x1) / 2);
  // One tower of each pair; the other is its image, the building's symmetry applied.
  std::vector<PlanStair> firsts = {{area_x, cy}};
  switch (d.stairs) {
    case StairPlacement::corners:
    case StairPlacement::every_column:
      firsts.insert(firsts.end(), {{top.x0 + in, top.y0 + in}, {top.x0 + in, top.y1 - in}});
      break;
    case StairPlacement::ends:
      // Unless the start area's tower stands there already.
      if (area_x - end_x >= 24) firsts.push_back({end_x, cy});
      break;
    case StairPlacement::beside_ramps:
      // Beside lanes across the ends stand the start areas' towers.
      if (plan.helix.present) {
        firsts.push_back({plan.helix.square.x0 - 12, cy});
      } else if (d.ramps == RampSystem::central_well) {
        firsts.push_back({cx, plan.ramps.front().area.y0 - 13});
      } else if (d.ramps == RampSystem::wall_ramps) {
        firsts.push_back({cx, plan.ramps.front().area.y1 + 12});
      }
      break;
  }
  const bool turn = ramps_turn_half_round(d);
  std::vector<PlanStair> wanted = firsts;
  for (const PlanStair& s : firsts) {
    wanted.push_back(turn ? PlanStair{kWorldX - s.x, kWorldY - s.y, true, true} : PlanStair{kWorldX - s.x, s.y, true});
  }
  const PlanRect room = grown(top, -(kPlanEdge + 1));
  for (const PlanStair& s : wanted) {
    const PlanRect ring{s.x - 6, s.y - 6, s.x + 5, s.y + 5};
    bool clear = inside(ring, room);
    for (const PlanWell& w : plan.wells) clear = clear && !rects_meet(grown(ring, 3), w.area);
    if (plan.helix.present) clear = clear && !rects_meet(grown(ring, 4), plan.helix.square);
    if (!clear) continue;
    plan.stairs.push_back(s);
    plan.keep_clear.push_back(grown(ring, 3));
  }
}

// Which world axis the rows' depth runs along.
struct Axes {
  bool depth_is_x;
};

// The rectangle d0..d1 across the depth, r0..r1 along the rows.
PlanRect axes_rect(const Axes& axes, int32_t d0, int32_t d1, int32_t r0, int32_t r1) {
  return axes.depth_is_x ? PlanRect{d0, r0, d1, r1} : PlanRect{r0, d0, r1, d1};
}

// The facing of a bay whose depth grows towards +d (or -d).
int32_t axes_facing(const Axes& axes, bool towards_plus) {
  if (axes.depth_is_x) return towards_plus ? 0 : 2;
  return towards_plus ? 3 : 1;
}

struct RowLine {
  int32_t line;       // the row's back line along the depth axis
  bool towards_plus;  // its bays lie beyond the line towards +d
};

// Lays the rows across the building's depth: a single row against each edge, double
// rows back to back in between, an aisle beside every row. Column lines stand at the
// backs of the rows.
void plan_grid(VariedPlan& plan, const GarageDesign& d) {
  const Axes axes{d.rows == BayRows::along_y};
  const PlanRect b{d.building_x0, d.building_y0, d.building_x1, d.building_y1};
  const int32_t bd0 = axes.depth_is_x ? b.x0 : b.y0, bd1 = axes.depth_is_x ? b.x1 : b.y1;
  const int32_t br0 = axes.depth_is_x ? b.y0 : b.x0, br1 = axes.depth_is_x ? b.y1 : b.x1;
  const int32_t D = d.bay_depth, A = d.aisle, cw = d.column_size;
  const int32_t d0 = bd0 + kPlanEdge + 1;

  // The rows are laid from the low edge to the middle, then mirrored across it, so that
  // the grid is its own mirror image (and its own image turned half round): mirror(v) is
  // the mirror image of voxel v across the building's middle.
  const int32_t depth_last = axes.depth_is_x ? kWorldX - 1 : kWorldY - 1;
  const auto mirror_d = [&](int32_t v) { return bd0 + bd1 - v; };
  const auto mirror_r = [&](int32_t v) { return br0 + br1 - v; };

  // Across the depth: a single row against each edge, double rows back to back in
  // between, an aisle of at least A beside every row; one double row on the middle when
  // the two halves leave room for it, else an aisle there.
  std::vector<RowLine> rows = {{d0 - 1, true}};
  std::vector<int32_t> lines_d = {bd0}, aisles_d;
  int32_t aisle_start = d0 + D;  // first voxel of the aisle after the last row laid
  int32_t pos = aisle_start + A;
  while (mirror_d(pos + 2 * D + 1) - (pos + 2 * D + 1) - 1 >= A) {
    rows.push_back({pos + D, false});
    rows.push_back({pos + D + 1, true});
    lines_d.push_back(centred_run(2 * (pos + D) + 1, cw, depth_last));
    aisles_d.push_back(centred_run(aisle_start + pos - 1, 1, depth_last));
    aisle_start = pos + 2 * D + 2;
    pos = aisle_start + A;
  }
  const size_t half_rows = rows.size(), half_lines = lines_d.size(), half_aisles = aisles_d.size();
  const int32_t middle = aisle_start + mirror_d(aisle_start);  // the middle, doubled
  if (mirror_d(aisle_start) - aisle_start + 1 >= 2 * A + 2 * D + 2) {
    const int32_t p = centred_run(middle, 2 * D + 2, depth_last);
    rows.push_back({p + D, false});
    rows.push_back({p + D + 1, true});
    // Its columns only when they can stand centred on the middle (an even width).
    const int32_t line = centred_run(2 * (p + D) + 1, cw, depth_last);
    if (2 * line + cw - 1 == 2 * (p + D) + 1) lines_d.push_back(line);
    aisles_d.push_back(centred_run(aisle_start + p - 1, 1, depth_last));
    aisles_d.push_back(centred_run(mirror_d(aisle_start) + mirror_d(p - 1), 1, depth_last));
  } else {
    aisles_d.push_back(centred_run(middle, 1, depth_last));
  }
  for (size_t i = half_rows; i-- > 0;) rows.push_back({mirror_d(rows[i].line), !rows[i].towards_plus});
  for (size_t i = half_lines; i-- > 0;) lines_d.push_back(mirror_d(lines_d[i]) - cw + 1);
  for (size_t i = half_aisles; i-- > 0;) aisles_d.push_back(mirror_d(aisles_d[i]));
  plan.column_lines_d = lines_d;
  plan.aisle_centres = aisles_d;

  // Along the rows, between cross aisles at both ends: a column gap, then a span of
  // bays_per_span bays, and again, up to the middle, where the innermost spans of the two
  // halves meet as one, with one more bay across the middle when there is room for it
  // (a voxel wider when that centres it).
  const int32_t gap = cw + 2, W = d.bay_width;
  struct BaySlot {
    int32_t start, width;
  };
  std::vector<BaySlot> slots;
  std::vector<int32_t> lines_r;
  int32_t r = br0 + kPlanEdge + 1 + A;
  const auto in_low_half = [&](int32_t last_voxel) { return last_voxel < mirror_r(last_voxel); };
  while (in_low_half(r + gap + W - 1)) {
    lines_r.push_back(r + 1);
    r += gap;
    for (int32_t i = 0; i < d.bays_per_span && in_low_half(r + W - 1); ++i) {
      slots.push_back({r, W});
      r += W;
    }
  }
  if (!lines_r.empty()) {
    while (in_low_half(r + W - 1)) {
      slots.push_back({r, W});
      r += W;
    }
  }
  const size_t half_slots = slots.size();
  const int32_t strip = mirror_r(r) - r + 1;  // between the halves' innermost bays
  const int32_t middle_w = W + ((strip - W) & 1);
  if (!lines_r.empty() && strip >= middle_w) slots.push_back({r + (strip - middle_w) / 2, middle_w});
  for (size_t i = lines_r.size(); i-- > 0;) lines_r.push_back(mirror_r(lines_r[i]) - cw + 1);
  for (size_t i = half_slots; i-- > 0;) slots.push_back({mirror_r(slots[i].start) - W + 1, W});
  plan.column_lines_r = lines_r;

  for (int32_t c_d : plan.column_lines_d) {
    for (int32_t c_r : plan.column_lines_r) {
      plan.columns.push_back({axes_rect(axes, c_d, c_d + cw - 1, c_r, c_r + cw - 1)});
    }
  }

  for (size_t k = 0; k < plan.decks.size(); ++k) {
    const PlanRect deck = plan.decks[k].area;
    const PlanRect room = grown(deck, -(kPlanEdge + 1));
    const int32_t room_r0 = axes.depth_is_x ? room.y0 : room.x0, room_r1 = axes.depth_is_x ? room.y1 : room.x1;
    for (const RowLine& row : rows) {
      const int32_t bay_d0 = row.towards_plus ? row.line + 1 : row.line - D;
      const int32_t mid_d = row.towards_plus ? row.line + D / 2 : row.line - D / 2;
      for (const BaySlot& slot : slots) {
        const int32_t start = slot.start;
        const PlanRect rect = axes_rect(axes, bay_d0, bay_d0 + D - 1, start, start + slot.width - 1);
        if (!inside(rect, room)) continue;
        // Cross aisles at both row ends of every deck, however far it steps in.
        if (start < room_r0 + A || start + slot.width - 1 > room_r1 - A) continue;
        bool clear = true;
        for (const PlanRect& k_c : plan.keep_clear) clear = clear && !rects_meet(rect, k_c);
        if (!clear) continue;
        const int32_t mid_r = start + slot.width / 2;
        const int32_t x = axes.depth_is_x ? mid_d : mid_r, y = axes.depth_is_x ? mid_r : mid_d;
        const ParkingSpace space{x, y, plan.decks[k].top, axes_facing(axes, row.towards_plus)};
        plan.bays.push_back({space, rect, static_cast<int32_t>(k)});
      }
    }
  }
}

}  // namespace

VariedPlan plan_varied_garage(const GarageDesign& design) {
  VariedPlan plan;
  plan_decks(plan, design);
  plan_ramps(plan, design);
  plan_stairs(plan, design);
  plan_grid(plan, design);
  return plan;
}

}  // namespace garagegen
