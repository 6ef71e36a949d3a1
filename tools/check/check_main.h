// The vxlcheck command: checks one map file and reports on it.
#pragma once

namespace garagegen {

// Exit statuses of vxlcheck.
inline constexpr int kCheckRead = 0;         // the map reads (and with --strict passes)
inline constexpr int kCheckUnreadable = 1;   // the map cannot be read, or the JSON not written
inline constexpr int kCheckBadCommand = 2;   // a bad command line
inline constexpr int kCheckStrictFailed = 3;  // --strict: a problem or a floating part

// Runs vxlcheck with its command line: prints the report on standard output and returns
// the exit status. Messages for failures go to standard error.
int run_check(int argc, char** argv);

}  // namespace garagegen
