// encode_map on a world as dense as the finished garage.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "garage/seeded_garage_test_support.h"
#include "support/file_output.h"
#include "support/ordered_blocks.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {
namespace {

// A stand-in garage of about 3.8 million solid voxels: four decks four voxels thick, two
// outer walls and 81 columns through every deck, with colours varying per voxel.
void draw_dense_garage(VoxelWorld& world) {
  for (int deck = 0; deck < 4; ++deck) {
    int z = deck * 16;
    fill_box(world, 48, 463, 48, 463, z, z + 3, 0x80808080u + deck);
  }
  fill_box(world, 36, 47, 0, 511, 0, 59, 0x80303030);
  fill_box(world, 464, 475, 0, 511, 0, 59, 0x80303030);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      int x = 56 + i * 48, y = 56 + j * 48;
      fill_box(world, x, x + 7, y, y + 7, 0, 60, 0x80A0A0A0);
    }
  // Bay markings: thin painted strips on the top of each deck.
  for (int deck = 0; deck < 4; ++deck)
    for (int x = 60; x < 460; x += 18) fill_box(world, x, x, 60, 450, deck * 16 + 3, deck * 16 + 3, 0x80E0E0E0);
}

void BM_EncodeMap(benchmark::State& state) {
  VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  draw_dense_garage(world);
  const int64_t solid = count_solid(world);
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> map = encode_map(world);
    bytes = map.size();
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["solid_voxels"] = static_cast<double>(solid);
  state.counters["map_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeMap)->Unit(benchmark::kMillisecond);

// The same on the real garage without vehicles, seed 1337.
void BM_EncodeMapGarage(benchmark::State& state) {
  const std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  if (!garage) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  VoxelWorld& world = garage->world;
  const int64_t solid = count_solid(world);
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> map = encode_map(world);
    bytes = map.size();
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["solid_voxels"] = static_cast<double>(solid);
  state.counters["map_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeMapGarage)->Unit(benchmark::kMillisecond);

// Writing the same garage's map. Argument 0: to /dev/null (0), the encoding and the writes
// alone, or to a file in the working folder (1), with everything a map costs: the temporary
// file, its sync and the rename over the last one. Argument 1: write_map (0), the rows
// encoded on threads while the blocks before them are written, or encode_map and one write
// of the whole (1).
void BM_WriteMapGarage(benchmark::State& state) {
  const std::unique_ptr<SeededGarage> garage = make_seeded_garage(1337);
  if (!garage) {
    state.SkipWithError("cannot allocate the world");
    return;
  }
  const char* output = state.range(0) ? "bench_map.vxl" : "/dev/null";
  for (auto _ : state) {
    std::string reason;
    bool written = false;
    if (state.range(1) == 0) {
      written = write_map(garage->world, output, &reason);
    } else {
      const std::vector<uint8_t> map = encode_map(garage->world);
      written = write_file_atomically(output, map, &reason);
    }
    if (!written) state.SkipWithError(reason.c_str());
  }
}
BENCHMARK(BM_WriteMapGarage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The hand-off of write_map's blocks alone: 64 blocks through 16 slots, as a map's are,
// each made by filling a slot of 160 KB (about a block of map rows) and used by reading it
// back. What is left beyond the filling is the cost of the threads waiting for blocks and
// slots and waking each other; argument 0 is the slots.
struct HandOff {
  std::vector<uint8_t> slots;
  size_t slot_bytes;
  uint64_t sum = 0;
};

void fill_slot(void* context, int block, int slot) {
  HandOff& hand_off = *static_cast<HandOff*>(context);
  uint8_t* start = hand_off.slots.data() + static_cast<size_t>(slot) * hand_off.slot_bytes;
  for (size_t i = 0; i < hand_off.slot_bytes; ++i) start[i] = static_cast<uint8_t>(block + i);
}

bool read_slot(void* context, int, int slot) {
  HandOff& hand_off = *static_cast<HandOff*>(context);
  const uint8_t* start = hand_off.slots.data() + static_cast<size_t>(slot) * hand_off.slot_bytes;
  for (size_t i = 0; i < hand_off.slot_bytes; i += 64) hand_off.sum += start[i];
  return true;
}

void BM_OrderedBlocks(benchmark::State& state) {
  const int slots = static_cast<int>(state.range(0));
  HandOff hand_off{std::vector<uint8_t>(static_cast<size_t>(slots) * (160 << 10)), 160 << 10};
  for (auto _ : state) {
    run_blocks_in_order(OrderedBlocks{64, slots, fill_slot, read_slot, &hand_off});
    benchmark::DoNotOptimize(hand_off.sum);
  }
}
BENCHMARK(BM_OrderedBlocks)->Arg(16)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace garagegen

BENCHMARK_MAIN();
