// Helpers shared by the tests of the map check: a scoped temporary directory and a world
// taken through the map writer and the map reader, as vxlcheck sees it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_temp_dir.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {

// Encodes world as a map file and decodes the bytes back into it (drawing order again).
inline std::vector<uint8_t> encode_and_reload(VoxelWorld& world) {
  std::vector<uint8_t> bytes = encode_map(world);
  std::string reason;
  EXPECT_TRUE(read_map(bytes, world, &reason)) << reason;
  return bytes;
}

inline bool write_test_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // fwrite must not be given the null data of an empty vector.
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace garagegen
