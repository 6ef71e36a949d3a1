// make_design_sheet: the contact sheet of the varied garage designs (make designs).
#include <cstdio>
#include <new>

#include "support/file_output.h"
#include "tools/design_sheet/design_sheet.h"

int main(int argc, char** argv) {
  // The one exception handler: memory for strings and vectors that the system refuses.
  try {
    return garagegen::run_design_sheet(argc, argv);
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("make_design_sheet: not enough memory\n", stderr);
    return 1;
  }
}
