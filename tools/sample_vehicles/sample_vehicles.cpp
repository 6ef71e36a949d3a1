#include "tools/sample_vehicles/sample_vehicles.h"

#include <algorithm>
#include <cmath>

#include "vehicles/kv6_writer.h"

namespace garagegen {

namespace {

constexpr VoxelColor kTyre = 0x80161616;
constexpr VoxelColor kHub = 0x809a9a9a;
constexpr VoxelColor kBumper = 0x802a2a2a;
constexpr VoxelColor kGrille = 0x80202020;
constexpr VoxelColor kGlass = 0x80202a3c;     // dark, slightly blue
constexpr VoxelColor kHeadLight = 0x80fff2b8;
constexpr VoxelColor kTailLight = 0x80d01414;
constexpr VoxelColor kPlate = 0x80e6d24a;
constexpr VoxelColor kBedFloor = 0x80443a30;
constexpr VoxelColor kTaxiSign = 0x80fff6d0;

// A model under construction, indexed like VehicleModel.
struct Grid {
  int w = 0, l = 0, h = 0;  // x (width), y (length), z (height)
  std::vector<VoxelColor> cells;
};

Grid make_grid(int w, int l, int h) {
  Grid g;
  g.w = w;
  g.l = l;
  g.h = h;
  g.cells.assign(static_cast<size_t>(w) * l * h, 0);
  return g;
}

bool inside(const Grid& g, int x, int y, int z) { return x >= 0 && x < g.w && y >= 0 && y < g.l && z >= 0 && z < g.h; }

VoxelColor get(const Grid& g, int x, int y, int z) {
  return inside(g, x, y, z) ? g.cells[(static_cast<size_t>(x) * g.l + y) * g.h + z] : 0;
}

void set(Grid& g, int x, int y, int z, VoxelColor c) {
  if (inside(g, x, y, z)) g.cells[(static_cast<size_t>(x) * g.l + y) * g.h + z] = c;
}

// Every cell of the inclusive box, clipped to the grid.
void box(Grid& g, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor c) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) set(g, x, y, z, c);
}

// Recolours only cells that are already solid.
void paint(Grid& g, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor c) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z)
        if (get(g, x, y, z) != 0) set(g, x, y, z, c);
}

// The shape of one vehicle; y = 0 is the rear.
struct Shape {
  const char* name;
  int width, length, height;
  VoxelColor body;
  int belt_z;                    // top of the lower body: bonnet and boot lid
  int roof_z;                    // top of the cabin
  int cabin_rear, cabin_front;   // y range of the cabin at the belt
  int rear_slope, front_slope;   // y steps by which the rear window and windscreen lean
  int inset;                     // the cabin is narrower than the body by this on each side
  int rear_axle, front_axle;     // y of the wheel centres
  int tyre_top;                  // top z of the tyres
  int window_rear, window_front; // y range of the side windows
  int pillar_step;               // side windows split by a pillar every this many cells (0: one B pillar)
};

bool in_cabin(const Shape& s, int x, int y, int z) {
  if (z <= s.belt_z || z > s.roof_z) return false;
  if (x < s.inset || x > s.width - 1 - s.inset) return false;
  const double t = double(z - s.belt_z) / double(s.roof_z - s.belt_z);
  const int rear = s.cabin_rear + static_cast<int>(std::lround(s.rear_slope * t));
  const int front = s.cabin_front - static_cast<int>(std::lround(s.front_slope * t));
  return y >= rear && y <= front;
}

bool is_pillar(const Shape& s, int y) {
  if (y <= s.window_rear || y >= s.window_front) return true;
  if (s.pillar_step > 0) return (y - s.window_rear) % s.pillar_step == 0;
  return y == (s.window_rear + s.window_front) / 2;
}

