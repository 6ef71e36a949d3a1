#include "vehicles/placement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/number_format.h"
#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

// The shuffle exchanges whole records of four 32-bit fields; a map depends on that size.
static_assert(sizeof(ParkingSpace) == 16);

constexpr int32_t kCandidateLimit = 50;  // spaces looked at when a group goes on
constexpr int64_t kDifferenceClamp = int64_t{1} << 24;
constexpr int32_t kTopWritableZ = 62;  // a vehicle never writes z 63
constexpr int kModelRedraws = 10;
constexpr uint32_t kFlipCases = 100;  // out of 128: the share turned end for end

// The world corner of model cell (0, 0): the divisions truncate toward zero, so for a
// negative row entry the half size is rounded the other way from a positive one.
void placement_origin(const VehicleModel& model, int32_t x, int32_t y, const FacingRow& row, int64_t* ox,
                      int64_t* oy) {
  const int64_t xs = model.xsize;
  const int64_t ys = model.ysize;
  *ox = x - (xs * row.a) / 2 - (ys * row.b) / 2;
  *oy = y - (xs * row.c) / 2 - (ys * row.d) / 2;
}

int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t clamped_difference(int32_t a, int32_t b) {
  return std::clamp<int64_t>(int64_t{a} - int64_t{b}, -kDifferenceClamp, kDifferenceClamp);
}

}  // namespace

const FacingRow& facing_row(int32_t facing) { return kFacingTable[static_cast<uint32_t>(facing) & 3u]; }

FootprintBox vehicle_footprint(const VehicleModel& model, int32_t x, int32_t y, int32_t base_z, int32_t facing) {
  const FacingRow& row = facing_row(facing);
  int64_t ox = 0, oy = 0;
  placement_origin(model, x, y, row, &ox, &oy);
  const int64_t i_last = model.xsize - int64_t{1};
  const int64_t j_last = model.ysize - int64_t{1};
  const int64_t xa = row.a * i_last, xb = row.b * j_last;
  const int64_t yc = row.c * i_last, yd = row.d * j_last;
  FootprintBox box;
  box.x0 = clamp_to_int32(ox + std::min<int64_t>(0, xa) + std::min<int64_t>(0, xb));
  box.x1 = clamp_to_int32(ox + std::max<int64_t>(0, xa) + std::max<int64_t>(0, xb));
  box.y0 = clamp_to_int32(oy + std::min<int64_t>(0, yc) + std::min<int64_t>(0, yd));
  box.y1 = clamp_to_int32(oy + std::max<int64_t>(0, yc) + std::max<int64_t>(0, yd));
  box.z0 = base_z;
  box.z1 = clamp_to_int32(int64_t{base_z} + model.zsize - 1);
  return box;
}

VoxelColor tint_color(VoxelColor c, const RecolorFactors& factors) {
  const int32_t r = (c >> 16) & 0xff;
  const int32_t g = (c >> 8) & 0xff;
  const int32_t b = c & 0xff;
  if (std::abs(r - b) <= 7 && std::abs(g - b) <= 7) return c;
  // Wide arithmetic and a byte mask keep factors outside 170..256 harmless.
  const uint32_t tr = static_cast<uint32_t>(int64_t{factors.red} * r / 256) & 0xff;
  const uint32_t tg = static_cast<uint32_t>(int64_t{factors.green} * g / 256) & 0xff;
  const uint32_t tb = static_cast<uint32_t>(int64_t{factors.blue} * b / 256) & 0xff;
  return 0x80000000u + (tr << 16) + (tg << 8) + tb;
}

