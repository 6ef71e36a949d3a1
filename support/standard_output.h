// Writing to standard output so that a failure is seen: a full disk, a closed or broken
// descriptor must not pass for a written report.
#pragma once

#include <string>
#include <string_view>

namespace garagegen {

// Writes text to standard output and flushes it. Returns false with the system's reason
// (strerror text) when any of it, or of what was written before it, could not be written.
bool print_standard_output(std::string_view text, std::string* reason);

}  // namespace garagegen
