// Numbers for people: thousands grouped with commas.
#pragma once

#include <cstdint>
#include <string>

namespace garagegen {

// 1234567 -> "1,234,567"; -1234 -> "-1,234".
std::string grouped_number(int64_t value);

}  // namespace garagegen