// Lower body, cabin, wheels, bumpers and lights of an ordinary road vehicle.
Grid build_vehicle(const Shape& s) {
  Grid g = make_grid(s.width, s.length, s.height);
  const int w = s.width, l = s.length;
  const int sill = 1;

  // Lower body with a rounded nose and tail: the end rows stop one below the belt.
  box(g, 0, w - 1, 1, l - 2, sill, s.belt_z, s.body);
  box(g, 0, w - 1, 0, 0, sill, s.belt_z - 1, s.body);
  box(g, 0, w - 1, l - 1, l - 1, sill, s.belt_z - 1, s.body);

  // Cabin: glass where it shows, roof on top.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < l; ++y) {
      for (int z = s.belt_z + 1; z <= s.roof_z; ++z) {
        if (!in_cabin(s, x, y, z)) continue;
        VoxelColor c = s.body;
        if (z < s.roof_z) {
          const bool side = x == s.inset || x == w - 1 - s.inset;
          const bool end = !in_cabin(s, x, y - 1, z) || !in_cabin(s, x, y + 1, z);
          if (end || (side && !is_pillar(s, y))) c = kGlass;
          if (end && side && z < s.roof_z - 1) c = s.body;  // corner pillars
        }
        set(g, x, y, z, c);
      }
    }
  }

  // Wheels: a square tyre each side of both axles, the hub on its outer face.
  for (int axle : {s.rear_axle, s.front_axle}) {
    for (int x0 : {0, w - 2}) box(g, x0, x0 + 1, axle - 1, axle + 1, 0, s.tyre_top, kTyre);
    set(g, 0, axle, s.tyre_top / 2 + 0, kHub);
    set(g, w - 1, axle, s.tyre_top / 2 + 0, kHub);
  }

  // Bumpers across both ends, lights above them.
  box(g, 0, w - 1, 0, 0, sill, sill + 1, kBumper);
  box(g, 0, w - 1, l - 1, l - 1, sill, sill + 1, kBumper);
  const int light_z = s.belt_z - 1;
  box(g, 1, 2, l - 1, l - 1, light_z, light_z, kHeadLight);
  box(g, w - 3, w - 2, l - 1, l - 1, light_z, light_z, kHeadLight);
  box(g, 3, w - 4, l - 1, l - 1, light_z, light_z, kGrille);
  box(g, 0, 1, 0, 0, light_z, light_z, kTailLight);
  box(g, w - 2, w - 1, 0, 0, light_z, light_z, kTailLight);
  box(g, w / 2 - 1, w / 2, 0, 0, sill + 1, sill + 1, kPlate);
  return g;
}

// Each column becomes one run from its lowest to its highest cell, and every cell that
// no face shows takes the colour of the nearest shown cell above it, as the KV6 reader
// rebuilds a column from the shown cells that a file lists.
void settle_columns(Grid& g) {
  for (int x = 0; x < g.w; ++x) {
    for (int y = 0; y < g.l; ++y) {
      int lo = g.h, hi = -1;
      for (int z = 0; z < g.h; ++z) {
        if (get(g, x, y, z) != 0) {
          lo = std::min(lo, z);
          hi = z;
        }
      }
      for (int z = hi - 1; z >= lo; --z)
        if (get(g, x, y, z) == 0) set(g, x, y, z, get(g, x, y, z + 1));
    }
  }
  // Shown cells are decided on the filled grid, so a second pass.
  const Grid filled = g;
  for (int x = 0; x < g.w; ++x) {
    for (int y = 0; y < g.l; ++y) {
      VoxelColor above = 0;
      for (int z = g.h - 1; z >= 0; --z) {
        if (get(filled, x, y, z) == 0) continue;
        const bool shown = get(filled, x - 1, y, z) == 0 || get(filled, x + 1, y, z) == 0 ||
                           get(filled, x, y - 1, z) == 0 || get(filled, x, y + 1, z) == 0 ||
                           get(filled, x, y, z - 1) == 0 || get(filled, x, y, z + 1) == 0;
        if (shown) {
          above = get(filled, x, y, z);
        } else {
          set(g, x, y, z, above);
        }
      }
    }
  }
}

VehicleModel to_model(const Grid& g) {
  VehicleModel model;
  model.xsize = g.w;
  model.ysize = g.l;
  model.zsize = g.h;
  model.xpivot = g.w * 0.5f;
  model.ypivot = g.l * 0.5f;
  model.zpivot = static_cast<float>(g.h);
  model.voxels = std::make_unique<VoxelColor[]>(g.cells.size());
  std::copy(g.cells.begin(), g.cells.end(), model.voxels.get());
  return model;
}

// Small two-box city car.
Grid city_car() {
  return build_vehicle({"city_car", 11, 16, 7, 0x8094c232, 4, 6, 2, 11, 0, 2, 1, 3, 12, 2, 2, 11, 0});
}

Grid hatchback() {
  return build_vehicle({"hatchback", 12, 19, 7, 0x80c02a2a, 4, 6, 1, 13, 1, 3, 1, 4, 15, 2, 1, 13, 0});
}

Grid saloon() {
  return build_vehicle({"saloon", 12, 22, 7, 0x80284a92, 4, 6, 5, 16, 2, 3, 1, 4, 17, 2, 5, 16, 0});
}

