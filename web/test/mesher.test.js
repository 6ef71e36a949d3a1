import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cutSlab, meshColumns, DIRECTIONS, FACE_AXES } from '../src/mesher.js';
import { voxelTexels, cutLid, FLAG_SOLID, FLAG_PLACE, FLAG_BLUE } from '../src/voxel_texture.js';
import { shownColour, NO_COLOUR } from '../src/shown_colour.js';

const VOXELS = 512 * 512 * 64;
const at = (x, y, z) => (x * 512 + y) * 64 + z;

function emptyMap() {
  return { solid: new Uint8Array(VOXELS), color: new Uint32Array(VOXELS) };
}

function put(map, x, y, z, colour) {
  map.solid[at(x, y, z)] = 1;
  map.color[at(x, y, z)] = colour;
}

// A deterministic jumble of voxels in columns x 0..11, y 0..11, z 0..9, with a ground layer
// under x 0..11 and a few voxels at the world's edge (x = 0, y = 0).
function jumble() {
  const map = emptyMap();
  let seed = 12345;
  const random = () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x80000000;
  };
  for (let x = 0; x < 12; ++x) {
    for (let y = 0; y < 12; ++y) {
      put(map, x, y, 0, 0x405060);
      for (let z = 1; z < 10; ++z) if (random() < 0.45) put(map, x, y, z, (x << 16) | (y << 8) | z);
    }
  }
  return map;
}

// The faces the rules say show: a solid voxel's face towards air, or towards outside the
// map's columns, or above the top; never below the ground. Keys "dir x y z".
function plainFaces(map, x0, x1) {
  const solid = (x, y, z) => {
    if (z < 0) return true;
    if (z >= 64 || x < 0 || x >= 512 || y < 0 || y >= 512) return false;
    return map.solid[at(x, y, z)] === 1;
  };
  const faces = new Set();
  for (let x = x0; x < x1; ++x) {
    for (let y = 0; y < 512; ++y) {
      for (let z = 0; z < 64; ++z) {
        if (!solid(x, y, z)) continue;
        DIRECTIONS.forEach(({ axis, sign }, dir) => {
          const n = [x, y, z];
          n[axis] += sign;
          if (!solid(...n)) faces.add(`${dir} ${x} ${y} ${z}`);
        });
      }
    }
  }
  return faces;
}

// The unit faces a mesh covers, each named by the voxel behind it (as the shader finds it: half
// a voxel back from the face), counted.
function coveredFaces(mesh) {
  const covered = new Map();
  for (let q = 0; q < mesh.quads; ++q) {
    const dir = mesh.shades[q * 4] >> 2;
    const { axis, sign } = DIRECTIONS[dir];
    const [ua, va] = FACE_AXES[axis];
    const corners = [0, 1, 2, 3].map((c) => {
      const p = mesh.positions.subarray((q * 4 + c) * 3, (q * 4 + c) * 3 + 3);
      return [p[0], p[2], p[1]]; // back to tools' coordinates
    });
    const lo = [0, 1, 2].map((a) => Math.min(...corners.map((c) => c[a])));
    const hi = [0, 1, 2].map((a) => Math.max(...corners.map((c) => c[a])));
    assert.equal(lo[axis], hi[axis], 'a quad lies in one plane');
    for (let u = lo[ua]; u < hi[ua]; ++u) {
      for (let v = lo[va]; v < hi[va]; ++v) {
        const t = [0, 0, 0];
        t[axis] = lo[axis] + (sign > 0 ? -1 : 0);
        t[ua] = u;
        t[va] = v;
        const key = `${dir} ${t[0]} ${t[1]} ${t[2]}`;
        covered.set(key, (covered.get(key) || 0) + 1);
      }
    }
  }
  return covered;
}

test('the mesh covers every face that shows once, and no face between two solid voxels', () => {
  const map = jumble();
  const mesh = meshColumns(cutSlab(map, 0, 12), 0, 12);
  const expected = plainFaces(map, 0, 12);
  const covered = coveredFaces(mesh);
  for (const [key, count] of covered) {
    assert.ok(expected.has(key), `face ${key} is drawn but does not show`);
    assert.equal(count, 1, `face ${key} is drawn ${count} times`);
  }
  for (const key of expected) assert.ok(covered.has(key), `face ${key} shows but is not drawn`);
  // Merging: fewer rectangles than faces.
  assert.ok(mesh.quads < expected.size, `${mesh.quads} quads for ${expected.size} faces`);
});

test('a slab meshes as the whole map does at its ends', () => {
  const map = jumble();
  const whole = coveredFaces(meshColumns(cutSlab(map, 0, 12), 0, 12));
  const parts = [
    ...coveredFaces(meshColumns(cutSlab(map, 0, 5), 0, 5)),
    ...coveredFaces(meshColumns(cutSlab(map, 5, 12), 5, 12)),
  ];
  assert.deepEqual(new Map(parts), whole);
});

