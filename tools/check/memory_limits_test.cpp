// vxlcheck and vxlpreview with too little memory, at every step from 16 MiB to 400 MiB.
#include <gtest/gtest.h>

#include "support/memory_limit_test_support.h"
#include "support/program_run.h"

namespace garagegen {
namespace {

TEST(MemoryLimits, ToolsEndCleanly) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit (prlimit --as)";
  ScopedTempDir dir;
  const std::string map = dir.path + "/garage.vxl";
  ASSERT_EQ(run_program(GARAGEGEN_SOURCE_DIR, "'" GARAGEGEN_BINARY_DIR "/garagegen' -s 1337 -o '" + map + "'").status, 0);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::vector<LimitedOutput> outputs;
  };
  // vxlcheck's two files, the metadata named to pair with the map: the first is written
  // only when both can be made.
  const Case cases[] = {
      {"vxlcheck", {map}, {{"--json", "out.json"}}},
      {"vxlcheck", {map}, {{"--json", "out.json"}, {"--meta", "garage.txt"}}},
      {"vxlpreview", {map, "--storeys"}, {{"-o", "out.png"}}},
      {"vxlpreview", {map, "--web"}, {{"-o", "out.html"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + std::to_string(c.outputs.size()) + " output(s)");
    expect_clean_ends_under_memory_limits(std::string(GARAGEGEN_BINARY_DIR "/") + c.program, c.program, c.arguments,
                                          c.outputs, dir.path);
  }
}

}  // namespace
}  // namespace garagegen