Grid estate() {
  return build_vehicle({"estate", 12, 22, 7, 0x802f7044, 4, 6, 1, 16, 0, 3, 1, 4, 17, 2, 1, 16, 5});
}

Grid coupe() {
  return build_vehicle({"coupe", 12, 21, 6, 0x80e07020, 3, 5, 4, 14, 4, 3, 1, 4, 16, 2, 4, 14, 99});
}

// Low two-seater: a short cabin with steep glass at both ends.
Grid sports_car() {
  return build_vehicle({"sports_car", 13, 20, 6, 0x80742494, 3, 5, 6, 13, 3, 3, 1, 4, 15, 2, 6, 13, 99});
}

Grid taxi() {
  const Shape s = {"taxi", 12, 22, 8, 0x80f0c020, 4, 6, 5, 16, 2, 3, 1, 4, 17, 2, 5, 16, 0};
  Grid g = build_vehicle(s);
  // Chequered band along both sides, roof sign in the middle of the roof.
  for (int y = 1; y < s.length - 1; ++y) {
    const VoxelColor c = (y % 2 == 0) ? 0x80181818 : 0x80f8f0d8;
    paint(g, 0, 0, y, y, 3, 3, c);
    paint(g, s.width - 1, s.width - 1, y, y, 3, 3, c);
  }
  const int mid = (s.cabin_rear + s.cabin_front) / 2;
  box(g, s.width / 2 - 2, s.width / 2 + 1, mid - 1, mid, s.roof_z + 1, s.roof_z + 1, kTaxiSign);
  return g;
}

// Two-door cab at the front, open load bed behind it.
Grid pickup() {
  const Shape s = {"pickup", 13, 23, 8, 0x80207c86, 4, 7, 10, 17, 0, 3, 1, 4, 18, 2, 10, 17, 99};
  Grid g = build_vehicle(s);
  for (int x = 1; x < s.width - 1; ++x)
    for (int y = 1; y < s.cabin_rear; ++y)
      for (int z = 3; z < s.height; ++z) set(g, x, y, z, 0);
  paint(g, 1, s.width - 2, 1, s.cabin_rear - 1, 2, 2, kBedFloor);
  return g;
}

Grid suv() {
  return build_vehicle({"suv", 13, 22, 9, 0x80702030, 5, 8, 1, 16, 0, 3, 1, 4, 17, 3, 1, 16, 5});
}

// Panel van: windows only in the cab doors.
Grid van() {
  return build_vehicle({"van", 13, 23, 10, 0x80a6c4e6, 4, 9, 0, 19, 0, 3, 0, 4, 18, 2, 14, 19, 99});
}

// Windows down the whole side, a pillar every four cells.
Grid minibus() {
  return build_vehicle({"minibus", 13, 24, 10, 0x80e2d28c, 4, 9, 0, 21, 0, 2, 0, 4, 19, 2, 0, 21, 4});
}

// Cab at the front, cargo box behind on the chassis.
Grid small_lorry() {
  const Shape s = {"small_lorry", 14, 24, 10, 0x802452b4, 4, 8, 17, 22, 0, 1, 0, 4, 19, 2, 17, 22, 99};
  Grid g = build_vehicle(s);
  box(g, 0, s.width - 1, 0, 15, 5, s.height - 1, 0x80ece2c6);
  return g;
}

}  // namespace

std::vector<SampleVehicle> make_sample_vehicles() {
  struct Maker {
    const char* name;
    Grid (*make)();
  };
  const Maker makers[] = {
      {"city_car", city_car}, {"hatchback", hatchback}, {"saloon", saloon},   {"estate", estate},
      {"coupe", coupe},       {"sports_car", sports_car}, {"taxi", taxi},     {"pickup", pickup},
      {"suv", suv},           {"van", van},             {"minibus", minibus}, {"small_lorry", small_lorry},
  };
  std::vector<SampleVehicle> vehicles;
  for (const Maker& m : makers) {
    Grid g = m.make();
    settle_columns(g);
    vehicles.push_back({m.name, to_model(g)});
  }
  return vehicles;
}

bool write_sample_vehicles(const std::string& directory, std::string* reason) {
  for (const SampleVehicle& v : make_sample_vehicles()) {
    const std::string path = directory + "/" + v.name + ".kv6";
    std::string why;
    if (!save_kv6_model(v.model, path, &why)) {
      if (reason) *reason = path + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace garagegen
