// Every picture vxlpreview makes of one garage map: top view, a storey cutaway, the four
// storeys side by side, the oblique view and the storeys tinted by reach, each encoded
// as PNG. The map is read back from its file bytes first, so hidden voxels carry no
// colour, as in vxlpreview.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "garage/seeded_garage_test_support.h"
#include "tools/preview/image.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/reach_view.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

// The garage with a block of a car's size in every third parking space, turned to the
// space's facing.
void draw_cars(VoxelWorld& world, const GarageLists& lists) {
  const VoxelColor kCars[4] = {0x80C02828, 0x802850C0, 0x80E0C020, 0x8030A040};
  for (size_t i = 0; i < lists.parking_spaces.size(); i += 3) {
    const ParkingSpace& space = lists.parking_spaces[i];
    int half_x = space.facing % 2 == 0 ? 8 : 4;
    int half_y = space.facing % 2 == 0 ? 4 : 8;
    fill_box(world, space.x - half_x, space.x + half_x, space.y - half_y, space.y + half_y, space.z + 1, space.z + 7,
             kCars[i % 4]);
  }
}

// The map as vxlpreview sees it: written, then read back (hidden voxels without colour).
bool make_map_world(VoxelWorld& world) {
  std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  if (!garage) return false;
  world = std::move(garage->world);
  draw_cars(world, garage->lists);
  std::vector<uint8_t> bytes = encode_map(world);
  std::string reason;
  return read_map(bytes, world, &reason);
}

size_t encode(const Image& image) {
  std::string reason;
  std::vector<uint8_t> png = encode_png(image, &reason);
  benchmark::DoNotOptimize(png.data());
  return png.size();
}

void BM_AllPictures(benchmark::State& state) {
  VoxelWorld world;
  if (!make_map_world(world)) {
    state.SkipWithError("cannot make the map");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = encode(render_top_view(world));
    bytes += encode(render_cut_view(world, kStoreyCutHeights[0]));
    bytes += encode(render_storeys_view(world));
    bytes += encode(render_iso_view(world));
    bytes += encode(render_reach_view(world));
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AllPictures)->Unit(benchmark::kMillisecond);

// Each view alone, PNG included.
void BM_OneView(benchmark::State& state) {
  VoxelWorld world;
  if (!make_map_world(world)) {
    state.SkipWithError("cannot make the map");
    return;
  }
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: encode(render_top_view(world)); break;
      case 1: encode(render_cut_view(world, kStoreyCutHeights[0])); break;
      case 2: encode(render_storeys_view(world)); break;
      case 3: encode(render_iso_view(world)); break;
      default: encode(render_reach_view(world)); break;
    }
  }
  const char* kNames[] = {"top", "cut", "storeys", "iso", "reach"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_OneView)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Each view drawn without its PNG, and the PNG of each alone (packed on threads): where a
// view's time goes.
void BM_DrawOrEncode(benchmark::State& state) {
  VoxelWorld world;
  if (!make_map_world(world)) {
    state.SkipWithError("cannot make the map");
    return;
  }
  auto draw = [&world](int64_t view) {
    switch (view) {
      case 0: return render_top_view(world);
      case 1: return render_storeys_view(world);
      case 2: return render_iso_view(world);
      default: return render_reach_view(world);
    }
  };
  const bool encoding = state.range(1) != 0;
  const Image picture = draw(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    if (encoding) {
      bytes = encode(picture);
    } else {
      Image drawn = draw(state.range(0));
      benchmark::DoNotOptimize(drawn.rgb.data());
    }
  }
  const char* kNames[] = {"top", "storeys", "iso", "reach"};
  state.SetLabel(std::string(kNames[state.range(0)]) + (encoding ? " png" : " drawn"));
  if (encoding) state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DrawOrEncode)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
