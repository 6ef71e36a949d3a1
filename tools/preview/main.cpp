// vxlpreview: PNG pictures of a VXL map.
#include <cstdio>
#include <new>

#include "support/file_output.h"
#include "tools/preview/preview_main.h"

int main(int argc, char** argv) {
  // The one exception handler: memory for strings and vectors that the system refuses
  // ends the run here (large buffers are checked where they are made).
  try {
    return garagegen::run_preview(argc, argv);
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("vxlpreview: not enough memory\n", stderr);
    return 1;
  }
}
