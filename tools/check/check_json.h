// The check report as one JSON document, for scripts and server tools. Coordinates are
// in drawing order (z = 0 at the ground); a box is {"min": [x, y, z], "max": [x, y, z]},
// both corners inclusive.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/check/map_check.h"

namespace garagegen {

// The report of the map named map_name as JSON, its keys in the order of the README.
nlohmann::ordered_json check_report_json(const CheckReport& report, const std::string& map_name);

// The document's text: indented by two, ending in a newline. Bytes of map_name that are
// not UTF-8 come out as U+FFFD.
std::string check_json_text(const nlohmann::ordered_json& document);

}  // namespace garagegen
