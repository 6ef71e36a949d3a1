#include "driver/generation.h"

namespace garagegen {

void run_generation(VoxelWorld& world, GarageLists& lists, RandomState& random, const OptionTable& options,
                    int debug_flag) {
  (void)world;
  (void)lists;
  (void)random;
  (void)options;
  (void)debug_flag;
}

}  // namespace garagegen
