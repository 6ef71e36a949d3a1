#include "driver/generation.h"

int main() { return 0; }
