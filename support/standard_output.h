// Writing to standard output so that a failure is seen: a full disk, a closed or broken
// descriptor must not pass for a written report.
#pragma once

#include <string>
#include <string_view>

namespace garagegen {

// Writes text to standard output and flushes it. Returns false with the system's reason
// (strerror text) when any of it, or of what was written before it, could not be written.
// what names the text for a failure found only when standard output is closed ("the
// report"); it must outlive the program.
bool print_standard_output(std::string_view text, const char* what, std::string* reason);

// Closes standard output at the end of a program's main. Returns false with the reason
// and sets *what to the last text written through print_standard_output when that text
// was lost after all (a file system that reports write errors only at close). A close
// that fails after a failure print_standard_output already returned, or when nothing was
// written through it (progress lines), is no failure here.
bool close_standard_output(const char** what, std::string* reason);

}  // namespace garagegen
