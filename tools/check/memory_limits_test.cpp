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
    const char* output_option;
    const char* output_name;
  };
  const Case cases[] = {
      {"vxlcheck", {map}, "--json", "out.json"},
      {"vxlpreview", {map, "--storeys"}, "-o", "out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    expect_clean_ends_under_memory_limits(std::string(GARAGEGEN_BINARY_DIR "/") + c.program, c.program, c.arguments,
                                          c.output_option, c.output_name, dir.path);
  }
}

}  // namespace
}  // namespace garagegen
