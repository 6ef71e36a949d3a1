#include "garage/varied_garage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "garage/palettes.h"
#include "garage/stair_ring.h"
#include "garage/varied_plan.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

constexpr VoxelColor kCarve = 0;

// fill_box clipped to the world, so that a plan near an edge never writes outside it.
void box(VoxelWorld& world, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, VoxelColor c) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), z0 = std::max(z0, 0);
  x1 = std::min(x1, kWorldX - 1), y1 = std::min(y1, kWorldY - 1), z1 = std::min(z1, kWorldZ - 1);
  if (x0 > x1 || y0 > y1 || z0 > z1) return;
  fill_box(world, x0, x1, y0, y1, z0, z1, c);
}

void box(VoxelWorld& world, const PlanRect& r, int32_t z0, int32_t z1, VoxelColor c) {
  box(world, r.x0, r.x1, r.y0, r.y1, z0, z1, c);
}

// The shades shade_at gives, 0 .. kShades - 1.
constexpr int32_t kShades = 21;

// The shade of (x, y) as a small whole number, 0 to 20 for the field's 5..25.
int32_t shade_at(const FloorShadeField& field, int32_t x, int32_t y) {
  const float v = field.values[static_cast<size_t>(x) * 512 + static_cast<size_t>(y)];
  if (!(v >= 5.0f && v <= 25.0f)) return 0;
  return static_cast<int32_t>(v) - 5;
}

// A floor slab, clipped to the world: columns x0..x1 of rows y0..y1, voxels z0..z1, each
// in base shaded by the field.
struct Slab {
  int32_t x0, x1, y0, y1, z0, z1;
  VoxelColor base;
};

// The slab over r, clipped to the world, added to slabs unless it draws nothing.
void add_slab(std::vector<Slab>& slabs, const PlanRect& r, int32_t z0, int32_t z1, VoxelColor base) {
  const Slab slab{std::max(r.x0, 0), std::min(r.x1, kWorldX - 1), std::max(r.y0, 0), std::min(r.y1, kWorldY - 1),
                  std::max(z0, 0), z1, base};
  if (slab.x0 > slab.x1 || slab.y0 > slab.y1 || slab.z0 > slab.z1) return;
  slabs.push_back(slab);
}

// The slabs of a garage and the shades each holds, found by blocks of the field's columns.
constexpr int kShadeBlocks = kMaxRangeThreads;
struct Slabs {
  VoxelWorld* world;
  const FloorShadeField* field;
  const std::vector<Slab>* list;
  std::vector<std::array<bool, kShades>> present;  // block * list size + slab: the shades seen
};

void find_slab_shades(void* context, int first_block, int end_block) {
  Slabs& slabs = *static_cast<Slabs*>(context);
  const std::vector<Slab>& list = *slabs.list;
  for (int block = first_block; block < end_block; ++block) {
    const int32_t bx0 = kWorldX * block / kShadeBlocks, bx1 = kWorldX * (block + 1) / kShadeBlocks - 1;
    for (size_t k = 0; k < list.size(); ++k) {
      const Slab& slab = list[k];
      std::array<bool, kShades>& present = slabs.present[static_cast<size_t>(block) * list.size() + k];
      for (int32_t x = std::max(slab.x0, bx0); x <= std::min(slab.x1, bx1); ++x)
        for (int32_t y = slab.y0; y <= slab.y1; ++y) present[static_cast<size_t>(shade_at(*slabs.field, x, y))] = true;
    }
  }
}

void draw_slab_rows(void* context, int first, int end) {
  const Slabs& slabs = *static_cast<const Slabs*>(context);
  for (int32_t y = first; y < end; ++y) {
    for (const Slab& slab : *slabs.list) {
      if (y < slab.y0 || y > slab.y1) continue;
      for (int32_t x = slab.x0; x <= slab.x1; ++x) {
        fill_column(*slabs.world, x, y, slab.z0, slab.z1, shaded(slab.base, shade_at(*slabs.field, x, y)));
      }
    }
  }
}

