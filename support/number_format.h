// Numbers for people: thousands grouped with commas, and counts with their nouns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace garagegen {

// 1234567 -> "1,234,567"; -1234 -> "-1,234".
std::string grouped_number(int64_t value);

// The noun that goes with count: singular as given for 1, otherwise with an s added
// ("1 byte", "0 bytes", "2 bytes"). Every noun the messages count takes an s.
std::string noun_for(int64_t count, std::string_view singular);

// The count grouped and its noun: counted(1, "place") is "1 place", counted(1234, "place")
// "1,234 places".
std::string counted(int64_t count, std::string_view singular);

}  // namespace garagegen
