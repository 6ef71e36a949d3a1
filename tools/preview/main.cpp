// vxlpreview: PNG pictures of a VXL map.
#include "tools/preview/preview_main.h"

int main(int argc, char** argv) { return garagegen::run_preview(argc, argv); }
