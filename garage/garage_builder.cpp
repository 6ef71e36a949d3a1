#include "garage/garage_builder.h"

#include "garage/floor_cell.h"

namespace garagegen {

namespace {

constexpr VoxelColor kGrey = 0x80808080u;      // rails, beams, hangers, pillars, stair steps
constexpr VoxelColor kWhite = 0x80FFFFFFu;     // light bars
constexpr VoxelColor kDark = 0x80202020u;      // outer walls
constexpr VoxelColor kRedBrown = 0x80604040u;  // columns
constexpr VoxelColor kCarve = 0;               // empties what it covers

constexpr int kColumnX[9] = {40, 80, 120, 174, 256, 338, 392, 431, 471};
constexpr int kColumnHeight[9] = {27, 44, 61, 61, 61, 61, 61, 44, 27};
constexpr int kColumnY[9] = {16, 58, 117, 176, 256, 336, 453, 394, 495};

struct Level {
  int top;   // T: the deck's top voxel
  int near;  // A: x of the near rail's first column
  int far;   // B: x of the far rail's last column
};

// The edges step in by about 40 per level. They come from a float reciprocal of 51
// truncated in double: the exact figures (0, 40, 80, 120 and their mirrors) depend on it.
Level level_geometry(int level) {
  const double c51 = static_cast<double>(1.0f / 51.0f);
  Level result;
  result.top = 2 + 17 * level;
  double e = static_cast<double>(result.top - 2) * c51;
  result.near = static_cast<int>(120.0 * e);
  result.far = static_cast<int>(511.0 - 119.0 * e);
  return result;
}

// Top of the ramp strip n (0..164) columns from its low end, leaving the deck with top T.
// The float reciprocal of 164 lies just below 1/164, which puts the four whole-number
// points 16n / 164 one voxel lower than a straight line would.
int ramp_height(int n, int top) {
  const double c164 = static_cast<double>(1.0f / 164.0f);
  return static_cast<int>(((n * c164) * 16.0 + 1.0) + static_cast<double>(top - 3));
}

void draw_deck(VoxelWorld& world, GarageLists& lists, const FloorShadeField& field, int level) {
  const Level g = level_geometry(level);
  const int T = g.top, A = g.near, B = g.far;
  draw_floor_area(world, field, A + 3, B - 3, 0, 511, T - 3, T, A + 3, B - 3, level);
  fill_box(world, A, A + 2, 0, 511, T + 1, T + 3, kGrey);
  fill_box(world, B - 2, B, 0, 511, T + 1, T + 3, kGrey);

  add_space_row_facing0(lists, A + 3, 38, 474, T, T);
  add_space_row_facing2(lists, B - 3, 38, 474, T, T);
  add_space_row_facing3(lists, A + 29, B - 29, 12, T, T);
  add_space_row_facing1(lists, B - 29, A + 29, 500, T, T);

  if (level <= 1) {
    const int c1 = (A + 186) / 2 + 6 * level;
    const int c2 = (B + 326) / 2 - 6 * level;
    add_space_row_facing2(lists, c1 - 1, 62, 450, T, T);
    add_space_row_facing0(lists, c1 + 1, 62, 450, T, T);
    add_space_row_facing2(lists, c2 - 1, 62, 450, T, T);
    add_space_row_facing0(lists, c2 + 1, 62, 450, T, T);
  }
}

// The ceiling of the storey under deck `level` (1..3), then the well through that deck.
void draw_ceiling_and_well(VoxelWorld& world, int level) {
  const Level g = level_geometry(level);
  const int T = g.top, A = g.near, B = g.far, L = level;
  for (int i = A + 2 * L; i < B; i += 16) {
    fill_box(world, i, i, 0, 511, T - 5, T - 5, kGrey);
    for (int j = 2 * L + 4; j < 512; j += 16) {
      fill_box(world, i, i, j, j, T - 5, T - 4, kGrey);
      if (i + 16 < B) {
        fill_box(world, i + 8, i + 8, j, j, T - 5, T - 4, kGrey);
        fill_box(world, i + 16, i + 16, j, j, T - 5, T - 4, kGrey);
      }
      if (j + 16 < 512) {
        fill_box(world, i, i, j + 8, j + 8, T - 5, T - 4, kGrey);
        fill_box(world, i, i, j + 16, j + 16, T - 5, T - 4, kGrey);
      }
    }
  }
  for (int j = 2 * L + 4; j < 512; j += 16) fill_box(world, A, B, j, j, T - 5, T - 5, kGrey);
  for (int x = A + 2 * L + 16; x < B; x += 40) {
    fill_box(world, x, x, 0, 511, T - 5, T - 4, kWhite);
    const int xp = x < 256 ? x : x - 1;
    for (int y = 2 * L + 20; y < 510; y += 32) {
      if (x >= 173 && x <= 337 && y >= 176 && y <= 336) continue;
      fill_box(world, xp, xp + 1, y, y + 1, T - 19, T - 4, kGrey);
    }
  }
  fill_box(world, 174, 338, 176, 336, T - 6, T, kCarve);
}

// The two ramps from deck i to deck i + 1, strip by strip, and the bays on them.
void draw_ramps(VoxelWorld& world, GarageLists& lists, const FloorShadeField& field, int i) {
  const Level g = level_geometry(i);
  const int T = g.top;
  for (int x = 174; x <= 338; ++x) {
    const int n = x - 174;
    const int rising = ramp_height(n, T);
    draw_floor_area(world, field, x, x, 256, 336, rising, rising + 3, g.near, g.far, i);
    const int falling = ramp_height(164 - n, T);
    draw_floor_area(world, field, x, x, 176, 256, falling, falling + 3, g.near, g.far, i);
  }
  add_space_row_facing3(lists, 174, 338, 176, T + 17, T + 1);
  add_space_row_facing1(lists, 174, 338, 255, T + 17, T + 1);
  add_space_row_facing3(lists, 174, 338, 256, T + 1, T + 17);
  add_space_row_facing1(lists, 174, 338, 335, T + 1, T + 17);
}

void add_central_block_rows(GarageLists& lists, int i) {
  const int T = level_geometry(i).top;
  add_space_row_facing1(lists, 174, 338, 95, T, T);
  add_space_row_facing3(lists, 174, 338, 93, T, T);
  add_space_row_facing1(lists, 174, 338, 175, T, T);
  add_space_row_facing3(lists, 174, 338, 336, T, T);
  add_space_row_facing1(lists, 174, 338, 419, T, T);
  add_space_row_facing3(lists, 174, 338, 417, T, T);
}

// One step of the spiral around the column at (X, Y): the patch at ring position v.
void draw_stair_step(VoxelWorld& world, int X, int Y, int v, int t) {
  int x0, x1, y0, y1;
  if (v < 8) {
    x0 = X + v - 4, x1 = X + v - 2, y0 = Y + 4, y1 = Y + 5;
  } else if (v < 16) {
    x0 = X + 4, x1 = X + 5, y0 = Y + 9 - v, y1 = Y + 11 - v;
  } else if (v < 24) {
    x0 = X + 17 - v, x1 = X + 19 - v, y0 = Y - 6, y1 = Y - 5;
  } else {
    x0 = X - 6, x1 = X - 5, y0 = Y + v - 28, y1 = Y + v - 26;
  }
  fill_box(world, x0, x1, y0, y1, t, t, kGrey);
  fill_box(world, x0, x1, y0, y1, t + 1, t + 5, kCarve);
}

void draw_columns_and_stairs(VoxelWorld& world, GarageLists& lists) {
  for (int p = 0; p < 9; ++p) {
    const int X = kColumnX[p], H = kColumnHeight[p];
    // The phase ends every stair on the side of its column that faces x = 256.
    const int phase = X < 256 ? 1030 + 12 - H : 1030 + 28 - H;
    for (int q = 0; q < 9; ++q) {
      const int Y = kColumnY[q];
      fill_box(world, X - 4, X + 3, Y - 4, Y + 3, 0, H, kRedBrown);
      add_blocked_box(lists, X - 4, X + 3, Y - 4, Y + 3, 0, H);
      for (int t = 3; t <= H - 7; ++t) draw_stair_step(world, X, Y, (t + phase) % 32, t);
    }
  }
}

}  // namespace

void build_garage(VoxelWorld& world, GarageLists& lists, FloorShadeField& field, RandomState& random) {
  // The floor shade's z is the first draw of the stream and the only one made here.
  const float zs = static_cast<float>(random_unit(random) * 256.0);
  generate_floor_shade(field, 512, 512, 5.0f, 25.0f, 0.0f, 0.0f, 0.0f, zs);

  // Decks, rails and the rows on them; under each upper deck its ceiling, then the well.
  for (int level = 0; level < 4; ++level) {
    draw_deck(world, lists, field, level);
    if (level >= 1) draw_ceiling_and_well(world, level);
  }

  // Ramps through the well, then the rows across the central block of each deck.
  for (int i = 0; i < 4; ++i) {
    if (i < 3) draw_ramps(world, lists, field, i);
    add_central_block_rows(lists, i);
  }

  // The outer walls replace whatever decks, rails and beams stood along y = 0 and 511.
  fill_box(world, 0, 511, 0, 11, 0, 59, kDark);
  fill_box(world, 0, 511, 500, 511, 0, 59, kDark);

  // Columns last: their stairwells cut through every deck, rail, beam and wall.
  draw_columns_and_stairs(world, lists);
}

}  // namespace garagegen