// The slabs cover most of the world, one over another, so they are drawn in their order in
// one pass over the rows on threads. The shades each holds are found first (on threads
// too) and their colours numbered slab by slab in ascending order of shade, so that the
// drawing threads find every colour numbered and change nothing but their own columns.
void draw_floor_slabs(VoxelWorld& world, const FloorShadeField& field, const std::vector<Slab>& list) {
  Slabs slabs{&world, &field, &list, std::vector<std::array<bool, kShades>>(kShadeBlocks * list.size())};
  run_in_ranges(kShadeBlocks, find_slab_shades, &slabs);
  std::vector<VoxelColor> colours;
  for (size_t k = 0; k < list.size(); ++k) {
    for (int32_t shade = 0; shade < kShades; ++shade) {
      bool seen = false;
      for (int block = 0; block < kShadeBlocks; ++block)
        seen = seen || slabs.present[static_cast<size_t>(block) * list.size() + k][static_cast<size_t>(shade)];
      if (seen) colours.push_back(shaded(list[k].base, shade));
    }
  }
  number_colours(world, colours);
  run_in_ranges(kWorldY, draw_slab_rows, &slabs);
}

struct Drawing {
  VoxelWorld& world;
  GarageLists& lists;
  const FloorShadeField& field;
  const GarageDesign& design;
  const VariedPlan& plan;
  const GaragePalette& pal;
};

void draw_ground_and_decks(Drawing& g) {
  std::vector<Slab> slabs;
  add_slab(slabs, {0, 0, kWorldX - 1, kWorldY - 1}, 0, 2, g.pal.ground);
  add_slab(slabs, g.plan.decks[0].area, 0, 2, g.pal.deck[0]);
  for (size_t k = 1; k < g.plan.decks.size(); ++k) {
    const PlanDeck& deck = g.plan.decks[k];
    add_slab(slabs, deck.area, deck.top - 2, deck.top, g.pal.deck[k]);
  }
  draw_floor_slabs(g.world, g.field, slabs);
}

// A bar one voxel wide and high at height z under deck area a, along the deck less inset
// at both ends: at x = c when at_x (running along y), else at y = c. It is drawn at its
// mirror image across the building's middle as well, which for the bars of a grid that
// is its own mirror image is another bar of the grid, but for a bar on the middle itself
// makes it two voxels wide, centred there.
void ceiling_bar(Drawing& g, const PlanRect& a, int32_t z, bool at_x, int32_t c, int32_t inset, VoxelColor colour) {
  const int32_t last = at_x ? kWorldX - 1 : kWorldY - 1;
  for (int32_t v : {c, last - c}) {
    if (at_x) {
      if (v >= a.x0 && v <= a.x1) box(g.world, v, v, a.y0 + inset, a.y1 - inset, z, z, colour);
    } else if (v >= a.y0 && v <= a.y1) {
      box(g.world, a.x0 + inset, a.x1 - inset, v, v, z, z, colour);
    }
  }
}

// Beams one voxel under every upper deck along the column lines, light bars along the
// aisles; both hang from the slab, so they hold on to it.
void draw_ceilings(Drawing& g) {
  const bool depth_is_x = g.design.rows == BayRows::along_y;
  const int32_t cw = g.design.column_size;
  const int32_t depth_last = depth_is_x ? kWorldX - 1 : kWorldY - 1, row_last = depth_is_x ? kWorldY - 1 : kWorldX - 1;
  for (size_t k = 1; k < g.plan.decks.size(); ++k) {
    const PlanDeck& deck = g.plan.decks[k];
    const int32_t z = deck.top - 3;
    // Each beam along the middle of its column line, half a voxel towards the building's
    // middle when the line is even, so that the beams are mirror images as the lines are.
    for (int32_t d : g.plan.column_lines_d) {
      ceiling_bar(g, deck.area, z, depth_is_x, centred_run(2 * d + cw - 1, 1, depth_last), 0, g.pal.rail);
    }
    for (int32_t r : g.plan.column_lines_r) {
      ceiling_bar(g, deck.area, z, !depth_is_x, centred_run(2 * r + cw - 1, 1, row_last), 0, g.pal.rail);
    }
    for (int32_t c : g.plan.aisle_centres) ceiling_bar(g, deck.area, z, depth_is_x, c, 4, g.pal.light);
  }
  for (const PlanWell& w : g.plan.wells) {
    const int32_t top = g.plan.decks[w.deck].top;
    box(g.world, w.area, top - 3, top, kCarve);
  }
}

// Top of a straight ramp n columns from its low end: it climbs by at most one voxel a
// column, from one above the deck it leaves to one below the deck it reaches.
int32_t ramp_top(int32_t n, int32_t length, int32_t low, int32_t high) {
  return low + ((n + 1) * (high - low)) / (length + 1);
}

