// The design of a garage: every choice that shapes the building, as one plain value. The
// default garage is one value of it (kClassicDesign); choose_varied_design draws the
// others from a seed.
#pragma once

#include <cstdint>
#include <string>

namespace garagegen {

// How the upper decks sit on one another.
enum class DeckOutline : uint8_t {
  terrace,        // each deck steps in at both x ends
  straight_stack, // every upper deck has the same outline
  mixed_sizes,    // each deck steps in at one x end or the other, by its own amount, and
                  // at one y side or the other unless the ramps run along the walls
};

// How players and cars climb from deck to deck.
enum class RampSystem : uint8_t {
  central_well,  // two lanes side by side in a well through the middle, rising opposite ways
  wall_ramps,    // one lane along each long wall, taking turns from storey to storey
  helix,         // a square spiral around a solid core
  end_ramps,     // one lane across each x end of the top deck, taking turns like wall_ramps
};

// Where the spiral stair towers stand.
enum class StairPlacement : uint8_t {
  every_column,  // around each column of the grid (the default garage)
  corners,       // near the four corners of the top deck
  ends,          // at the middle of both x ends of the top deck
  beside_ramps,  // on both sides of the ramps
};

// The direction in which the rows of bays run.
enum class BayRows : uint8_t {
  along_x,  // bays deep in y
  along_y,  // bays deep in x
};

// What stands along the edges of each deck.
enum class WallStyle : uint8_t {
  solid,     // closed walls from deck to deck
  openings,  // walls with wide openings above a sill
  parapet,   // low walls only
};

// What stands on the top deck and around the building.
enum class RoofStyle : uint8_t {
  none,        // nothing (the default garage)
  lamp_posts,  // lamp posts on the roof and on the ground around
  canopies,    // roofs over the stair towers
  both,        // lamp posts and canopies
};

// A set of colours that belong together.
enum class Palette : uint8_t {
  classic,    // the default garage's colours
  concrete,   // grey decks, blue-grey walls, yellow lines
  sandstone,  // warm decks, buff walls, white lines
  brick,      // red-brown walls, dark decks, white lines
  night,      // dark asphalt, dark blue walls, orange lines
};

struct GarageDesign {
  int32_t decks;            // decks, the ground deck included (2..4)
  int32_t storey;           // voxels from one deck's top to the next
  DeckOutline outline;
  int32_t outline_step;     // how far a deck steps in from the one below, in x
  int32_t building_x0, building_x1;  // x extent of the first upper deck, inclusive
  int32_t building_y0, building_y1;  // y extent of every upper deck, inclusive
  RampSystem ramps;
  int32_t ramp_width;       // width of one lane (for the helix, of its ring)
  StairPlacement stairs;
  int32_t column_size;      // side of a square column
  int32_t bays_per_span;    // bays between two columns along a row (0: no regular grid)
  int32_t bay_width;        // along the row
  int32_t bay_depth;        // across the row
  int32_t aisle;            // width of the driving aisles
  BayRows rows;
  WallStyle walls;
  RoofStyle roof;
  Palette palette;

  bool operator==(const GarageDesign&) const = default;
};

// The garage that the default run draws: four terraced decks, two ramps in the central
// well, 81 columns with a stair around each.
inline constexpr GarageDesign kClassicDesign = {
    .decks = 4,
    .storey = 17,
    .outline = DeckOutline::terrace,
    .outline_step = 40,
    .building_x0 = 40,
    .building_x1 = 471,
    .building_y0 = 0,
    .building_y1 = 511,
    .ramps = RampSystem::central_well,
    .ramp_width = 80,
    .stairs = StairPlacement::every_column,
    .column_size = 8,
    .bays_per_span = 0,
    .bay_width = 18,
    .bay_depth = 26,
    .aisle = 26,
    .rows = BayRows::along_y,
    .walls = WallStyle::solid,
    .roof = RoofStyle::none,
    .palette = Palette::classic,
};

// The design that choose_varied_design gives when 256 draws in a row do not fit.
inline constexpr GarageDesign kFallbackVariedDesign = {
    .decks = 3,
    .storey = 16,
    .outline = DeckOutline::terrace,
    .outline_step = 32,
    .building_x0 = 48,
    .building_x1 = 463,
    .building_y0 = 16,
    .building_y1 = 495,
    .ramps = RampSystem::central_well,
    .ramp_width = 24,
    .stairs = StairPlacement::corners,
    .column_size = 6,
    .bays_per_span = 3,
    .bay_width = 18,
    .bay_depth = 26,
    .aisle = 20,
    .rows = BayRows::along_y,
    .walls = WallStyle::openings,
    .roof = RoofStyle::both,
    .palette = Palette::concrete,
};

// Whether a varied design is kept: its upper decks leave the map well inside the 10 MiB
// that servers re-save, its plan holds at least 330 bays (300 vehicles and room to
// spare), and a stair tower stands wholly inside each team's start area (so the top
// deck reaches into both).
bool varied_design_fits(const GarageDesign& design);

// The design that seed gives: choices drawn from the small generator (the LCG of the
// random stream) seeded with the seed, so the main stream is left as it was. Never the
// classic design; every value it gives is a garage that build_garage can draw.
GarageDesign choose_varied_design(int32_t seed);

// What a built garage holds, for its description.
struct GarageSummary {
  int32_t bays = 0;            // parking spaces recorded
  int32_t column_lines_x = 0;  // lines of the column grid across x
  int32_t column_lines_y = 0;  // and across y
};

// The design in words, for example
// "3 decks, straight stack, helix ramps, columns 9 x 7, 412 bays".
std::string describe_design(const GarageDesign& design, const GarageSummary& summary);

}  // namespace garagegen
