#include <signal.h>

#include <cstdio>
#include <new>
#include <string>

#include "support/allocation.h"
#include "support/file_output.h"
#include "support/standard_output.h"
#include "tools/check/check_main.h"

int main(int argc, char** argv) {
  // A file-size limit gives "File too large" rather than killing the run mid-write.
  // SIGPIPE keeps its default: a reader of the report that went away ends the run.
  signal(SIGXFSZ, SIG_IGN);
  garagegen::keep_freed_blocks_for_reuse();
  // The one exception handler: memory for strings, vectors and the JSON library that the
  // system refuses ends the run here (large buffers are checked where they are made).
  try {
    const int status = garagegen::run_check(argc, argv);
    // A file system may report a lost write only when the file is closed.
    const char* what = nullptr;
    std::string reason;
    if (garagegen::close_standard_output(&what, &reason)) return status;
    std::fprintf(stderr, "vxlcheck: cannot write %s: %s\n", what, reason.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("vxlcheck: not enough memory\n", stderr);
    return 1;
  }
}