void draw_ramp(Drawing& g, const PlanRamp& ramp) {
  const PlanRect a = ramp.area;
  const int32_t a0 = ramp.along_x ? a.x0 : a.y0, a1 = ramp.along_x ? a.x1 : a.y1;
  const int32_t c0 = ramp.along_x ? a.y0 : a.x0, c1 = ramp.along_x ? a.y1 : a.x1;
  const int32_t length = a1 - a0 + 1;
  const VoxelColor base = g.pal.deck[ramp.deck];
  for (int32_t n = 0; n < length; ++n) {
    const int32_t along = ramp.rises_up ? a0 + n : a1 - n;
    const int32_t h = ramp_top(n, length, ramp.low_top, ramp.high_top);
    for (int32_t c = c0; c <= c1; ++c) {
      const int32_t x = ramp.along_x ? along : c, y = ramp.along_x ? c : along;
      fill_column(g.world, x, y, std::max(h - 3, 0), h, shaded(base, shade_at(g.field, x, y)));
      // Rails along both sides keep walkers on the ramp and away from parked cars.
      if (c == c0 || c == c1) fill_column(g.world, x, y, h + 1, h + 3, g.pal.rail);
    }
  }
}

// The divider between the two lanes of the central well: a fin that follows the higher lane.
void draw_lane_divider(Drawing& g) {
  const std::vector<PlanRamp>& ramps = g.plan.ramps;
  for (size_t i = 0; i + 1 < ramps.size(); i += 2) {
    const PlanRamp& up = ramps[i];
    const PlanRamp& down = ramps[i + 1];
    const int32_t length = up.area.x1 - up.area.x0 + 1;
    for (int32_t n = 0; n < length; ++n) {
      const int32_t h_up = ramp_top(n, length, up.low_top, up.high_top);
      const int32_t h_down = ramp_top(length - 1 - n, length, down.low_top, down.high_top);
      const int32_t x = up.area.x0 + n;
      box(g.world, x, x, up.area.y1 + 1, down.area.y0 - 1, std::min(h_up, h_down) - 3, std::max(h_up, h_down) + 3,
          g.pal.wall);
    }
  }
}

// The height of a helix cell above the turn's base, and whether it lies on the ring:
// four flat corner landings and four sides that climb a quarter storey each.
bool helix_height(const PlanHelix& h, int32_t storey, int32_t x, int32_t y, int32_t* rise) {
  const int32_t w = h.ring, side = h.square.x1 - h.square.x0 + 1, run = side - 2 * w;
  const int32_t i = x - h.square.x0, j = y - h.square.y0;
  const bool low_x = i < w, high_x = i >= side - w, low_y = j < w, high_y = j >= side - w;
  if (!low_x && !high_x && !low_y && !high_y) return false;  // the core
  auto quarter = [&](int32_t q) { return (storey * q) / 4; };
  auto climb = [&](int32_t q, int32_t p) {
    return quarter(q) + ((p + 1) * (quarter(q + 1) - quarter(q))) / (run + 1);
  };
  if (low_y && low_x) {
    *rise = 0;
  } else if (low_y && high_x) {
    *rise = quarter(1);
  } else if (high_y && high_x) {
    *rise = quarter(2);
  } else if (high_y && low_x) {
    *rise = quarter(3);
  } else if (low_y) {
    *rise = climb(0, i - w);  // along -y side towards +x
  } else if (high_x) {
    *rise = climb(1, j - w);  // along +x side towards +y
  } else if (high_y) {
    *rise = climb(2, side - w - 1 - i);  // along +y side towards -x
  } else {
    *rise = climb(3, side - w - 1 - j);  // along -x side towards -y
  }
  return true;
}

void draw_helix(Drawing& g) {
  const PlanHelix& h = g.plan.helix;
  const int32_t storey = g.design.storey, w = h.ring;
  const int32_t top = g.plan.decks.back().top;
  const PlanRect core{h.square.x0 + w, h.square.y0 + w, h.square.x1 - w, h.square.y1 - w};
  box(g.world, core, 0, top + 4, g.pal.column);
  add_blocked_box(g.lists, core.x0, core.x1, core.y0, core.y1, 0, top + 4);
  const int32_t turns = static_cast<int32_t>(g.plan.decks.size()) - 1;
  for (int32_t t = 0; t <= turns; ++t) {
    const int32_t base = g.plan.decks[t].top;
    const VoxelColor colour = g.pal.deck[std::min(t, 3)];
    for (int32_t x = h.square.x0; x <= h.square.x1; ++x) {
      for (int32_t y = h.square.y0; y <= h.square.y1; ++y) {
        int32_t rise = 0;
        if (!helix_height(h, storey, x, y, &rise)) continue;
        // The last turn is only its entry landing, level with the top deck.
        if (t == turns && rise != 0) continue;
        if (t == turns && !(x < h.square.x0 + w && y < h.square.y0 + w)) continue;
        const int32_t z = base + rise;
        fill_column(g.world, x, y, std::max(z - 3, 0), z, shaded(colour, shade_at(g.field, x, y)));
        const bool outer = x == h.square.x0 || x == h.square.x1 || y == h.square.y0 || y == h.square.y1;
        const bool entry = x < h.square.x0 + w && y < h.square.y0 + w;
        if (outer && !entry) fill_column(g.world, x, y, z + 1, z + 3, g.pal.rail);
      }
    }
  }
}

