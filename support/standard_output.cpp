#include "support/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace garagegen {

namespace {

const char* last_written = nullptr;  // what the last text written through print_standard_output was
bool failure_returned = false;       // print_standard_output has already returned a failure

}  // namespace

bool print_standard_output(std::string_view text, const char* what, std::string* reason) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = written && std::fflush(stdout) == 0;
  last_written = what;
  if (written && flushed && !std::ferror(stdout)) return true;
  failure_returned = true;
  // A write that failed in an earlier flush leaves the error flag but no errno.
  if (reason) *reason = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

bool close_standard_output(const char** what, std::string* reason) {
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (closed || failure_returned || last_written == nullptr) return true;
  if (what) *what = last_written;
  if (reason) *reason = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

}  // namespace garagegen
