// The check report as a few lines of text that a person reads at a glance.
#pragma once

#include <string>

#include "tools/check/map_check.h"

namespace garagegen {

inline constexpr int kTextFloatingParts = 10;  // floating parts shown one per line
inline constexpr int kTextIslands = 10;        // unreached islands shown one per line

// The report of the map named map_name, ending in a newline.
std::string format_check_report(const CheckReport& report, const std::string& map_name);

}  // namespace garagegen
