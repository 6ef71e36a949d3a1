// libFuzzer target: the VXL map reader on any bytes, into one world made once.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "world/map_reader.h"

using namespace garagegen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VoxelWorld world = make_voxel_world();
  if (!world_allocated(world)) std::abort();
  std::string reason;
  if (!read_map(std::span<const uint8_t>(data, size), world, &reason) && reason.empty()) std::abort();
  return 0;
}
