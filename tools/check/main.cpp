#include "tools/check/check_main.h"

int main(int argc, char** argv) { return garagegen::run_check(argc, argv); }
