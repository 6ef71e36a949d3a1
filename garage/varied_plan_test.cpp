#include "garage/varied_plan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace garagegen
