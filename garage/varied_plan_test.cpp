#include "garage/varied_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

bool inside(const PlanRect& inner, const PlanRect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

TEST(RectsMeet, SharingOneColumnCounts) {
  const PlanRect a{10, 10, 19, 19};
  EXPECT_TRUE(rects_meet(a, {19, 19, 30, 30}));   // corners touch in one column
  EXPECT_FALSE(rects_meet(a, {20, 10, 30, 19}));  // side by side
  EXPECT_FALSE(rects_meet(a, {10, 20, 19, 30}));
  EXPECT_TRUE(rects_meet(a, {12, 12, 13, 13}));   // inside
  EXPECT_TRUE(rects_meet(grown(a, 1), {20, 10, 30, 19}));
}

// What the drawing relies on, over many seeds' plans: decks that shrink upwards and hold
// their ramps, ramps gentle enough to walk, bays inside their deck and never on top of
// one another, stairs on the top deck.
TEST(PlanVariedGarage, HoldsTogetherOverManySeeds) {
  for (int seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const GarageDesign design = choose_varied_design(seed);
    const VariedPlan plan = plan_varied_garage(design);
    ASSERT_EQ(static_cast<int>(plan.decks.size()), design.decks);
    for (size_t k = 1; k < plan.decks.size(); ++k) {
      EXPECT_EQ(plan.decks[k].top - plan.decks[k - 1].top, design.storey);
      EXPECT_TRUE(inside(plan.decks[k].area, plan.decks[k - 1].area));
    }
    for (const PlanRamp& ramp : plan.ramps) {
      const int length = ramp.along_x ? ramp.area.x1 - ramp.area.x0 + 1 : ramp.area.y1 - ramp.area.y0 + 1;
      EXPECT_GE(length + 1, ramp.high_top - ramp.low_top);  // at most one voxel a column
      EXPECT_TRUE(inside(grown(ramp.area, 1), plan.decks[ramp.deck + 1].area));
    }
    if (plan.helix.present) {
      EXPECT_TRUE(inside(grown(plan.helix.square, 4), plan.decks.back().area));
    }
    for (const PlanStair& s : plan.stairs) {
      EXPECT_TRUE(inside({s.x - 6, s.y - 6, s.x + 5, s.y + 5}, grown(plan.decks.back().area, -kPlanEdge)));
    }
    for (size_t i = 0; i < plan.bays.size(); ++i) {
      const PlanBay& a = plan.bays[i];
      EXPECT_TRUE(inside(a.rect, grown(plan.decks[a.deck].area, -kPlanEdge)));
      EXPECT_EQ(a.space.z, plan.decks[a.deck].top);
      for (size_t j = i + 1; j < plan.bays.size(); ++j) {
        if (plan.bays[j].deck == a.deck) {
          EXPECT_FALSE(rects_meet(a.rect, plan.bays[j].rect)) << i << " " << j;
        }
      }
    }
  }
}

// The image of a rectangle under the design's symmetry: the mirror across x = 255.5, or
// the turn half round the lot's middle (255.5, 255.5).
PlanRect image(const PlanRect& r, bool turn) {
  if (!turn) return {kWorldX - 1 - r.x1, r.y0, kWorldX - 1 - r.x0, r.y1};
  return {kWorldX - 1 - r.x1, kWorldY - 1 - r.y1, kWorldX - 1 - r.x0, kWorldY - 1 - r.y0};
}

bool same_rect(const PlanRect& a, const PlanRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

bool turns_half_round(const GarageDesign& d) {
  return d.ramps == RampSystem::central_well || d.ramps == RampSystem::wall_ramps;
}

// Every plan is its own image under its symmetry: decks, ramps (a lane's image climbs the
// image way), wells, stair towers (each tower's image is a tower flipped the other way),
// column grid and bays; and a tower stands wholly inside each start area.
TEST(PlanVariedGarage, IsItsOwnMirrorOrHalfTurnImage) {
  for (int seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    const GarageDesign design = choose_varied_design(seed);
    const VariedPlan plan = plan_varied_garage(design);
    const bool turn = turns_half_round(design);
    for (const PlanDeck& deck : plan.decks) EXPECT_TRUE(same_rect(image(deck.area, turn), deck.area));
    for (const PlanRamp& ramp : plan.ramps) {
      // The image of a lane climbing one way along x climbs the other way; along y, a
      // mirror keeps the way and a half turn reverses it.
      const bool image_rises = ramp.along_x || turn ? !ramp.rises_up : ramp.rises_up;
      const bool found = std::any_of(plan.ramps.begin(), plan.ramps.end(), [&](const PlanRamp& other) {
        return same_rect(other.area, image(ramp.area, turn)) && other.along_x == ramp.along_x &&
               other.rises_up == image_rises && other.low_top == ramp.low_top;
      });
      EXPECT_TRUE(found) << "no image of the ramp at x " << ramp.area.x0 << " y " << ramp.area.y0;
    }
    for (const PlanWell& well : plan.wells) {
      EXPECT_TRUE(std::any_of(plan.wells.begin(), plan.wells.end(), [&](const PlanWell& other) {
        return other.deck == well.deck && same_rect(other.area, image(well.area, turn));
      }));
    }
    if (plan.helix.present) {
      EXPECT_TRUE(same_rect(image(plan.helix.square, turn), plan.helix.square));
    }
    for (const PlanStair& s : plan.stairs) {
      const PlanRect ring = image({s.x - 6, s.y - 6, s.x + 5, s.y + 5}, turn);
      EXPECT_TRUE(std::any_of(plan.stairs.begin(), plan.stairs.end(), [&](const PlanStair& o) {
        return same_rect({o.x - 6, o.y - 6, o.x + 5, o.y + 5}, ring) && o.flip_x != s.flip_x &&
               o.flip_y == (turn ? !s.flip_y : s.flip_y);
      })) << "no image of the tower at (" << s.x << ", " << s.y << ")";
    }
    for (const PlanColumn& c : plan.columns) {
      EXPECT_TRUE(std::any_of(plan.columns.begin(), plan.columns.end(),
                              [&](const PlanColumn& o) { return same_rect(o.area, image(c.area, turn)); }));
    }
    for (const PlanBay& bay : plan.bays) {
      EXPECT_TRUE(std::any_of(plan.bays.begin(), plan.bays.end(), [&](const PlanBay& o) {
        return o.deck == bay.deck && same_rect(o.rect, image(bay.rect, turn));
      })) << "no image of the bay at (" << bay.rect.x0 << ", " << bay.rect.y0 << ") on deck " << bay.deck;
    }
    for (const StartArea& area : default_start_areas()) {
      EXPECT_TRUE(std::any_of(plan.stairs.begin(), plan.stairs.end(), [&](const PlanStair& s) {
        return s.x - 6 >= area.x0 && s.x + 5 <= area.x1 && s.y - 6 >= area.y0 && s.y + 5 <= area.y1;
      })) << "no tower inside " << area.name << "'s start area";
    }
  }
}

// A run of n voxels centred on a middle: exactly when it can be, else half a voxel
// towards the middle of 0..last, and mirror-image middles give mirror-image runs.
TEST(CentredRun, CentresExactlyOrHalfAVoxelTowardsTheMiddle) {
  EXPECT_EQ(centred_run(2 * 100, 3, 511), 99);       // 99..101 around 100
  EXPECT_EQ(centred_run(2 * 100 + 1, 2, 511), 100);  // 100..101 around 100.5
  EXPECT_EQ(centred_run(2 * 100, 2, 511), 100);      // 100..101: 100.5, towards 255.5
  EXPECT_EQ(centred_run(2 * 411, 2, 511), 410);      // 410..411: 410.5, towards 255.5
  EXPECT_EQ(centred_run(511, 16, 511), 248);         // 248..263 around 255.5
  for (int c2 = 0; c2 <= 1022; ++c2) {
    for (int n = 1; n <= 8; ++n) {
      if (c2 == 511 && n % 2 == 1) continue;  // an odd run cannot sit on the middle of an even lot
      const int s = centred_run(c2, n, 511), m = centred_run(1022 - c2, n, 511);
      EXPECT_EQ(m, 511 - (s + n - 1)) << c2 << " " << n;
      EXPECT_LE(std::abs(2 * s + n - 1 - c2), 1);
    }
  }
}

}  // namespace
}  // namespace garagegen
