#include "world/voxel_world.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "world/column_bits.h"

namespace garagegen {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Maps bytes of zeroed memory aligned to a huge page and asks for huge pages: the world is
// touched nearly everywhere while it is drawn and written, and with 4 KiB pages the first
// touches alone (20,480 page faults) cost more than drawing the garage. The system hands
// the pages out zeroed, so nothing has to clear them. Returns null when no memory is had.
void* map_world_block(size_t bytes) {
  size_t padded = bytes + kHugePage;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t end = start + padded;
  if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);  // advice only: without it the block still works
  return block;
}

}  // namespace

void release_world_block(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

VoxelWorld make_voxel_world() {
  VoxelWorld world;
  world.solid.reset(static_cast<uint8_t*>(map_world_block(sizeof(uint8_t) * kVoxelCount)));
  world.color.reset(static_cast<VoxelColor*>(map_world_block(sizeof(VoxelColor) * kVoxelCount)));
  if (!world.solid || !world.color) return VoxelWorld{};
  return world;
}

void fill_column(VoxelWorld& world, int x, int y, int z0, int z1, VoxelColor colour) {
  if (z1 < z0) return;
  int start = voxel_index(x, y, z0);
  int count = z1 - z0 + 1;
  std::fill_n(world.color.get() + start, count, colour);
  std::fill_n(world.solid.get() + start, count, static_cast<uint8_t>(colour != 0 ? 1 : 0));
}

void fill_box(VoxelWorld& world, int x0, int x1, int y0, int y1, int z0, int z1, VoxelColor colour) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) fill_column(world, x, y, z0, z1, colour);
}

int is_surface_voxel(const VoxelWorld& world, int x, int y, int z) {
  const uint8_t* solid = world.solid.get();
  const int i = voxel_index(x, y, z);
  if (!solid[i]) return 0;
  // The surface rule on words that hold only what it reads for bit z: the voxel and its
  // two neighbours in the column, and each side neighbour as bit z of its column's mask.
  const uint64_t bit = uint64_t{1} << z;
  uint64_t column = bit;
  if (z > 0 && solid[i - 1]) column |= bit >> 1;
  if (z + 1 < kWorldZ && solid[i + 1]) column |= bit << 1;
  auto side = [&](bool inside, int j) { return inside && !solid[j] ? ~bit : kOutsideColumn; };
  const uint64_t surface = surface_of(column, side(x > 0, i - 32768), side(x + 1 < kWorldX, i + 32768),
                                      side(y > 0, i - 64), side(y + 1 < kWorldY, i + 64));
  return static_cast<int>((surface >> z) & 1);
}

}  // namespace garagegen
