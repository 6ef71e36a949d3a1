#include <signal.h>

#include <cstdio>
#include <new>

#include "driver/entry.h"
#include "support/file_output.h"

int main(int argc, char** argv) {
  // A file-size limit gives "File too large" rather than killing the run mid-write; the
  // map is the product, so a reader of the progress lines that went away is no reason to
  // stop (the exit status says whether the map was written).
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // The one exception handler: memory for strings and vectors that the system refuses
  // ends the run here (large buffers are checked where they are made).
  try {
    return garagegen::run_main(argc, argv);
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("garagegen: not enough memory\n", stderr);
    return 1;
  }
}
