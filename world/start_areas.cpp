/*
 * Builds the fixed team boxes afresh per call.
 */
#include "world/start_areas.h"

namespace garagegen {

// Inclusive bounds make blue 113 columns wide, green 112.
std::vector<StartArea> default_start_areas() {
  return {StartArea{"blue", 16, 128, 128, 384}, StartArea{"green", 384, 128, 495, 384}};
}

}  // namespace garagegen
