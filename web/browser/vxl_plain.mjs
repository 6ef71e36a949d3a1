// A plain, separate reading of the map format for the browser tests' expectations (not the
// page's reader): what each column shows from above, with or without a cut; and a writer of
// small hand-made maps. The format is described in world/map_writer.h.
import { writeFileSync } from 'node:fs';

// Calls visit(x, y, spans) for each column in file order; spans: [{n, s, e, a, at}] (at: the
// header's offset).
function eachColumn(bytes, visit) {
  let pos = 0;
  for (let y = 0; y < 512; ++y) {
    for (let x = 0; x < 512; ++x) {
      const spans = [];
      for (;;) {
        const span = { n: bytes[pos], s: bytes[pos + 1], e: bytes[pos + 2], a: bytes[pos + 3], at: pos };
        spans.push(span);
        if (span.n === 0) {
          pos += 4 * (1 + Math.max(0, span.e - span.s + 1));
          break;
        }
        pos += 4 * span.n;
      }
      visit(x, y, spans);
    }
  }
}

function colourAt(bytes, at) {
  return (bytes[at + 2] << 16) | (bytes[at + 1] << 8) | bytes[at];
}

// The colour (0xRRGGBB) of each column's topmost voxel, at index y * 512 + x, or -1 for a column
// with none. The first span's S is the topmost solid voxel and its first top colour its colour.
export function topColours(bytes) {
  return cutColours(bytes, 63);
}

// For a cut at height cut (voxels above it removed): the colour of each column's highest voxel at
// or below the cut when it has air above it, at index y * 512 + x; -1 for a column with no voxel
// there or whose highest voxel there has a solid one above (the cut passes through solid).
export function cutColours(bytes, cut) {
  const out = new Int32Array(512 * 512).fill(-1);
  eachColumn(bytes, (x, y, spans) => {
    // The column in file order (z = 0 at the top): solid flags and stored colours. A span's
    // voxels A .. S - 1 are air, S .. E its top colours; it is solid down to just above the next
    // span's A, the last ending its colours there; the last span is solid to the bottom.
    const solid = new Uint8Array(64);
    const colour = new Int32Array(64).fill(-1);
    spans.forEach(({ n, s, e, at }, i) => {
      const next = spans[i + 1];
      const end = next ? next.a - 1 : 63;
      for (let z = s; z <= end; ++z) solid[z] = 1;
      for (let z = s; z <= e; ++z) colour[z] = colourAt(bytes, at + 4 + 4 * (z - s));
      if (next) {
        const bottom = n - 1 - (e - s + 1);
        for (let k = 0; k < bottom; ++k) colour[next.a - bottom + k] = colourAt(bytes, at + 4 + 4 * (e - s + 1 + k));
      }
    });
    // The highest solid voxel at or below the cut; above it air, or the cut, or the sky.
    const top = 63 - cut;
    let z = top;
    while (z < 64 && !solid[z]) ++z;
    if (z === 64) return;
    if (z === top && z > 0 && solid[z - 1]) return;
    out[y * 512 + x] = colour[z];
  });
  return out;
}

// Writes a map of solid runs: runsOf(x, y) gives the column's runs [[zLow, zHigh], ...] in tools'
// coordinates (z = 0 at the ground), apart and rising, the first from 0; colourOf(x, y, z) every
// voxel's colour. Every voxel stores its colour.
export function writeMap(path, runsOf, colourOf) {
  const parts = [];
  for (let y = 0; y < 512; ++y) {
    for (let x = 0; x < 512; ++x) {
      // File order: from the top down.
      const runs = runsOf(x, y).map(([lo, hi]) => [63 - hi, 63 - lo]).reverse();
      let a = 0;
      runs.forEach(([fs, fe], i) => {
        const last = i === runs.length - 1;
        const colours = [];
        for (let fz = fs; fz <= fe; ++fz) {
          const c = colourOf(x, y, 63 - fz);
          colours.push(c & 255, (c >> 8) & 255, (c >> 16) & 255, 0x80);
        }
        parts.push(Uint8Array.from([last ? 0 : 1 + fe - fs + 1, fs, fe, a, ...colours]));
        a = fe + 1;
      });
    }
  }
  writeFileSync(path, Buffer.concat(parts));
}

// The hand-made map of the tests: a ground whose colour runs with x in red and with y in green,
// so that a view swapped or mirrored cannot match; a red block near the origin, a long bar
// along x and another along y at different heights; a roof over the middle with a pillar up to
// it, so that a cut shows what lies under the roof and passes through the pillar.
export function writeMarkerMap(path) {
  const inBox = (x, y, x0, x1, y0, y1) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
  const runsOf = (x, y) => {
    const runs = [[0, 0]];
    if (inBox(x, y, 250, 253, 250, 253)) return [[0, 40]]; // the pillar
    if (inBox(x, y, 20, 29, 40, 49)) runs.push([5, 6]);
    if (inBox(x, y, 100, 399, 100, 101)) runs.push([3, 3]);
    if (inBox(x, y, 60, 61, 150, 449)) runs.push([8, 9]);
    if (inBox(x, y, 300, 309, 280, 289)) runs.push([20, 20]); // under the roof, right at a cut of 20
    if (inBox(x, y, 200, 330, 200, 330)) runs.push([30, 30]); // the roof
    return runs;
  };
  const colourOf = (x, y, z) => {
    if (z === 0) return ((x >> 1) << 16) | ((y >> 1) << 8) | 0x40;
    if (z === 30) return 0x9090a0;
    if (inBox(x, y, 250, 253, 250, 253)) return z === 40 ? 0xffffff : 0x202020 + z;
    if (z === 5 || z === 6) return 0xff2020;
    if (z === 3) return 0x20ff20;
    if (z === 20) return 0xffff00;
    return 0x2020ff;
  };
  writeMap(path, runsOf, colourOf);
}