namespace {

// A model's coloured cells, column by column (x outer, y inner, z ascending, the order of
// its grid): a model is mostly empty cells, and a garage stamps each model a few dozen
// times, so the cells are listed once and each stamp visits only these.
struct ModelCell {
  int32_t k;  // the cell's layer, 0 = the bottom
  VoxelColor colour;
};
struct ModelColumns {
  std::vector<uint32_t> first;  // column i * ysize + j: its cells are first[c] .. first[c + 1] - 1
  std::vector<ModelCell> cells;
  std::vector<VoxelColor> colours;  // the distinct colours of the cells, ascending
};

ModelColumns list_model_columns(const VehicleModel& model) {
  ModelColumns columns;
  columns.first.reserve(static_cast<size_t>(model.xsize) * static_cast<size_t>(model.ysize) + 1);
  // The cells are counted first and their list made at its size: fresh memory is dear here,
  // and a list that grows touches about twice what it keeps.
  const size_t grid = model_cell_count(model);
  columns.cells.reserve(static_cast<size_t>(
      std::count_if(model.voxels.get(), model.voxels.get() + grid, [](VoxelColor c) { return c != 0; })));
  for (int32_t i = 0; i < model.xsize; ++i) {
    for (int32_t j = 0; j < model.ysize; ++j) {
      columns.first.push_back(static_cast<uint32_t>(columns.cells.size()));
      const VoxelColor* cells = &model.voxels[model_cell_index(model, i, j, 0)];
      for (int32_t k = 0; k < model.zsize; ++k) {
        if (cells[k] != 0) columns.cells.push_back({k, cells[k]});
      }
    }
  }
  columns.first.push_back(static_cast<uint32_t>(columns.cells.size()));
  // A model's neighbouring cells mostly share their colour: a colour is kept only when the
  // cell before had another, which leaves little to sort.
  for (const ModelCell& cell : columns.cells) {
    if (columns.colours.empty() || columns.colours.back() != cell.colour) columns.colours.push_back(cell.colour);
  }
  std::sort(columns.colours.begin(), columns.colours.end());
  columns.colours.erase(std::unique(columns.colours.begin(), columns.colours.end()), columns.colours.end());
  return columns;
}

// How many model columns ahead stamp_columns asks for the world's memory.
constexpr int kPrefetchAhead = 4;

// stamp_vehicle from the model's listed cells, one world column at a time: the same voxels
// with the same colours, in the world's rows first_row .. end_row - 1 only. The bottom cell
// fills the air from ground_z up to base_z as it was before the column is written; the
// higher cells lie above base_z, so they never meet those voxels and the order within a
// column does not show.
void stamp_columns(VoxelWorld& world, const VehicleModel& model, const ModelColumns& columns, int32_t x, int32_t y,
                   int32_t base_z, int32_t facing, int32_t ground_z, const RecolorFactors* factors,
                   int first_row = 0, int end_row = kWorldY) {
  const FacingRow& row = facing_row(facing);
  int64_t ox = 0, oy = 0;
  placement_origin(model, x, y, row, &ox, &oy);
  // The voxels the bottom layer may fill: ground_z (at least 0) to base_z (at most 62).
  const int64_t lo = std::max<int64_t>(ground_z, 0), hi = std::min<int64_t>(base_z, kTopWritableZ);
  const uint64_t floor_reach = lo <= hi ? (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo) : 0;
  size_t column = 0;
  for (int32_t i = 0; i < model.xsize; ++i) {
    for (int32_t j = 0; j < model.ysize; ++j, ++column) {
      const uint32_t first = columns.first[column], end = columns.first[column + 1];
      if (first == end) continue;
      const int64_t wx = ox + int64_t{row.a} * i + int64_t{row.b} * j;
      const int64_t wy = oy + int64_t{row.c} * i + int64_t{row.d} * j;
      // The world's columns under a vehicle were drawn long ago and lie 32 KiB apart when
      // the model's rows run along y: the column a few steps on is asked for now, so that
      // it has arrived from memory when it is written.
      const int64_t ahead_x = wx + int64_t{row.b} * kPrefetchAhead, ahead_y = wy + int64_t{row.d} * kPrefetchAhead;
      if (ahead_x >= 0 && ahead_x < kWorldX && ahead_y >= 0 && ahead_y < kWorldY) {
        const int px = static_cast<int>(ahead_x), py = static_cast<int>(ahead_y);
        prefetch_column_colors(world, px, py);
        __builtin_prefetch(&solid_columns(world)[static_cast<size_t>(column_index(px, py))]);
      }
      if (wx < 0 || wx >= kWorldX || wy < first_row || wy >= end_row) continue;
      const int cx = static_cast<int>(wx), cy = static_cast<int>(wy);
      uint64_t which = 0;
      VoxelColor colours[kWorldZ];
      for (uint32_t n = first; n < end; ++n) {
        const int32_t k = columns.cells[n].k;
        const int64_t w = int64_t{base_z} + k;
        if (w < 0 || w >= kWorldZ) continue;
        VoxelColor c = columns.cells[n].colour;
        if (factors != nullptr) c = tint_color(c, *factors);
        if (k == 0) {
          // The bottom layer reaches down to the floor, so a vehicle on a sloping bay
          // never floats; it fills only air and never covers what is there.
          const uint64_t air = floor_reach & ~solid_column(world, cx, cy);
          for (uint64_t rest = air; rest != 0; rest &= rest - 1) colours[__builtin_ctzll(rest)] = c;
          which |= air;
        } else if (w <= kTopWritableZ) {
          colours[w] = c;
          which |= uint64_t{1} << w;
        }
      }
      fill_voxels(world, cx, cy, which, colours);
    }
  }
}

// A vehicle to stamp, chosen and tested by place_vehicles.
struct PlannedStamp {
  int32_t model, x, y, base_z, facing, ground_z;
  int32_t y0, y1;  // the rows of its footprint
  RecolorFactors factors;
};

struct StampRows {
  VoxelWorld* world;
  const std::vector<VehicleModel>* models;
  const std::vector<ModelColumns>* listed;
  const std::vector<PlannedStamp>* stamps;
  bool recolor;
};

// Every vehicle in turn, each stamped in rows first .. end - 1 alone.
void stamp_rows(void* context, int first, int end) {
  const StampRows& rows = *static_cast<const StampRows*>(context);
  for (const PlannedStamp& s : *rows.stamps) {
    if (s.y1 < first || s.y0 >= end) continue;
    const size_t m = static_cast<size_t>(s.model);
    stamp_columns(*rows.world, (*rows.models)[m], (*rows.listed)[m], s.x, s.y, s.base_z, s.facing, s.ground_z,
                  rows.recolor ? &s.factors : nullptr, first, end);
  }
}

// The most colours the vehicles may bring for their stamps to go on threads: a number each
// then still fits in the world's narrowest cells beside the garage's own colours.
constexpr size_t kMostThreadedColours = 128;

// Stamps the vehicles in their order. A world column gets the voxels of the vehicles over
// it in that order whichever way the columns are shared out, so the stamps go on a few
// threads, the world's rows shared between them, once every colour they draw has its
// number (then the threads only read the list of colours). Recoloured vehicles, whose
// tints give each stamp colours of its own, and vehicles of very many colours are stamped
// on this thread.
void stamp_planned(VoxelWorld& world, const std::vector<VehicleModel>& models, const std::vector<ModelColumns>& listed,
                   const std::vector<PlannedStamp>& stamps, bool recolor) {
  StampRows rows{&world, &models, &listed, &stamps, recolor};
  std::vector<VoxelColor> colours;
  if (!recolor) {
    std::vector<bool> used(models.size(), false);
    for (const PlannedStamp& s : stamps) used[static_cast<size_t>(s.model)] = true;
    for (size_t m = 0; m < models.size(); ++m)
      if (used[m]) colours.insert(colours.end(), listed[m].colours.begin(), listed[m].colours.end());
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  }
  if (recolor || colours.size() > kMostThreadedColours) {
    stamp_rows(&rows, 0, kWorldY);
    return;
  }
  number_colours(world, colours);
  run_in_ranges(kWorldY, stamp_rows, &rows);
}

}  // namespace

