/*
 * Builds the text of numbers and counts for messages, the counted form joining the grouped figure
 * to its noun.
 */
#include "support/number_format.h"

namespace garagegen {

std::string grouped_number(int64_t value) {
  // Through the unsigned magnitude, so INT64_MIN needs no special case.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string text = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for "1234567" before index 1
    // (6 left) and index 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string noun_for(int64_t count, std::string_view singular) {
  std::string noun(singular);
  if (count != 1) noun += 's';
  return noun;
}

std::string counted(int64_t count, std::string_view singular) { return grouped_number(count) + " " + noun_for(count, singular); }

}  // namespace garagegen
