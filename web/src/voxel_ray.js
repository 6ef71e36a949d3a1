// Which voxel a ray meets first: for the cursor's readout. Walks the voxels the ray passes
// through, one face at a time, from where it enters the map's box. Imports nothing.

// The first solid voxel at height cut or lower that the ray from origin along direction (tools'
// coordinates) meets: {x, y, z}, or null when it meets none.
export function firstSolidVoxel(solid, origin, direction, cut = 63) {
  const size = [512, 512, 64];
  // Clip the ray to the box [0, size) on every axis.
  let enter = 0;
  let leave = Infinity;
  for (let a = 0; a < 3; ++a) {
    if (direction[a] === 0) {
      if (origin[a] < 0 || origin[a] >= size[a]) return null;
      continue;
    }
    let t0 = (0 - origin[a]) / direction[a];
    let t1 = (size[a] - origin[a]) / direction[a];
    if (t0 > t1) [t0, t1] = [t1, t0];
    enter = Math.max(enter, t0);
    leave = Math.min(leave, t1);
  }
  if (enter >= leave) return null;
  const start = [0, 1, 2].map((a) => origin[a] + direction[a] * (enter + 1e-6));
  const cell = start.map((c, a) => Math.min(size[a] - 1, Math.max(0, Math.floor(c))));
  const step = direction.map((d) => (d > 0 ? 1 : d < 0 ? -1 : 0));
  const next = [0, 1, 2].map((a) =>
    step[a] === 0 ? Infinity : ((cell[a] + (step[a] > 0 ? 1 : 0) - origin[a]) / direction[a]));
  const delta = direction.map((d) => (d === 0 ? Infinity : Math.abs(1 / d)));
  for (;;) {
    const [x, y, z] = cell;
    if (z <= cut && solid[(x * 512 + y) * 64 + z] === 1) return { x, y, z };
    const a = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : next[1] < next[2] ? 1 : 2;
    cell[a] += step[a];
    if (cell[a] < 0 || cell[a] >= size[a]) return null;
    next[a] += delta[a];
  }
}