// A wall strip along one edge of a deck: a parapet, a closed wall up to the next deck,
// or such a wall with wide openings above a sill of three.
void draw_edge(Drawing& g, const PlanRect& strip, int32_t top, int32_t next_top, bool along_x) {
  const WallStyle style = g.design.walls;
  if (style == WallStyle::parapet || next_top < 0) {
    box(g.world, strip, top + 1, top + 3, g.pal.wall);
    return;
  }
  box(g.world, strip, top + 1, next_top - 3, g.pal.wall);
  if (style != WallStyle::openings) return;
  // Openings of 16 every 24, the row of them centred on the strip, so that mirror-image
  // strips have mirror-image openings.
  const int32_t a0 = along_x ? strip.x0 : strip.y0, a1 = along_x ? strip.x1 : strip.y1;
  const int32_t room = a1 - a0 + 1 - 16;  // between the 8 kept at each end
  if (room < 16) return;
  const int32_t count = (room - 16) / 24 + 1;
  const int32_t first = centred_run(a0 + a1, 16 + 24 * (count - 1), along_x ? kWorldX - 1 : kWorldY - 1);
  for (int32_t i = 0, a = first; i < count; ++i, a += 24) {
    const PlanRect hole = along_x ? PlanRect{a, strip.y0, a + 15, strip.y1} : PlanRect{strip.x0, a, strip.x1, a + 15};
    box(g.world, hole, top + 4, next_top - 5, kCarve);
  }
}

void draw_walls(Drawing& g) {
  const std::vector<PlanDeck>& decks = g.plan.decks;
  const int32_t e = kPlanEdge - 1;
  for (size_t k = 0; k < decks.size(); ++k) {
    const PlanRect a = decks[k].area;
    const bool has_next = k + 1 < decks.size();
    const int32_t next_top = has_next ? decks[k + 1].top : -1;
    const bool same_y0 = has_next && decks[k + 1].area.y0 == a.y0;
    const bool same_y1 = has_next && decks[k + 1].area.y1 == a.y1;
    if (k == 0 && g.design.walls == WallStyle::parapet) {
      // The ground floor stays open on every side under a parapet design.
    } else {
      draw_edge(g, {a.x0, a.y0, a.x1, a.y0 + e}, decks[k].top, same_y0 ? next_top : -1, true);
      draw_edge(g, {a.x0, a.y1 - e, a.x1, a.y1}, decks[k].top, same_y1 ? next_top : -1, true);
    }
    if (k == 0) continue;  // the ground floor's x ends are the ways in
    const bool same_x0 = has_next && decks[k + 1].area.x0 == a.x0;
    const bool same_x1 = has_next && decks[k + 1].area.x1 == a.x1;
    draw_edge(g, {a.x0, a.y0, a.x0 + e, a.y1}, decks[k].top, same_x0 ? next_top : -1, false);
    draw_edge(g, {a.x1 - e, a.y0, a.x1, a.y1}, decks[k].top, same_x1 ? next_top : -1, false);
  }
}

bool in_the_way(const VariedPlan& plan, const PlanRect& r) {
  for (const PlanWell& w : plan.wells) {
    if (rects_meet(grown(r, 1), w.area)) return true;
  }
  for (const PlanRect& k : plan.keep_clear) {
    if (rects_meet(r, k)) return true;
  }
  return plan.helix.present && rects_meet(grown(r, 4), plan.helix.square);
}

