#include <signal.h>

#include <cstdio>
#include <new>
#include <string>

#include "driver/entry.h"
#include "support/file_output.h"
#include "support/standard_output.h"

int main(int argc, char** argv) {
  // A file-size limit gives "File too large" rather than killing the run mid-write; the
  // map is the product, so a reader of the progress lines that went away is no reason to
  // stop (the exit status says whether the map was written).
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // The one exception handler: memory for strings and vectors that the system refuses
  // ends the run here (large buffers are checked where they are made).
  try {
    const int status = garagegen::run_main(argc, argv);
    // A file system may report a lost write only when the file is closed.
    const char* what = nullptr;
    std::string reason;
    if (garagegen::close_standard_output(&what, &reason)) return status;
    std::fprintf(stderr, "garagegen: cannot write %s: %s\n", what, reason.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("garagegen: not enough memory\n", stderr);
    return 1;
  }
}
