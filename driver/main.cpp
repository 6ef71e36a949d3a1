#include "driver/entry.h"

int main(int argc, char** argv) { return garagegen::run_main(argc, argv); }