bool inside_rect(const PlanRect& inner, const PlanRect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// The columns of the grid that stand under an upper deck, each up to the highest deck
// that covers it, flush with that deck's top. Returns the tops, 0 for a column left out.
std::vector<int32_t> draw_columns(Drawing& g) {
  std::vector<int32_t> tops;
  for (const PlanColumn& c : g.plan.columns) {
    int32_t top = 0;
    if (!in_the_way(g.plan, c.area)) {
      for (size_t k = 1; k < g.plan.decks.size() && inside_rect(c.area, g.plan.decks[k].area); ++k) {
        top = g.plan.decks[k].top;
      }
    }
    tops.push_back(top);
    if (top == 0) continue;
    box(g.world, c.area, 0, top, g.pal.column);
    add_blocked_box(g.lists, c.area.x0, c.area.x1, c.area.y0, c.area.y1, 0, top);
  }
  return tops;
}

// One step of a spiral stair: the step at ring position v around the column of tower s,
// with five voxels cut above it. The ring X - 6 .. X + 5 mirrors onto itself across
// x = X - 0.5 (and the same in y).
void draw_step(Drawing& g, const PlanStair& tower, int32_t v, int32_t t) {
  StairStep s = stair_step_at(tower.x, tower.y, v);
  if (tower.flip_x) s = {2 * tower.x - 1 - s.x1, 2 * tower.x - 1 - s.x0, s.y0, s.y1};
  if (tower.flip_y) s = {s.x0, s.x1, 2 * tower.y - 1 - s.y1, 2 * tower.y - 1 - s.y0};
  box(g.world, s.x0, s.x1, s.y0, s.y1, t, t, g.pal.rail);
  box(g.world, s.x0, s.x1, s.y0, s.y1, t + 1, t + 5, kCarve);
}

void draw_stairs(Drawing& g) {
  const int32_t top = g.plan.decks.back().top;
  for (const PlanStair& s : g.plan.stairs) {
    box(g.world, s.x - 4, s.x + 3, s.y - 4, s.y + 3, 0, top, g.pal.column);
    for (int32_t t = 3; t <= top + 1; ++t) draw_step(g, s, t % 32, t);
    add_blocked_box(g.lists, s.x - 6, s.x + 5, s.y - 6, s.y + 5, 0, top + 6);
  }
}

void lamp_post(Drawing& g, int32_t x, int32_t y, int32_t floor) {
  box(g.world, x, x + 1, y, y + 1, floor + 1, floor + 7, g.pal.rail);
  box(g.world, x - 1, x + 2, y, y + 1, floor + 8, floor + 8, g.pal.light);
  add_blocked_box(g.lists, x - 1, x + 2, y, y + 1, 0, floor + 8);
}

void draw_roof_and_surroundings(Drawing& g, const std::vector<int32_t>& column_tops) {
  const RoofStyle roof = g.design.roof;
  const PlanDeck& top = g.plan.decks.back();
  const bool lamps = roof == RoofStyle::lamp_posts || roof == RoofStyle::both;
  if (lamps) {
    // A lamp on every other column that reaches the roof, counted from the grid's nearer
    // edge both ways (the first, third, ... line from either edge), so that the lamps
    // are the grid's mirror image; each post's two voxels centred on its column, half a
    // voxel towards the middle when the column's width is odd.
    const size_t lines_r = g.plan.column_lines_r.size(), lines_d = g.plan.column_lines_d.size();
    for (size_t i = 0; i < g.plan.columns.size(); ++i) {
      const size_t id = i / lines_r, ir = i % lines_r;
      if (std::min(id, lines_d - 1 - id) % 2 != 0 || std::min(ir, lines_r - 1 - ir) % 2 != 0) continue;
      if (column_tops[i] != top.top) continue;
      const PlanRect& c = g.plan.columns[i].area;
      lamp_post(g, centred_run(c.x0 + c.x1, 2, kWorldX - 1), centred_run(c.y0 + c.y1, 2, kWorldY - 1), top.top);
    }
  }
  if (roof == RoofStyle::canopies || roof == RoofStyle::both) {
    for (const PlanStair& s : g.plan.stairs) {
      const int32_t z = top.top + 8;
      for (int32_t dx : {-7, 6}) {
        for (int32_t dy : {-7, 6}) box(g.world, s.x + dx, s.x + dx, s.y + dy, s.y + dy, top.top + 1, z, g.pal.wall);
      }
      box(g.world, s.x - 7, s.x + 6, s.y - 7, s.y + 6, z, z, g.pal.wall);
      add_blocked_box(g.lists, s.x - 7, s.x + 6, s.y - 7, s.y + 6, 0, z);
    }
  }
  // On the ground strips beside a building that leaves room: trees, or lamp posts.
  const GarageDesign& d = g.design;
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t room = side == 0 ? d.building_y0 : kWorldY - 1 - d.building_y1;
    if (room < 16) continue;
    // In the middle of the strip (the two rows each other's image across y = 255.5 when
    // the strips are as wide), and in pairs, each the other's mirror image across x = 255.5.
    const int32_t y = side == 0 ? room / 2 - 1 : d.building_y1 + room / 2;
    for (int32_t pair = 24; pair < kWorldX / 2; pair += 48) {
      for (int32_t x : {pair, kWorldX - 2 - pair}) {
        if (lamps) {
          lamp_post(g, x, y, 2);
        } else {
          box(g.world, x, x + 1, y, y + 1, 3, 8, g.pal.trunk);
          box(g.world, x - 2, x + 3, y - 2, y + 3, 9, 12, g.pal.foliage);
        }
      }
    }
  }
}

