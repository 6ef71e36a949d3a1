import assert from 'node:assert/strict';
import { test } from 'node:test';

import { advance, eyeInScene, keyDown, keyUp, look, makeWalker, spawnEyes, FULL_HEALTH } from '../src/walk_mode.js';
import { simulate, spawnOnPlace } from '../src/physics.js';

const VOXELS = 512 * 512 * 64;

// A map with a floor at height h (tools' coordinates) under x, y 0..63, nothing else.
function floorMap(h) {
  const map = { solid: new Uint8Array(VOXELS), color: new Uint32Array(VOXELS) };
  for (let x = 0; x < 64; ++x) for (let y = 0; y < 64; ++y) map.solid[(x * 512 + y) * 64 + h] = 1;
  return map;
}

test('a walker runs 60 ticks a second of real time, whatever the frames, at most 30 in one frame', () => {
  const map = floorMap(10);
  const walker = makeWalker(spawnEyes([[20, 20, 10]]), 0);
  // 1.5 s in frames of uneven length: 90 ticks.
  const frames = [0.016, 0.034, 0.1, 0.25, 0.0005, 0.0995, 0.5, 0.5];
  let ticks = 0;
  for (const seconds of frames) ticks += advance(walker, map, seconds);
  assert.equal(ticks, 90);
  assert.equal(walker.ticks, 90);
  // After a stall (a hidden tab) the walk resumes instead of racing through the time missed.
  assert.equal(advance(walker, map, 10), 30);
  assert.equal(advance(walker, map, 1 / 60 + 1e-9), 1);
});

test('a walker moves as the physics module\'s simulate does with the same keys', () => {
  const map = floorMap(10);
  const walker = makeWalker(spawnEyes([[20, 20, 10]]), 0);
  keyDown(walker, 'KeyW', false);
  keyDown(walker, 'ShiftLeft', false);
  advance(walker, map, 30 / 60);
  const states = simulate(map, {
    start: spawnOnPlace([20, 20, 10]),
    ticks: [{ forward: 1, sprint: 1, orientation: [1, 0, 0] }, ...Array(29).fill({ forward: 1, sprint: 1 })],
  });
  assert.deepEqual(walker.player.p, states[29].p);
  assert.deepEqual(walker.player.v, states[29].v);
});

test('space asks for a jump only on the tick it goes down: holding it jumps once', () => {
  const map = floorMap(10);
  const walker = makeWalker(spawnEyes([[20, 20, 10]]), 0);
  advance(walker, map, 20 / 60); // land on the floor first
  keyDown(walker, 'Space', false);
  let highest = walker.player.p[2];
  let jumps = 0;
  let wasRising = false;
  for (let t = 0; t < 200; ++t) {
    keyDown(walker, 'Space', true); // the key's repeats
    advance(walker, map, 1 / 60);
    const rising = walker.player.v[2] < 0;
    if (rising && !wasRising) jumps += 1;
    wasRising = rising;
    highest = Math.min(highest, walker.player.p[2]);
  }
  assert.equal(jumps, 1);
  keyUp(walker, 'Space');
  keyDown(walker, 'Space', false);
  advance(walker, map, 1 / 60);
  assert.ok(walker.player.v[2] < 0, 'pressed again, it jumps again');
});

test('a fall costs hit points; at 0 the walker starts again at a spawn with full health', () => {
  // A tower 30 high at (20, 20) beside a floor at height 10: stepping off it drops 20.
  const map = floorMap(10);
  for (let z = 11; z <= 30; ++z) map.solid[(20 * 512 + 20) * 64 + z] = 1;
  const walker = makeWalker(spawnEyes([[20, 20, 30]]), 0, () => 0);
  const spawnEye = walker.player.p.slice();
  keyDown(walker, 'KeyW', false);
  advance(walker, map, 40 / 60);
  keyUp(walker, 'KeyW');
  let lowest = FULL_HEALTH;
  let respawned = false;
  for (let t = 0; t < 300 && !respawned; ++t) {
    advance(walker, map, 1 / 60);
    lowest = Math.min(lowest, walker.health);
    respawned = walker.health === FULL_HEALTH && walker.player.p[0] === spawnEye[0] && walker.player.p[2] === spawnEye[2];
  }
  assert.ok(respawned, 'a drop of 20 kills, and the walker starts again at the spawn');

  // A drop of 10 from a lower tower costs a little and leaves the walker where it landed.
  const low = floorMap(10);
  for (let z = 11; z <= 20; ++z) low.solid[(20 * 512 + 20) * 64 + z] = 1;
  const hurt = makeWalker(spawnEyes([[20, 20, 20]]), 0);
  keyDown(hurt, 'KeyW', false);
  advance(hurt, low, 40 / 60);
  keyUp(hurt, 'KeyW');
  for (let t = 0; t < 200; ++t) advance(hurt, low, 1 / 60);
  assert.equal(hurt.health, FULL_HEALTH - 1);
});

test('the mouse turns the walker; its eye is in the scene\'s coordinates', () => {
  const walker = makeWalker([[100.5, 200.5, 30]], 0);
  look(walker, Math.PI / 2 / 0.0025, 0); // a quarter turn: from +x to +y
  const { eye, target } = eyeInScene(walker);
  assert.deepEqual(eye, [100.5, 34, 200.5]);
  assert.ok(Math.abs(target[0] - 100.5) < 1e-9 && Math.abs(target[2] - 201.5) < 1e-9 && Math.abs(target[1] - 34) < 1e-9);
  look(walker, 0, -10000); // looking up is capped short of straight up
  assert.ok(walker.pitch < Math.PI / 2 && walker.pitch > 1.5);
});
