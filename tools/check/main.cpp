#include <cstdio>
#include <new>

#include "support/file_output.h"
#include "tools/check/check_main.h"

int main(int argc, char** argv) {
  // The one exception handler: memory for strings, vectors and the JSON library that the
  // system refuses ends the run here (large buffers are checked where they are made).
  try {
    return garagegen::run_check(argc, argv);
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("vxlcheck: not enough memory\n", stderr);
    return 1;
  }
}
