// The colour to show for a solid voxel that the map stores none for: one laid open by a cut,
// or one whose face lies at the world's edge (the format stores colours only for voxels beside
// air inside the world). As the preview pictures colour it: the nearest stored colour reached
// through solid voxels straight along one axis, at most 64 away (on ties in the order -z, +z,
// -y, +y, -x, +x), else mid grey.
//
// map: {solid, color} as readMap gives them. Imports nothing.

export const NO_COLOUR = 0x808080;
const SEARCH_LIMIT = 64;
const STEPS = [
  [0, 0, -1],
  [0, 0, 1],
  [0, -1, 0],
  [0, 1, 0],
  [-1, 0, 0],
  [1, 0, 0],
];

function indexOf(x, y, z) {
  return (x * 512 + y) * 64 + z;
}

// The stored colour of solid voxel (x, y, z), or the one it shows when it stores none.
export function shownColour(map, x, y, z) {
  const stored = map.color[indexOf(x, y, z)];
  if (stored !== 0) return stored;
  let best = NO_COLOUR;
  let bestDistance = SEARCH_LIMIT + 1;
  for (const [sx, sy, sz] of STEPS) {
    for (let d = 1; d < bestDistance; ++d) {
      const vx = x + sx * d;
      const vy = y + sy * d;
      const vz = z + sz * d;
      if (vx < 0 || vx >= 512 || vy < 0 || vy >= 512 || vz < 0 || vz >= 64) break;
      const index = indexOf(vx, vy, vz);
      if (map.solid[index] === 0) break;
      if (map.color[index] !== 0) {
        best = map.color[index];
        bestDistance = d;
        break;
      }
    }
  }
  return best;
}