void stamp_vehicle(VoxelWorld& world, const VehicleModel& model, int32_t x, int32_t y, int32_t base_z, int32_t facing,
                   int32_t ground_z, const RecolorFactors* factors) {
  stamp_columns(world, model, list_model_columns(model), x, y, base_z, facing, ground_z, factors);
}

int64_t anchor_distance(int32_t anchor_x, int32_t anchor_y, int32_t anchor_z, const ParkingSpace& candidate) {
  const int64_t dx = clamped_difference(anchor_x, candidate.x);
  const int64_t dy = clamped_difference(anchor_y, candidate.y);
  int64_t dz = clamped_difference(anchor_z, candidate.z);
  if (dz < 3) dz = 0;
  return dx * dx + dy * dy + 22500 * dz * dz;
}

bool is_too_tall(const VehicleModel& model, int32_t space_z) {
  return int64_t{model.zsize} + space_z + 1 >= 63;
}

int32_t find_blocking_box(const std::vector<BlockedBox>& boxes, const FootprintBox& box) {
  for (size_t n = 0; n < boxes.size(); ++n) {
    const BlockedBox& b = boxes[n];
    if (b.x0 <= box.x1 && b.x1 >= box.x0 && b.y0 <= box.y1 && b.y1 >= box.y0 && b.z0 <= box.z1 &&
        b.z1 >= box.z0) {
      return static_cast<int32_t>(n);
    }
  }
  return -1;
}

