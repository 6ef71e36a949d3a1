// The map's mesh: the faces between solid voxels and air, merged into larger rectangles where
// that keeps each face's ambient occlusion. Colours are not part of the mesh: the scene's shader
// looks up the colour of the voxel behind each fragment (see voxel_texture.js), so faces of
// different colours merge too and every voxel keeps its own.
//
// The mesher works on a slab of whole columns (x from slab.x0 for slab.width columns), so that a
// pool of workers can each mesh a part of the map. A slab carries the columns it meshes and one
// more on each side where the map has one, for the faces and the occlusion at its ends.
//
// Output vertices are in the scene's coordinates: X = x, Y = z (up), Z = y, with z = 0 at the
// ground as in the tools. Each vertex has a position (three Uint16) and a shade byte: the face
// direction * 4 + its occlusion (0 darkest .. 3 open). Triangles wind counter-clockwise seen from
// the air in front of the face.
//
// Imports nothing: node's test runner drives it.

export const SIZE_X = 512;
export const SIZE_Y = 512;
export const SIZE_Z = 64;
const ROW = SIZE_Y * SIZE_Z;

// Face directions in the tools' coordinates: axis 0 = x, 1 = y, 2 = z.
export const DIRECTIONS = [
  { axis: 0, sign: 1 }, // +x
  { axis: 0, sign: -1 }, // -x
  { axis: 1, sign: 1 }, // +y
  { axis: 1, sign: -1 }, // -y
  { axis: 2, sign: 1 }, // +z, the tops
  { axis: 2, sign: -1 }, // -z
];
// The two axes a face of each axis spans, u then v; u is the one nearer in memory.
export const FACE_AXES = [
  [2, 1],
  [2, 0],
  [1, 0],
];

// A slab holding the whole map: map.solid and map.color as readMap gives them.
export function wholeMapSlab(map) {
  return { x0: 0, width: SIZE_X, solid: map.solid };
}

// The slab of columns x0 .. x1 - 1 with one more column on each side where the map has one,
// its solid flags copied out of the map (for sending to a worker).
export function cutSlab(map, x0, x1) {
  const from = Math.max(0, x0 - 1);
  const to = Math.min(SIZE_X, x1 + 1);
  return { x0: from, width: to - from, solid: map.solid.slice(from * ROW, to * ROW) };
}

// The slab's solid flags with a border of one cell all round, so that every neighbour is an
// index away: outside the map's columns and above its top is air (faces at the world's edge
// are drawn and nothing there darkens a corner), below the ground solid (the ground's
// underside is never drawn). Strides: z 1, y 66, x 66 * 514.
function padded(slab) {
  const sz = SIZE_Z + 2;
  const sy = (SIZE_Y + 2) * sz;
  const cells = new Uint8Array((slab.width + 2) * sy);
  for (let x = 0; x < slab.width + 2; ++x) {
    for (let y = 0; y < SIZE_Y + 2; ++y) cells[x * sy + y * sz] = 1;
  }
  for (let x = 0; x < slab.width; ++x) {
    for (let y = 0; y < SIZE_Y; ++y) {
      const from = x * ROW + y * SIZE_Z;
      cells.set(slab.solid.subarray(from, from + SIZE_Z), (x + 1) * sy + (y + 1) * sz + 1);
    }
  }
  return { cells, strides: [sy, sz, 1] };
}

// Whether a face of each direction must list its corners in reverse for counter-clockwise
// winding in the scene's coordinates, which exchange y and z (a mirror).
const REVERSED = DIRECTIONS.map(({ axis, sign }) => {
  const toScene = (t) => [t[0], t[2], t[1]];
  const unit = (k) => [0, 1, 2].map((i) => (i === k ? 1 : 0));
  const [ua, va] = FACE_AXES[axis];
  const u = toScene(unit(ua));
  const v = toScene(unit(va));
  const n = toScene(unit(axis)).map((c) => c * sign);
  const cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  return cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] < 0;
});

// Growable output: positions (3 per vertex), shades (1 per vertex).
function makeOutput() {
  return { quads: 0, positions: new Uint16Array(3 * 4 * 8192), shades: new Uint8Array(4 * 8192), indices: null };
}

function reserveQuad(out) {
  if ((out.quads + 1) * 4 <= out.shades.length) return;
  const positions = new Uint16Array(out.positions.length * 2);
  positions.set(out.positions);
  out.positions = positions;
  const shades = new Uint8Array(out.shades.length * 2);
  shades.set(out.shades);
  out.shades = shades;
}

// Writes one quad: the face of direction dir in the plane at the given coordinate along its
// axis, spanning u0 .. u0 + w and v0 .. v0 + h, with the corner occlusions packed two bits each
// (u0v0, u1v0, u0v1, u1v1).
function emitQuad(out, dir, plane, u0, v0, w, h, ao) {
  reserveQuad(out);
  const { axis } = DIRECTIONS[dir];
  const [ua, va] = FACE_AXES[axis];
  const base = out.quads * 4;
  const t = [0, 0, 0];
  for (let corner = 0; corner < 4; ++corner) {
    t[axis] = plane;
    t[ua] = u0 + (corner & 1 ? w : 0);
    t[va] = v0 + (corner & 2 ? h : 0);
    const p = (base + corner) * 3;
    out.positions[p] = t[0];
    out.positions[p + 1] = t[2];
    out.positions[p + 2] = t[1];
    out.shades[base + corner] = dir * 4 + ((ao >> (2 * corner)) & 3);
  }
  out.quads += 1;
}

