// For the tests of vxlcheck's command: runs run_check in the test's own process, as the
// program would run, with its standard output and standard error captured.
#pragma once

#include <string>
#include <vector>

#include "support/output_capture_test_support.h"
#include "tools/check/check_main.h"
#include "world/map_test_support.h"

namespace garagegen {

using CheckRun = CapturedRun;

// Runs "vxlcheck ARGS...".
inline CheckRun run(const std::vector<std::string>& args) { return run_captured(run_check, "vxlcheck", args); }

// Writes the map that draw makes as name, into a directory that lasts as long as the
// test program. The map's path; empty when it could not be written.
inline std::string write_test_map(const std::string& name, void (*draw)(VoxelWorld&)) {
  static ScopedTempDir dir;
  VoxelWorld world = make_voxel_world();
  if (dir.path.empty() || !world_allocated(world)) return std::string();
  draw(world);
  std::string written = dir.path + "/" + name;
  return write_test_file(written, encode_map(world)) ? written : std::string();
}


}  // namespace garagegen
