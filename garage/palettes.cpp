/*
 * Holds the varied garages' colours in a constant table, looked up by palette, and lightens a base
 * colour by a shade.
 */
#include "garage/palettes.h"

namespace garagegen {

namespace {

constexpr GaragePalette kPalettes[4] = {
    // concrete
    {{0x80505458u, 0x80585C60u, 0x80606468u, 0x8068686Cu}, 0x80384030u, 0x80707880u, 0x80909090u, 0x80A0A0A0u,
     0x80E0C040u, 0x80F0F0E0u, 0x80306828u, 0x80503820u},
    // sandstone
    {{0x80605040u, 0x80685848u, 0x80706050u, 0x80786858u}, 0x80706048u, 0x80B09870u, 0x80A08868u, 0x80C0B090u,
     0x80F0F0F0u, 0x80FFF0C0u, 0x80507030u, 0x80604020u},
    // brick
    {{0x80403C3Cu, 0x80484444u, 0x80504848u, 0x80585050u}, 0x80303830u, 0x80803828u, 0x80683020u, 0x80909090u,
     0x80F0F0F0u, 0x80FFFFD0u, 0x80285020u, 0x80483018u},
    // night
    {{0x80282830u, 0x80303038u, 0x80383840u, 0x80404048u}, 0x80202428u, 0x80283858u, 0x80505870u, 0x80606878u,
     0x80F08020u, 0x80C0E0FFu, 0x80204020u, 0x80382818u},
};

}  // namespace

const GaragePalette& garage_palette(Palette palette) {
  // The table has no classic row, so concrete (1) maps to 0 and night (4) to 3. Classic gives -1
  // and falls back to concrete.
  int index = static_cast<int>(palette) - 1;
  if (index < 0 || index > 3) index = 0;
  return kPalettes[index];
}

// Channels are added without a carry check, so each must be at most 224. With shade 31, 0x80505458
// becomes 0x806F7377, its top byte unchanged.
VoxelColor shaded(VoxelColor base, int32_t shade) {
  if (shade < 0) shade = 0;
  if (shade > 31) shade = 31;
  const uint32_t s = static_cast<uint32_t>(shade);
  return base + (s << 16) + (s << 8) + s;
}

}  // namespace garagegen
