#include "tools/preview/top_view.h"

#include <bit>
#include <span>

#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

constexpr int kNoVoxel = -1000;   // height of an empty column, below every real one
constexpr int kSearchLimit = 64;  // how far visible_colour looks for a stored colour

// Brightness of a voxel that lies depth voxels below the cut: 1.15 right under it,
// falling by 0.6 over the 63 voxels of the world's height.
float depth_factor(int depth) { return 1.15f - 0.6f * static_cast<float>(depth) / 63.0f; }

}  // namespace

VoxelColor visible_colour(const VoxelWorld& world, int x, int y, int z) {
  VoxelColor stored = voxel_color(world, x, y, z);
  if (stored != 0) return stored;
  // Walk from the voxel along each of the six directions while the voxel stays solid;
  // the first coloured voxel met at the smallest distance wins (directions in the order
  // -z, +z, -y, +y, -x, +x on ties).
  // Nearest first along z, whose voxels lie side by side in memory: a far walk along x
  // (through a wall, say) is then cut short by what z and y found.
  const int kSteps[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  VoxelColor best = 0x80808080;
  int best_distance = kSearchLimit + 1;
  for (const auto& step : kSteps) {
    for (int d = 1; d < best_distance; ++d) {
      int vx = x + step[0] * d;
      int vy = y + step[1] * d;
      int vz = z + step[2] * d;
      if (vx < 0 || vx >= kWorldX || vy < 0 || vy >= kWorldY || vz < 0 || vz >= kWorldZ) break;
      if (!is_solid(world, vx, vy, vz)) break;
      if (const VoxelColor found = voxel_color(world, vx, vy, vz); found != 0) {
        best = found;
        best_distance = d;
        break;
      }
    }
  }
  return best;
}

Image render_cut_view(const VoxelWorld& world, int cut_z) {
  Image image = make_image(kWorldX, kWorldY, kBackgroundColour);
  if (image.width == 0) return image;
  const int cuts[1] = {cut_z};
  const int lefts[1] = {0};
  draw_cut_views(world, cuts, lefts, 0, image);
  return image;
}

namespace {

// The height of the topmost voxel of a column's solid flags cut to those at or below the
// cut, kNoVoxel when none is left.
int top_below(uint64_t cut_column) { return cut_column == 0 ? kNoVoxel : 63 - std::countl_zero(cut_column); }

struct CutViews {
  const VoxelWorld& world;
  std::span<const int> cuts;
  std::span<const int> lefts;
  int top;
  Image& target;
  CutRecolour recolour;
  const void* context;
};

// Draws row y of cut cut_z with its pixel (0, y) at (left, top + y).
void draw_cut_row(const CutViews& views, int cut_z, int left, int y) {
  const uint64_t below_cut = cut_z >= kWorldZ - 1 ? ~uint64_t{0} : (uint64_t{1} << (cut_z + 1)) - 1;
  const uint64_t* bits = solid_columns(views.world).data();
  for (int x = 0; x < kWorldX; ++x) {
    const int h = top_below(bits[column_index(x, y)] & below_cut);
    if (h == kNoVoxel) {
      set_pixel(views.target, left + x, views.top + y, kBackgroundColour);
      continue;
    }
    float factor = depth_factor(cut_z - h);
    // Light falls from the -x, -y corner: an edge that rises from its neighbour there
    // catches it, a column at the foot of a higher neighbour lies in its shadow.
    const int west = x > 0 ? top_below(bits[column_index(x - 1, y)] & below_cut) : h;
    const int north = y > 0 ? top_below(bits[column_index(x, y - 1)] & below_cut) : h;
    // A rise of one voxel (the steps of a ramp) gets a faint line, so that ramps show
    // which way they climb.
    if (west > h + 1 || north > h + 1) {
      factor *= 0.72f;
    } else if (h > west + 1 || h > north + 1) {
      factor *= 1.22f;
    } else if (west > h || north > h) {
      factor *= 0.93f;
    } else if (h > west || h > north) {
      factor *= 1.07f;
    }
    Rgb shade = shade_rgb(visible_colour(views.world, x, y, h) & 0xFFFFFF, factor);
    if (views.recolour) shade = views.recolour(views.context, x, y, h, shade);
    set_pixel(views.target, left + x, views.top + y, shade);
  }
}

// Rows begin to end - 1 of all the cuts, kWorldY rows to a cut.
void draw_cut_rows(void* context, int begin, int end) {
  const CutViews& views = *static_cast<const CutViews*>(context);
  for (int row = begin; row < end; ++row) {
    const int cut = row / kWorldY;
    draw_cut_row(views, views.cuts[cut], views.lefts[cut], row % kWorldY);
  }
}

}  // namespace

void draw_cut_views(const VoxelWorld& world, std::span<const int> cuts, std::span<const int> lefts, int top,
                    Image& target, CutRecolour recolour, const void* context) {
  CutViews views{world, cuts, lefts, top, target, recolour, context};
  // Every pixel depends on its column and two neighbours alone: the rows are independent.
  run_in_ranges(static_cast<int>(cuts.size()) * kWorldY, draw_cut_rows, &views);
}

Image render_top_view(const VoxelWorld& world) { return render_cut_view(world, kWorldZ - 1); }

}  // namespace garagegen
