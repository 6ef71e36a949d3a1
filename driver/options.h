// The command line: the general option parser and the table of options that the
// generation pass reads.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace garagegen {

// One entry per option character (taken as an unsigned byte). An entry is set exactly
// when its option occurred; it holds the parameter ("" for an option without one).
// The last occurrence wins.
struct OptionTable {
  std::array<std::optional<std::string>, 256> entries;
};

}  // namespace garagegen