test('each triangle faces out of its voxel, into the air', () => {
  const map = jumble();
  const mesh = meshColumns(cutSlab(map, 0, 12), 0, 12);
  // Scene normals of the six directions (X = x, Y = z, Z = y).
  const normals = [[1, 0, 0], [-1, 0, 0], [0, 0, 1], [0, 0, -1], [0, 1, 0], [0, -1, 0]];
  for (let t = 0; t < mesh.indices.length; t += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => Array.from(mesh.positions.subarray(mesh.indices[t + k] * 3, mesh.indices[t + k] * 3 + 3)));
    const e1 = [0, 1, 2].map((k) => b[k] - a[k]);
    const e2 = [0, 1, 2].map((k) => c[k] - a[k]);
    const cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
    const n = normals[mesh.shades[mesh.indices[t]] >> 2];
    assert.ok(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0, `triangle ${t / 3} winds the wrong way`);
  }
});

test('a flat floor merges into one rectangle per side; a corner against a wall is occluded', () => {
  const map = emptyMap();
  for (let x = 0; x < 8; ++x) for (let y = 0; y < 512; ++y) put(map, x, y, 0, 0x101010 * ((x + y) % 7));
  const floor = meshColumns(cutSlab(map, 0, 8), 0, 8);
  // Colours differ voxel by voxel, yet the top is one quad: the shader looks colours up.
  const tops = [];
  for (let q = 0; q < floor.quads; ++q) if (floor.shades[q * 4] >> 2 === 4) tops.push(q);
  assert.equal(tops.length, 1);
  assert.deepEqual(Array.from(floor.shades.subarray(tops[0] * 4, tops[0] * 4 + 4)), [19, 19, 19, 19]);

  // A wall at x = 3 on the floor: the floor's top faces beside it are darker on the wall side.
  for (let y = 0; y < 512; ++y) put(map, 3, y, 1, 0xffffff);
  const walled = meshColumns(cutSlab(map, 0, 8), 0, 8);
  const beside = coveredTopOcclusion(walled, 2, 100);
  // The top face of voxel (2, 100, 0): its corners at x = 3 touch the wall (a side and a corner).
  assert.deepEqual(beside, { low: 3, high: 1 });
});

// The occlusion of the top face of voxel (x, y, 0) at its x and x + 1 edges.
function coveredTopOcclusion(mesh, x, y) {
  for (let q = 0; q < mesh.quads; ++q) {
    if (mesh.shades[q * 4] >> 2 !== 4) continue;
    const corners = [0, 1, 2, 3].map((c) => ({ x: mesh.positions[(q * 4 + c) * 3], y: mesh.positions[(q * 4 + c) * 3 + 2], ao: mesh.shades[q * 4 + c] & 3 }));
    const xs = corners.map((c) => c.x);
    const ys = corners.map((c) => c.y);
    if (Math.min(...xs) <= x && Math.max(...xs) >= x + 1 && Math.min(...ys) <= y && Math.max(...ys) >= y + 1 && Math.max(...xs) - Math.min(...xs) === 1) {
      return { low: corners.find((c) => c.x === x).ao, high: corners.find((c) => c.x === x + 1).ao };
    }
  }
  return null;
}

test('the voxel texture holds each voxel\'s stored colour and flags, in the map\'s own order', () => {
  const map = emptyMap();
  put(map, 300, 7, 12, 0x123456);
  put(map, 300, 7, 11, 0x000000); // black is a colour too
  put(map, 0, 5, 3, 0); // on the rim with no stored colour: it shows what it reaches
  put(map, 0, 5, 2, 0xabcdef);
  const places = { all: new Uint32Array(524288), blue: new Uint32Array(524288), green: new Uint32Array(524288) };
  const column = 300 * 512 + 7;
  places.all[2 * column] = 1 << 12;
  places.blue[2 * column] = 1 << 12;
  const texels = voxelTexels(map, places);
  const texel = (x, y, z) => Array.from(texels.subarray(at(x, y, z) * 4, at(x, y, z) * 4 + 4));
  assert.deepEqual(texel(300, 7, 12), [0x12, 0x34, 0x56, FLAG_SOLID | FLAG_PLACE | FLAG_BLUE]);
  assert.deepEqual(texel(300, 7, 11), [0, 0, 0, FLAG_SOLID]);
  assert.deepEqual(texel(0, 5, 3), [0xab, 0xcd, 0xef, FLAG_SOLID]);
  assert.deepEqual(texel(7, 300, 12), [0, 0, 0, 0], 'x and y not exchanged');
});

test('a cut\'s lid closes the voxels it passes through, in the colour they show', () => {
  const map = emptyMap();
  // A pillar at (40, 60) from 0 to 20, coloured only at its top and its foot.
  for (let z = 0; z <= 20; ++z) put(map, 40, 60, z, z === 20 ? 0x0000ff : z === 0 ? 0xff0000 : 0);
  put(map, 45, 60, 10, 0x00ff00); // a lone voxel: nothing above it, no lid
  const lid = cutLid(map, 10);
  const texel = (x, y) => Array.from(lid.subarray(4 * (y * 512 + x), 4 * (y * 512 + x) + 4));
  // Ten below and ten above: a tie, which -z wins.
  assert.deepEqual(texel(40, 60), [255, 0, 0, 255]);
  assert.deepEqual(texel(45, 60), [0, 0, 0, 0]);
  assert.deepEqual(texel(60, 40), [0, 0, 0, 0]);
  assert.equal(cutLid(map, 63).some((b) => b !== 0), false);
  assert.equal(shownColour(map, 40, 60, 15), 0x0000ff);
  const grey = emptyMap();
  grey.solid[at(5, 5, 5)] = 1;
  assert.equal(shownColour(grey, 5, 5, 5), NO_COLOUR);
});
