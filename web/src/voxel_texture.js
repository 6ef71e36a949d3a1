// What the scene's shader looks up per fragment: every voxel's colour and flags, as the bytes of
// an RGBA 3D texture 64 wide (z), 512 high (y) and 512 deep (x), the map's own order, so that the
// texel of voxel (x, y, z) is at (z, y, x). r, g, b: the voxel's colour; a: its flags.
//
// Imports nothing: node's test runner drives it.
import { shownColour } from './shown_colour.js';

export const FLAG_SOLID = 1;
export const FLAG_PLACE = 2; // a solid voxel with three air cells above
export const FLAG_BLUE = 4; // a place that blue reaches walking
export const FLAG_GREEN = 8; // a place that green reaches walking

// The texture's bytes for map ({solid, color}) and, when given, the place sets ({all, blue,
// green}: each a Uint32Array of 262,144 words of 64 bits, low half first, column x * 512 + y,
// bit z). A voxel on the world's rim
// that stores no colour shows the colour it reaches (its face there is drawn).
export function voxelTexels(map, places) {
  const count = map.solid.length;
  const texels = new Uint8Array(count * 4);
  for (let i = 0, t = 0; i < count; ++i, t += 4) {
    const c = map.color[i];
    texels[t] = c >>> 16;
    texels[t + 1] = (c >>> 8) & 255;
    texels[t + 2] = c & 255;
    texels[t + 3] = map.solid[i];
  }
  for (let x = 0; x < 512; ++x) {
    for (let y = 0; y < 512; ++y) {
      if (x !== 0 && x !== 511 && y !== 0 && y !== 511) continue;
      for (let z = 0; z < 64; ++z) {
        const i = (x * 512 + y) * 64 + z;
        if (map.solid[i] === 0 || map.color[i] !== 0) continue;
        const c = shownColour(map, x, y, z);
        texels[4 * i] = c >>> 16;
        texels[4 * i + 1] = (c >>> 8) & 255;
        texels[4 * i + 2] = c & 255;
      }
    }
  }
  if (places) addPlaceFlags(texels, places);
  return texels;
}

function addPlaceFlags(texels, places) {
  const sets = [
    [places.all, FLAG_PLACE],
    [places.blue, FLAG_BLUE],
    [places.green, FLAG_GREEN],
  ];
  for (const [words, flag] of sets) {
    for (let half = 0; half < 2 * 262144; ++half) {
      let word = words[half];
      // Bit b of the half is voxel z = 32 * (half & 1) + b of column half >> 1.
      const first = ((half >> 1) * 64 + 32 * (half & 1)) * 4 + 3;
      for (let b = 0; word !== 0; ++b, word >>>= 1) {
        if (word & 1) texels[first + 4 * b] |= flag;
      }
    }
  }
}

// The lid of a cut at height cut (voxels above it hidden): a 512 x 512 RGBA image, texel
// (x, y) at byte 4 * (y * 512 + x), opaque in the colour the voxel shows where voxel (x, y,
// cut) is solid and the one above it too (the cut passes through solid), else clear. No lid
// for a cut at the top, 63.
export function cutLid(map, cut) {
  const lid = new Uint8Array(512 * 512 * 4);
  if (cut >= 63) return lid;
  for (let x = 0; x < 512; ++x) {
    for (let y = 0; y < 512; ++y) {
      const i = (x * 512 + y) * 64 + cut;
      if (map.solid[i] === 0 || map.solid[i + 1] === 0) continue;
      const c = shownColour(map, x, y, cut);
      const t = 4 * (y * 512 + x);
      lid[t] = c >>> 16;
      lid[t + 1] = (c >>> 8) & 255;
      lid[t + 2] = c & 255;
      lid[t + 3] = 255;
    }
  }
  return lid;
}
