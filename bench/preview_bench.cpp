// Every picture vxlpreview makes of one garage map: top view, a storey cutaway, the four
// storeys side by side and the oblique view, each encoded as PNG.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/preview/image.h"
#include "tools/preview/iso_view.h"
#include "tools/preview/png_encode.h"
#include "tools/preview/storeys_view.h"
#include "tools/preview/top_view.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

// A stand-in garage: four decks stepping in by 40 per level with rails, two outer walls,
// 81 columns and a few cars.
void draw_garage(VoxelWorld& world) {
  const VoxelColor kTint[4] = {0x804A4A4A, 0x80544A54, 0x8054544A, 0x804A5454};
  for (int level = 0; level < 4; ++level) {
    int top = 2 + 17 * level;
    int a = 40 * level;
    int b = 511 - a;
    fill_box(world, a + 3, b - 3, 0, 511, top < 3 ? 0 : top - 3, top, kTint[level]);
    for (int y = 39; y <= 473; y += 18) fill_box(world, a + 3, b - 3, y, y + 1, top, top, 0x80F0F0F0);
    fill_box(world, a, a + 2, 0, 511, top + 1, top + 3, 0x80808080);
    fill_box(world, b - 2, b, 0, 511, top + 1, top + 3, 0x80808080);
    if (level > 0) fill_box(world, 174, 338, 176, 336, top - 6, top, 0);
  }
  fill_box(world, 0, 511, 0, 11, 0, 59, 0x80202020);
  fill_box(world, 0, 511, 500, 511, 0, 59, 0x80202020);
  const int kColumnX[9] = {40, 80, 120, 174, 256, 338, 392, 431, 471};
  const int kColumnY[9] = {16, 58, 117, 176, 256, 336, 453, 394, 495};
  for (int x : kColumnX) {
    for (int y : kColumnY) fill_box(world, x - 4, x + 3, y - 4, y + 3, 0, 61, 0x80604040);
  }
  for (int k = 0; k < 24; ++k) fill_box(world, 8, 23, 43 + 18 * k, 51 + 18 * k, 3, 9, 0x80C02828);
}

// The map as vxlpreview sees it: written, then read back (hidden voxels without colour).
bool make_map_world(VoxelWorld& world) {
  world = make_voxel_world();
  if (!world.solid) return false;
  draw_garage(world);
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
      default: encode(render_iso_view(world)); break;
    }
  }
  const char* kNames[] = {"top", "cut", "storeys", "iso"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_OneView)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
