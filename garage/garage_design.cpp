#include "garage/garage_design.h"

#include <algorithm>

#include "garage/varied_plan.h"
#include "support/number_format.h"
#include "support/random.h"
#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {

namespace {

constexpr int64_t kUpperDeckColumnBudget = 480000;

constexpr int64_t kBayTarget = 330;

// One choice among count values, from the design's own generator.
int32_t pick(RandomState& choices, int32_t count) {
  return static_cast<int32_t>(lcg_next(choices) % static_cast<uint32_t>(count));
}

const char* outline_name(DeckOutline outline) {
  switch (outline) {
    case DeckOutline::terrace:
      return "terrace";
    case DeckOutline::straight_stack:
      return "straight stack";
    case DeckOutline::mixed_sizes:
      return "decks of mixed sizes";
  }
  return "";
}

const char* ramps_name(RampSystem ramps) {
  switch (ramps) {
    case RampSystem::central_well:
      return "central well ramps";
    case RampSystem::wall_ramps:
      return "ramps along the walls";
    case RampSystem::helix:
      return "helix ramps";
    case RampSystem::end_ramps:
      return "ramps across the ends";
  }
  return "";
}

GarageDesign draw_design(RandomState& choices) {
  GarageDesign d{};
  d.decks = 2 + pick(choices, 3);
  // A four-deck garage keeps its top deck at 50 or lower, so that the tallest vehicle
  // (10 voxels) stands below the world's top voxel, which vehicles never fill.
  d.storey = d.decks == 4 ? 14 + pick(choices, 3) : 14 + pick(choices, 4);
  d.outline = static_cast<DeckOutline>(pick(choices, 3));
  // Over the ground deck alone every outline is the same building: call it a stack.
  if (d.decks == 2) d.outline = DeckOutline::straight_stack;
  d.outline_step = 24 + 8 * pick(choices, 3);
  // Fewer decks need a larger footprint for 300 bays; every footprint reaches into both
  // start areas (x 16..128 and 384..495) on its first upper deck. The building's x ends
  // stand as far from the lot's edges as each other (the farther of two draws), so that
  // the two teams' start areas see the same garage.
  const int32_t margin_choices = d.decks == 2 ? 2 : d.decks == 3 ? 4 : 6;
  const int32_t x_margin = pick(choices, margin_choices);
  d.building_x0 = 16 + 16 * std::max(x_margin, pick(choices, margin_choices));
  d.building_x1 = kWorldX - 1 - d.building_x0;
  const int32_t y_choices = d.decks == 2 ? 2 : 4;
  const int32_t y0_margin = pick(choices, y_choices), y1_margin = pick(choices, y_choices);
  d.ramps = static_cast<RampSystem>(pick(choices, 4));
  // Two lanes rising opposite ways make the building its own image turned half round the
  // lot's middle, which needs its long sides as far from the lot's edges as each other;
  // a building that is its own mirror image across x = 255.5 may leave more ground on one
  // long side than on the other.
  if (d.ramps == RampSystem::central_well || d.ramps == RampSystem::wall_ramps) {
    d.building_y0 = 16 * std::max(y0_margin, y1_margin);
    d.building_y1 = kWorldY - 1 - d.building_y0;
  } else {
    d.building_y0 = 16 * y0_margin;
    d.building_y1 = kWorldY - 1 - 16 * y1_margin;
  }
  switch (d.ramps) {
    case RampSystem::central_well:
      d.ramp_width = 20 + 4 * pick(choices, 3);
      break;
    case RampSystem::wall_ramps:
    case RampSystem::end_ramps:
      d.ramp_width = 18 + 3 * pick(choices, 3);
      break;
    case RampSystem::helix:
      d.ramp_width = 16 + 2 * pick(choices, 3);
      break;
  }
  d.stairs = static_cast<StairPlacement>(1 + pick(choices, 3));
  d.column_size = 4 + pick(choices, 5);
  d.bays_per_span = 2 + pick(choices, 3);
  d.bay_width = 18 + pick(choices, 3);
  d.bay_depth = 26 + pick(choices, 3);
  d.aisle = 16 + 2 * pick(choices, 5);
  d.rows = static_cast<BayRows>(pick(choices, 2));
  d.walls = static_cast<WallStyle>(pick(choices, 3));
  d.roof = static_cast<RoofStyle>(1 + pick(choices, 3));
  // The classic palette is left out, so a varied design is never the classic one.
  d.palette = static_cast<Palette>(1 + pick(choices, 4));
  return d;
}

// Columns of upper deck: the floor area that, with its slab's top and underside both on
// show, decides most of the map file's size. The classic garage has 543,744.
int64_t upper_deck_columns(const VariedPlan& plan) {
  int64_t columns = 0;
  for (size_t k = 1; k < plan.decks.size(); ++k) {
    const PlanRect& a = plan.decks[k].area;
    columns += int64_t{a.x1 - a.x0 + 1} * (a.y1 - a.y0 + 1);
  }
  return columns;
}

// Whether a stair tower stands wholly inside each start area: the top deck reaches into
// both, and every deck has its way up and down where the teams spawn.
bool towers_in_start_areas(const VariedPlan& plan) {
  for (const StartArea& area : default_start_areas()) {
    bool found = false;
    for (const PlanStair& s : plan.stairs) {
      found = found || (s.x - 6 >= area.x0 && s.x + 5 <= area.x1 && s.y - 6 >= area.y0 && s.y + 5 <= area.y1);
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

bool varied_design_fits(const GarageDesign& d) {
  const VariedPlan plan = plan_varied_garage(d);
  return upper_deck_columns(plan) <= kUpperDeckColumnBudget && static_cast<int64_t>(plan.bays.size()) >= kBayTarget &&
         towers_in_start_areas(plan);
}

GarageDesign choose_varied_design(int32_t seed) {
  // A generator of the design's own: the LCG alone, started from the seed's pattern, so
  // the main stream (floor shade, placement) draws exactly as in a classic run. Choices
  // that do not fit are drawn again from the same generator.
  RandomState choices;
  lcg_swap_seed(choices, static_cast<uint32_t>(seed));
  // Neighbouring seeds start the LCG on neighbouring states, whose first outputs differ
  // little in their low digits; restarting it from its first output spreads them.
  lcg_swap_seed(choices, lcg_next(choices));
  for (int attempt = 0; attempt < 256; ++attempt) {
    const GarageDesign d = draw_design(choices);
    if (varied_design_fits(d)) return d;
  }
  // Not met: over 400,000 seeds the most redraws one needed was 14. A seed must still
  // give a garage that plays.
  return kFallbackVariedDesign;
}

std::string describe_design(const GarageDesign& design, const GarageSummary& summary) {
  return std::to_string(design.decks) + " " + noun_for(design.decks, "deck") + ", " + outline_name(design.outline) +
         ", " + ramps_name(design.ramps) + ", columns " + std::to_string(summary.column_lines_x) + " x " +
         std::to_string(summary.column_lines_y) + ", " + std::to_string(summary.bays) + " " +
         noun_for(summary.bays, "bay");
}

}  // namespace garagegen
