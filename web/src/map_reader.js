// The page's reader of the VXL map format (described once, in world/map_writer.h): the same
// strict rules and the same reasons as the C++ reader, world/map_reader.cpp. The page keeps
// the map the way it is drawn, z = 0 at the ground, while the file counts z from the top.

export const MAP_X = 512;
export const MAP_Y = 512;
export const MAP_Z = 64;
export const VOXEL_COUNT = MAP_X * MAP_Y * MAP_Z;

// The longest map there can be: every column at its longest (65 span headers and 64
// colours of 4 bytes), 135,266,304 bytes. No longer input is read.
export const MAX_MAP_BYTES = MAP_X * MAP_Y * 516;
export const MAP_TOO_LARGE = 'larger than any map can be: more than 135,266,304 bytes';

// Index of voxel (x, y, z) in map.solid and map.color: z fastest, then y, then x.
export function voxelIndex(x, y, z) {
  return (x * MAP_Y + y) * MAP_Z + z;
}

function refusal(x, y, span, rule) {
  return { ok: false, reason: `column (${x}, ${y}), span ${span}: ${rule}` };
}

// A colour as the file stores it (blue, green, red, a top byte), as 0xRRGGBB.
function colourAt(bytes, at) {
  return (bytes[at + 2] << 16) | (bytes[at + 1] << 8) | bytes[at];
}

// Decodes column (x, y) starting at bytes[pos] into solid and color from base (its 64
// voxels, which must be air with colour 0). Returns the position past the column, or a
// refusal.
function readColumn(bytes, pos, x, y, solid, color, base) {
  let previousS = 0;
  let previousE = 0;
  let bottomCount = 0;
  let bottomAt = 0;
  for (let span = 0; ; ++span) {
    if (bytes.length - pos < 4) return refusal(x, y, span, 'the file ends inside the span header');
    const n = bytes[pos];
    const s = bytes[pos + 1];
    const e = bytes[pos + 2];
    const a = bytes[pos + 3];
    if (span === 0 && a !== 0) return refusal(x, y, span, `the first span has A = ${a}, not 0`);
    if (span > 0) {
      if (a - bottomCount < previousE + 1) {
        return refusal(x, y, span,
          `A = ${a} with ${bottomCount} bottom ${noun(bottomCount, 'colour')} overlaps the previous top run ` +
          `(A - ${bottomCount} must be at least E + 1 = ${previousE + 1})`);
      }
      if (a <= previousS) return refusal(x, y, span, `A = ${a} is not more than the previous S = ${previousS}`);
    }
    if (s > 64) return refusal(x, y, span, `S = ${s} is more than 64`);
    if (e > 63) return refusal(x, y, span, `E = ${e} is more than 63`);
    if (e < s - 1) return refusal(x, y, span, `E = ${e} is less than S - 1 = ${s - 1}`);
    if (s < a) return refusal(x, y, span, `S = ${s} is less than A = ${a}`);
    if (s === 64 && (e !== 63 || n !== 0)) {
      return refusal(x, y, span, `S = 64 needs E = 63 and N = 0, not E = ${e} and N = ${n}`);
    }
    if (span > 0) {
      // Everything from the previous S down to just above A is solid; the bottom colours
      // of the previous span end just above A.
      solid.fill(1, base + 64 - a, base + 64 - previousS);
      for (let i = 0; i < bottomCount; ++i) color[base + 63 - (a - bottomCount + i)] = colourAt(bytes, bottomAt + 4 * i);
    }
    const topCount = e - s + 1;
    if (n !== 0 && n - 1 < topCount) return refusal(x, y, span, `N = ${n} is too small for ${topCount} top ${noun(topCount, 'colour')}`);
    const length = n !== 0 ? 4 * n : 4 * (1 + Math.max(topCount, 0));
    if (bytes.length - pos < length) return refusal(x, y, span, "the file ends inside the span's colours");
    for (let i = 0; i < topCount; ++i) color[base + 63 - (s + i)] = colourAt(bytes, pos + 4 + 4 * i);
    if (n === 0) {
      solid.fill(1, base, base + 64 - s);
      return pos + length;
    }
    previousS = s;
    previousE = e;
    bottomCount = n - 1 - topCount;
    bottomAt = pos + 4 + 4 * topCount;
    pos += length;
  }
}

// A noun for a count, singular for 1 as the C++ reader words it.
function noun(count, word) {
  return count === 1 ? word : `${word}s`;
}

// Reads a whole map. Returns {ok: true, map: {solid, color}} or {ok: false, reason} with the
// reason that the C++ reader gives for the same bytes.
//   map.solid: Uint8Array(512 * 512 * 64) at voxelIndex(x, y, z), 1 = solid, 0 = air.
//   map.color: Uint32Array, same index, 0xRRGGBB as stored (0 where the file stores none).
export function readMap(bytes) {
  if (bytes.length > MAX_MAP_BYTES) return { ok: false, reason: MAP_TOO_LARGE };
  const solid = new Uint8Array(VOXEL_COUNT);
  const color = new Uint32Array(VOXEL_COUNT);
  let pos = 0;
  for (let y = 0; y < MAP_Y; ++y) {
    for (let x = 0; x < MAP_X; ++x) {
      const next = readColumn(bytes, pos, x, y, solid, color, voxelIndex(x, y, 0));
      if (typeof next !== 'number') return next;
      pos = next;
    }
  }
  if (pos !== bytes.length) {
    const extra = Math.min(bytes.length - pos, 0x7fffffff);
    return { ok: false, reason: `${extra} ${noun(extra, 'byte')} after the last column` };
  }
  return { ok: true, map: { solid, color } };
}
