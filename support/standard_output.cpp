#include "support/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace garagegen {

bool print_standard_output(std::string_view text, std::string* reason) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = written && std::fflush(stdout) == 0;
  if (written && flushed && !std::ferror(stdout)) return true;
  // A write that failed in an earlier flush leaves the error flag but no errno.
  if (reason) *reason = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

}  // namespace garagegen
