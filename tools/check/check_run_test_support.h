// For the tests of vxlcheck's command: runs run_check in the test's own process, as the
// program would run, with its standard output and standard error captured.
#pragma once

#include <string>
#include <vector>

#include "support/output_capture_test_support.h"
#include "tools/check/check_main.h"

namespace garagegen {

using CheckRun = CapturedRun;

// Runs "vxlcheck ARGS...".
inline CheckRun run(const std::vector<std::string>& args) { return run_captured(run_check, "vxlcheck", args); }

}  // namespace garagegen