// Whether a bay takes every sample vehicle: floor under all of it, nothing solid from
// the floor up to kBayHeadroom above it, and no blocked box in that space.
bool bay_holds_vehicles(const Drawing& g, const PlanBay& bay) {
  const PlanRect r = bay.rect;
  const int32_t z = bay.space.z;
  if (z < 0 || z + kBayHeadroom >= kWorldZ) return false;
  // Each cell's column word at once: voxel z solid, the headroom above it all air.
  const uint64_t floor_bit = uint64_t{1} << z;
  const uint64_t headroom = ((uint64_t{1} << kBayHeadroom) - 1) << (z + 1);
  for (int32_t x = r.x0; x <= r.x1; ++x) {
    for (int32_t y = r.y0; y <= r.y1; ++y) {
      const uint64_t column = solid_column(g.world, x, y);
      if ((column & floor_bit) == 0 || (column & headroom) != 0) return false;
    }
  }
  for (const BlockedBox& b : g.lists.blocked_boxes) {
    if (b.x0 <= r.x1 && b.x1 >= r.x0 && b.y0 <= r.y1 && b.y1 >= r.y0 && b.z0 <= z + kBayHeadroom && b.z1 > z) {
      return false;
    }
  }
  return true;
}

// Records the bays that hold vehicles and paints their side lines.
int32_t record_bays(Drawing& g) {
  const bool depth_is_x = g.design.rows == BayRows::along_y;
  int32_t count = 0;
  for (const PlanBay& bay : g.plan.bays) {
    if (!bay_holds_vehicles(g, bay)) continue;
    add_parking_space(g.lists, bay.space.x, bay.space.y, bay.space.z, bay.space.facing);
    ++count;
    const PlanRect r = bay.rect;
    const int32_t z = bay.space.z;
    if (depth_is_x) {
      box(g.world, r.x0, r.x1, r.y0, r.y0, z, z, g.pal.line);
      box(g.world, r.x0, r.x1, r.y1, r.y1, z, z, g.pal.line);
    } else {
      box(g.world, r.x0, r.x0, r.y0, r.y1, z, z, g.pal.line);
      box(g.world, r.x1, r.x1, r.y0, r.y1, z, z, g.pal.line);
    }
  }
  return count;
}

}  // namespace

GarageSummary build_varied_garage(VoxelWorld& world, GarageLists& lists, const FloorShadeField& field,
                                  const GarageDesign& design) {
  const VariedPlan plan = plan_varied_garage(design);
  Drawing g{world, lists, field, design, plan, garage_palette(design.palette)};

  // Floors first, then what hangs under them, then the holes for the ramps.
  draw_ground_and_decks(g);
  draw_ceilings(g);
  for (const PlanRamp& ramp : plan.ramps) draw_ramp(g, ramp);
  if (design.ramps == RampSystem::central_well) draw_lane_divider(g);
  if (plan.helix.present) draw_helix(g);
  draw_walls(g);
  // Columns and stairs last but for the roof: the stairs cut their wells through
  // decks and beams.
  const std::vector<int32_t> column_tops = draw_columns(g);
  draw_stairs(g);
  draw_roof_and_surroundings(g, column_tops);

  GarageSummary summary;
  summary.bays = record_bays(g);
  const bool depth_is_x = design.rows == BayRows::along_y;
  const int32_t lines_d = static_cast<int32_t>(plan.column_lines_d.size());
  const int32_t lines_r = static_cast<int32_t>(plan.column_lines_r.size());
  summary.column_lines_x = depth_is_x ? lines_d : lines_r;
  summary.column_lines_y = depth_is_x ? lines_r : lines_d;
  return summary;
}

}  // namespace garagegen