// The triangles of the quads written: two per quad, split along the diagonal whose corners are
// the less occluded pair, so that the shading shows no crease.
function indexQuads(out) {
  const indices = new Uint32Array(out.quads * 6);
  for (let q = 0; q < out.quads; ++q) {
    const base = q * 4;
    const s = out.shades;
    const dir = s[base] >> 2;
    // Corners: 0 = u0v0, 1 = u1v0, 2 = u0v1, 3 = u1v1; counter-clockwise in (u, v) is 0 1 3 2.
    let ring = (s[base] & 3) + (s[base + 3] & 3) >= (s[base + 1] & 3) + (s[base + 2] & 3) ? [0, 1, 3, 2] : [1, 3, 2, 0];
    if (REVERSED[dir]) ring = [ring[0], ring[3], ring[2], ring[1]];
    const i = q * 6;
    indices[i] = base + ring[0];
    indices[i + 1] = base + ring[1];
    indices[i + 2] = base + ring[2];
    indices[i + 3] = base + ring[0];
    indices[i + 4] = base + ring[2];
    indices[i + 5] = base + ring[3];
  }
  return indices;
}

// Meshes the columns x0 .. x1 - 1 of slab (which must hold them and those of their neighbours
// that lie inside the map). Returns {quads, positions, shades, indices}, typed arrays cut to size.
export function meshColumns(slab, x0, x1) {
  const out = makeOutput();
  const { cells, strides } = padded(slab);
  // One slice's faces: each cell's corner occlusions (bit 8 set where there is a face).
  const mask = new Uint16Array(SIZE_Y * SIZE_Y);
  const sizes = [SIZE_X, SIZE_Y, SIZE_Z];
  for (let dir = 0; dir < 6; ++dir) {
    const { axis, sign } = DIRECTIONS[dir];
    const [ua, va] = FACE_AXES[axis];
    const ranges = sizes.map((size, i) => (i === 0 ? [x0, x1] : [0, size]));
    const [uBegin, uEnd] = ranges[ua];
    const [vBegin, vEnd] = ranges[va];
    const uCount = uEnd - uBegin;
    const vCount = vEnd - vBegin;
    const sa = strides[axis] * sign;
    const su = strides[ua];
    const sv = strides[va];
    // Index in cells of tools' voxel (x, y, z): the border shifts every axis by one.
    const at = (x, y, z) => (x - slab.x0 + 1) * strides[0] + (y + 1) * strides[1] + z + 1;
    const origin = [0, 0, 0];
    for (let c = ranges[axis][0]; c < ranges[axis][1]; ++c) {
      origin[axis] = c;
      origin[ua] = uBegin;
      origin[va] = vBegin;
      const sliceBase = at(origin[0], origin[1], origin[2]);
      let any = false;
      for (let v = 0; v < vCount; ++v) {
        const rowBase = sliceBase + v * sv;
        const maskRow = v * uCount;
        for (let u = 0; u < uCount; ++u) {
          const i = rowBase + u * su;
          if (cells[i] === 0 || cells[i + sa] !== 0) {
            mask[maskRow + u] = 0;
            continue;
          }
          // The occlusion at each corner, from the layer of air in front of the face.
          const f = i + sa;
          const um = cells[f - su];
          const up = cells[f + su];
          const vm = cells[f - sv];
          const vp = cells[f + sv];
          const a00 = um && vm ? 0 : 3 - um - vm - cells[f - su - sv];
          const a10 = up && vm ? 0 : 3 - up - vm - cells[f + su - sv];
          const a01 = um && vp ? 0 : 3 - um - vp - cells[f - su + sv];
          const a11 = up && vp ? 0 : 3 - up - vp - cells[f + su + sv];
          mask[maskRow + u] = 256 | a00 | (a10 << 2) | (a01 << 4) | (a11 << 6);
          any = true;
        }
      }
      if (any) mergeSlice(out, dir, c + (sign > 0 ? 1 : 0), mask, uBegin, vBegin, uCount, vCount);
    }
  }
  out.positions = out.positions.slice(0, out.quads * 12);
  out.shades = out.shades.slice(0, out.quads * 4);
  out.indices = indexQuads(out);
  return out;
}

// An occlusion pattern that stays the same along u (its two u ends alike), along v.
function evenAlongU(ao) {
  return (ao & 3) === ((ao >> 2) & 3) && ((ao >> 4) & 3) === ((ao >> 6) & 3);
}
function evenAlongV(ao) {
  return (ao & 3) === ((ao >> 4) & 3) && ((ao >> 2) & 3) === ((ao >> 6) & 3);
}

// Greedy merging of one slice's faces (mask: 0 = no face, else 256 | occlusions): from each face
// not yet taken, as far along u as the occlusion stays the same, then as many rows along v as
// match that run whole. A run longer than one face needs an occlusion pattern even along it, so
// that stretching the corners over the rectangle shades every face as it would be shaded alone.
// Clears the mask.
export function mergeSlice(out, dir, plane, mask, uBegin, vBegin, uCount, vCount) {
  for (let v = 0; v < vCount; ++v) {
    for (let u = 0; u < uCount; ) {
      const cell = v * uCount + u;
      const face = mask[cell];
      if (face === 0) {
        ++u;
        continue;
      }
      let w = 1;
      if (evenAlongU(face)) {
        while (u + w < uCount && mask[cell + w] === face) ++w;
      }
      let h = 1;
      if (evenAlongV(face)) {
        for (; v + h < vCount; ++h) {
          const row = (v + h) * uCount + u;
          let k = 0;
          while (k < w && mask[row + k] === face) ++k;
          if (k < w) break;
        }
      }
      for (let dv = 0; dv < h; ++dv) mask.fill(0, (v + dv) * uCount + u, (v + dv) * uCount + u + w);
      emitQuad(out, dir, plane, uBegin + u, vBegin + v, w, h, face & 255);
      u += w;
    }
  }
}