PlacementResult place_vehicles(VoxelWorld& world, GarageLists& lists, RandomState& random,
                               const std::vector<VehicleModel>& models, const std::vector<int32_t>& rotations,
                               int32_t vehicle_count, float grouping, int recolor, FILE* out) {
  std::vector<ParkingSpace>& spaces = lists.parking_spaces;
  const int32_t space_count = static_cast<int32_t>(std::min<size_t>(spaces.size(), INT32_MAX));
  const int32_t count = vehicle_count > space_count ? space_count : vehicle_count;
  std::fprintf(out, "Attempting to occupy %d of %d %s\n", count, space_count, noun_for(space_count, "space").c_str());

  PlacementResult result;
  std::vector<ModelColumns> listed;
  listed.reserve(models.size());
  for (const VehicleModel& model : models) listed.push_back(list_model_columns(model));
  const int32_t model_count = static_cast<int32_t>(std::min<size_t>(models.size(), INT32_MAX));
  std::vector<PlannedStamp> stamps;
  bool new_group = true;
  int32_t anchor_x = 0, anchor_y = 0, anchor_z = 0;
  for (int32_t attempt = 0; attempt < count && model_count > 0; ++attempt) {
    const int32_t remaining = static_cast<int32_t>(spaces.size());
    // The shuffle runs on the LCG with a seed from the main stream, so it costs the
    // stream one draw however many spaces remain.
    const uint32_t shuffle_seed = random_u32(random);
    shuffle_array(random, spaces.data(), remaining, sizeof(ParkingSpace), shuffle_seed);

    int32_t chosen = 0;
    if (new_group) {
      anchor_x = spaces[0].x;
      anchor_y = spaces[0].y;
      anchor_z = spaces[0].z;
    } else {
      const int32_t candidates = std::min(remaining, kCandidateLimit);
      int64_t best = anchor_distance(anchor_x, anchor_y, anchor_z, spaces[0]);
      for (int32_t n = 1; n < candidates; ++n) {
        const int64_t d = anchor_distance(anchor_x, anchor_y, anchor_z, spaces[n]);
        if (d < best) {
          best = d;
          chosen = n;
        }
      }
    }
    const ParkingSpace space = spaces[chosen];

    int32_t m = random_range(random, 0, model_count - 1);
    for (int redraw = 0; redraw < kModelRedraws && is_too_tall(models[m], space.z); ++redraw) {
      m = random_range(random, 0, model_count - 1);
    }
    const int32_t flip = (random_u32(random) & 127u) < kFlipCases ? 2 : 0;
    RecolorFactors factors = {256, 256, 256};
    if (recolor) {
      factors.red = random_range(random, 170, 256);
      factors.green = random_range(random, 170, 256);
      factors.blue = random_range(random, 170, 256);
    }
    const int32_t rotation = static_cast<size_t>(m) < rotations.size() ? rotations[m] : 0;
    const int32_t facing =
        static_cast<int32_t>((static_cast<uint32_t>(space.facing) + flip + static_cast<uint32_t>(rotation)) & 3u);

    const VehicleModel& model = models[m];
    const int32_t base_z = clamp_to_int32(int64_t{space.z} + 1);
    const FootprintBox box = vehicle_footprint(model, space.x, space.y, base_z, facing);
    const int32_t blocked_by = find_blocking_box(lists.blocked_boxes, box);
    if (blocked_by < 0) {
      stamps.push_back({m, space.x, space.y, base_z, facing, space.z, box.y0, box.y1, factors});
      ++result.placed;
    }
    result.records.push_back({space, m, facing, box, blocked_by});
    ++result.attempts;

    swap_elements(&spaces[chosen], &spaces[remaining - 1], sizeof(ParkingSpace));
    spaces.pop_back();

    // The float grouping is widened, not the draw narrowed: a draw just above grouping
    // must start a new group, which a float comparison would round away.
    const double u = random_unit(random);
    new_group = static_cast<double>(grouping) < u;
  }
  // The choices never look at the world, so the vehicles are stamped once all are chosen.
  stamp_planned(world, models, listed, stamps, recolor != 0);
  std::fprintf(out, "Placed %d %s\n", result.placed, noun_for(result.placed, "car").c_str());
  return result;
}

}  // namespace garagegen
