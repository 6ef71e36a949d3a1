import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseFragment, lookDirection, panelShown } from '../src/view_fragment.js';
import { topFrame } from '../src/top_frame.js';
import { firstSolidVoxel } from '../src/voxel_ray.js';

const NONE = { top: false, flat: false, cut: null, camera: null, overlays: null, panel: null };

test('the fragment sets the view, its parts in any order, unknown or malformed parts ignored', () => {
  const cases = [
    // [fragment, what differs from no fragment at all]
    ['', {}],
    ['#view=top&flat', { top: true, flat: true }],
    ['flat&view=top&cut=13', { top: true, flat: true, cut: 13 }],
    ['#cut=0', { cut: 0 }],
    ['#cut=63', { cut: 63 }],
    ['#cut=64', {}], // beyond the top
    ['#cut=-1', {}],
    ['#cut=1.5', {}],
    ['#cut=', {}],
    ['#camera=10,20.5,30,-45,12', { camera: [10, 20.5, 30, -45, 12] }],
    ['#camera=10,20,30,45', {}], // four numbers
    ['#camera=10,,30,45,0', {}],
    ['#camera=a,2,3,4,5', {}],
    ['#overlay=spawns,reach', { overlays: ['spawns', 'reach'] }],
    ['#overlay=', { overlays: [] }], // none at all
    ['#overlay=spawns,ghosts', { overlays: ['spawns'] }],
    ['#overlay=areas%2Croutes', { overlays: ['areas', 'routes'] }],
    ['#view=iso&flat=1&zoom=3', {}],
    ['#panel=off', { panel: false }],
    ['#view=top&panel=on', { top: true, panel: true }],
    ['#panel=hidden', {}],
    ['#panel', {}],
  ];
  for (const [fragment, differs] of cases) assert.deepEqual(parseFragment(fragment), { ...NONE, ...differs }, fragment);
});

test('the panel shows unless the fragment hides it or asks for the view from straight above', () => {
  const cases = [
    ['', true],
    ['#view=top', false],
    ['#view=top&panel=on', true],
    ['#panel=off', false],
    ['#flat&cut=13', true],
  ];
  for (const [fragment, shown] of cases) assert.equal(panelShown(parseFragment(fragment)), shown, fragment);
});

// Where the map's left and right edges (scene x 0 and 512, the camera over 256) and its top
// and bottom land in the window, in CSS pixels, for the frustum topFrame gives.
function mapOnScreen(width, height, covered) {
  const f = topFrame(width, height, covered);
  const px = (x) => ((x - 256 - f.left) / (f.right - f.left)) * width;
  const py = (z) => ((z - 256 - -f.top) / (f.top - f.bottom)) * height;
  return [px(0), px(512), py(0), py(512)].map((v) => Math.round(v * 1000) / 1000);
}

test('the view from straight above fits the map into the part of the window the panel leaves free', () => {
  const cases = [
    // [width, height, covered, [map's left, right, top, bottom on screen]]
    [512, 512, 0, [0, 512, 0, 512]], // the window's shorter side, as automation asks
    [900, 512, 0, [194, 706, 0, 512]],
    [512, 900, 0, [0, 512, 194, 706]],
    [900, 512, 266, [327, 839, 0, 512]], // right of the panel, centred in what is left
    [1280, 800, 266, [373, 1173, 0, 800]],
    [800, 400, 266, [333, 733, 0, 400]],
    [700, 800, 266, [266, 700, 183, 617]], // the free part's width is its shorter side
    [512, 512, 266, [0, 512, 0, 512]], // too narrow beside the panel: the whole window
    [400, 300, 266, [50, 350, 0, 300]],
  ];
  for (const [width, height, covered, want] of cases) {
    assert.deepEqual(mapOnScreen(width, height, covered), want, `${width} x ${height}, ${covered} covered`);
  }
});

test('yaw turns from +x towards +y, pitch looks up', () => {
  const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-12);
  assert.ok(close(lookDirection(0, 0), [1, 0, 0]));
  assert.ok(close(lookDirection(90, 0), [0, 1, 0]));
  assert.ok(close(lookDirection(0, 90), [0, 0, 1]));
  assert.ok(close(lookDirection(180, -45), [-Math.SQRT1_2, 0, -Math.SQRT1_2]));
});

test('a ray meets the first solid voxel at or below the cut on its way', () => {
  const solid = new Uint8Array(512 * 512 * 64);
  const set = (x, y, z) => {
    solid[(x * 512 + y) * 64 + z] = 1;
  };
  set(10, 20, 5);
  set(10, 20, 40);
  set(300, 7, 0);
  // Straight down from above the world, through the column.
  assert.deepEqual(firstSolidVoxel(solid, [10.5, 20.5, 100], [0, 0, -1]), { x: 10, y: 20, z: 40 });
  assert.deepEqual(firstSolidVoxel(solid, [10.5, 20.5, 100], [0, 0, -1], 39), { x: 10, y: 20, z: 5 });
  // Along x from outside the map, at the height of the lower voxel; y and x not exchanged.
  assert.deepEqual(firstSolidVoxel(solid, [-50, 20.5, 5.5], [1, 0, 0]), { x: 10, y: 20, z: 5 });
  assert.equal(firstSolidVoxel(solid, [-50, 10.5, 5.5], [1, 0, 0]), null);
  // A slanting ray lands on the voxel a plain small-step walk finds first.
  const origin = [250.2, 3.1, 30.7];
  const direction = [0.9, 0.07, -0.55];
  let plain = null;
  for (let t = 0; t < 1000 && plain === null; t += 0.001) {
    const p = origin.map((o, k) => o + direction[k] * t);
    const [x, y, z] = p.map(Math.floor);
    if (x >= 0 && x < 512 && y >= 0 && y < 512 && z >= 0 && z < 64 && solid[(x * 512 + y) * 64 + z]) plain = { x, y, z };
  }
  assert.deepEqual(plain, { x: 300, y: 7, z: 0 });
  assert.deepEqual(firstSolidVoxel(solid, origin, direction), plain);
  // Pointing away from the map, or along a face of it outside.
  assert.equal(firstSolidVoxel(solid, [600, 20, 5], [1, 0, 0]), null);
  assert.equal(firstSolidVoxel(solid, [10.5, 20.5, 70], [1, 0, 0]), null);
});
