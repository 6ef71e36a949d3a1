// The walking rules on small hand-made maps. The expected figures are the ones the rules promise
// (a step of one voxel is climbed, a jump rises 1.6 and lasts 38 ticks, walking reaches 8 voxels a
// second, a drop of 20 costs 113, ...), worked out by hand, or come from a plain reading of the
// rules written out again at the end of this file without the module's code.
import test from 'node:test';
import assert from 'node:assert/strict';
import { simulate, makePlayer, stepPlayer, spawnPosition, spawnOnPlace, isSolid } from '../src/physics.js';

const F = Math.fround;

function emptyMap() {
  return { solid: new Uint8Array(512 * 512 * 64) };
}

// Fills the box of server voxels [x0, x1] x [y0, y1] x [z0, z1] (z down, inclusive).
function fill(map, x0, x1, y0, y1, z0, z1) {
  for (let x = x0; x <= x1; x++) {
    for (let y = y0; y <= y1; y++) {
      for (let z = z0; z <= z1; z++) map.solid[(x * 512 + y) * 64 + (63 - z)] = 1;
    }
  }
}

const FLOOR = 40;

// A floor at server layer 40 under x in [0, 127], y in [0, 31], and a raised block of the given
// height (in voxels) for x >= 20: its top voxel is layer 40 - height.
function ledgeMap(height) {
  const map = emptyMap();
  fill(map, 0, 127, 0, 31, FLOOR, FLOOR);
  if (height > 0) fill(map, 20, 127, 0, 31, FLOOR - height, FLOOR - 1);
  return map;
}

function repeat(count, input) {
  return Array.from({ length: count }, () => input);
}

// Standing on a block whose top face is the layer `top`, the eye rests just above top - 2.25
// (the soles sink by less than one tick's fall into the block's top before the hit stops them).
function assertStandsOn(state, top, what) {
  assert.equal(state.airborne, false, `${what}: standing`);
  assert.ok(state.p[2] > top - 2.27 && state.p[2] <= top - 2.25, `${what}: eye ${state.p[2]} over ${top}`);
}

test('a player spawned over a block stands on it', () => {
  assert.deepEqual(spawnPosition(10, 20, 40), [10.5, 20.5, F(37.6)]);
  // The tools' place (10, 20, 23) is the server block (10, 20, 40).
  assert.deepEqual(spawnOnPlace([10, 20, 23]), [10.5, 20.5, F(37.6)]);
  const states = simulate(ledgeMap(0), { start: spawnPosition(10, 20, FLOOR), ticks: repeat(20, {}) });
  assertStandsOn(states.at(-1), FLOOR, 'after the spawn');
  assert.deepEqual(states.at(-1).v, [0, 0, 0]);
});

// Walking at +x from x = 10.5 towards the raised block at x = 20 for eight seconds.
const ledgeCases = [
  // A one-voxel step: climbed walking.
  { name: 'a one-voxel step is climbed', height: 1, input: { forward: 1 }, climbs: true },
  // A two-voxel ledge blocks a walk.
  { name: 'a two-voxel ledge blocks', height: 2, input: { forward: 1 }, climbs: false },
  // Sprinting does not climb even one voxel.
  { name: 'a sprint does not climb a step', height: 1, input: { forward: 1, sprint: 1 }, climbs: false },
  // Sneaking climbs (only the sprint key stops a climb).
  { name: 'a sneak climbs a step', height: 1, input: { forward: 1, sneak: 1 }, climbs: true },
  // Crouched, the step is a wall.
  { name: 'a crouched walk does not climb a step', height: 1, input: { forward: 1, crouch: 1 }, climbs: false,
    crouched: true },
  // Looking down at f.z = 0.5 exactly (orientation (sqrt(0.75), 0, 0.5) has length 1 in single).
  { name: 'looking down at f.z = 0.5 does not climb', height: 1, input: { forward: 1 }, climbs: false,
    orientation: [Math.sqrt(0.75), 0, 0.5] },
  // Looking a little less down still climbs.
  { name: 'looking down at f.z = 0.49 climbs', height: 1, input: { forward: 1 }, climbs: true,
    orientation: [Math.sqrt(1 - 0.49 * 0.49), 0, 0.49] },
  // Looking up steeply climbs.
  { name: 'looking up climbs', height: 1, input: { forward: 1 }, climbs: true, orientation: [0.5, 0, -0.8] },
  // A three-voxel wall cannot be climbed.
  { name: 'a three-voxel wall blocks', height: 3, input: { forward: 1 }, climbs: false },
];

for (const c of ledgeCases) {
  test(c.name, () => {
    const start = spawnPosition(10, 10, FLOOR);
    if (c.crouched) start[2] = F(start[2] + 0.9);
    const states = simulate(ledgeMap(c.height), {
      start, orientation: c.orientation, crouched: c.crouched, ticks: repeat(480, c.input),
    });
    const last = states.at(-1);
    if (c.climbs) {
      assert.ok(last.p[0] > 21, `walked on to x ${last.p[0]}`);
      assertStandsOn(last, FLOOR - c.height, 'on the step');
    } else {
      // The box's leading face stops within one tick's move of the face of the block at x = 20.
      assert.ok(last.p[0] < 19.55 && last.p[0] > 19.4, `stopped at x ${last.p[0]}`);
      if (c.crouched) {
        assert.ok(last.p[2] > FLOOR - 1.37 && last.p[2] <= FLOOR - 1.35, `crouched eye ${last.p[2]}`);
      } else {
        assertStandsOn(last, FLOOR, 'before the ledge');
      }
      assert.equal(last.v[0], 0);
      // Once settled on the floor after the spawn, the eye never rises.
      for (const s of states.slice(30)) assert.ok(s.p[2] > FLOOR - 2.27, `rose to ${s.p[2]}`);
    }
  });
}

// Walks into the ledge, stands against it, then jumps once with forward held.
function jumpAgainst(height) {
  const ticks = repeat(120, { forward: 1 });
  ticks.push({ forward: 1, jump: 1 });
  return simulate(ledgeMap(height), {
    start: spawnPosition(10, 10, FLOOR), ticks: ticks.concat(repeat(120, { forward: 1 })),
  });
}

test('a jump climbs onto a two-voxel ledge', () => {
  const states = jumpAgainst(2);
  assert.ok(states[119].p[0] < 19.55, 'stood against the ledge first');
  const last = states.at(-1);
  assert.ok(last.p[0] > 21, `walked on to x ${last.p[0]}`);
  assertStandsOn(last, FLOOR - 2, 'on the ledge');
});

test('a jump does not climb a three-voxel wall', () => {
  const last = jumpAgainst(3).at(-1);
  assert.ok(last.p[0] < 19.55, `stopped at x ${last.p[0]}`);
  assertStandsOn(last, FLOOR, 'before the wall');
});

test('a jump rises 1.6 and lands 38 ticks later', () => {
  const ticks = repeat(10, {});
  ticks.push({ jump: 1 });
  const states = simulate(ledgeMap(0), { start: spawnPosition(10, 10, FLOOR), ticks: ticks.concat(repeat(60, {})) });
  const rest = states[9].p[2];
  // The jump tick's vertical speed: (-0.36 + dt) / (1 + dt), in single.
  const dt = F(1 / 60);
  assert.equal(states[10].v[2], F(F(F(-0.36) + dt) / F(1 + dt)));
  let highest = rest;
  for (let i = 10; i < 48; i++) {
    assert.equal(states[i].airborne, true, `airborne on tick ${i}`);
    highest = Math.min(highest, states[i].p[2]);
  }
  assert.equal(states[48].airborne, false, 'landed on tick 48');
  assert.ok(Math.abs(rest - highest - 1.6) < 0.01, `rose ${rest - highest}`);
  // The soles stop within the landing tick's fall (v.z * 32 dt, about 0.15) of the floor.
  assert.ok(states[48].p[2] < rest && states[48].p[2] > rest - 0.16, `landed at ${states[48].p[2]}`);
  assertStandsOn(states.at(-1), FLOOR, 'after the jump');
});

// Steady speeds in voxels per second: the distance covered in the last of five seconds.
const speedCases = [
  { name: 'walking', input: { forward: 1 }, speed: 8 },
  { name: 'sprinting', input: { forward: 1, sprint: 1 }, speed: 10.4 },
  { name: 'crouched', input: { forward: 1, crouch: 1 }, speed: 2.4, crouched: true },
  { name: 'sneaking', input: { forward: 1, sneak: 1 }, speed: 4 },
  // Backwards at the walking speed.
  { name: 'walking back', input: { back: 1 }, speed: -8 },
  // A sneak key held while sprinting: sneaking wins.
  { name: 'sneak over sprint', input: { forward: 1, sneak: 1, sprint: 1 }, speed: 4 },
  // Forward and back together: forward.
  { name: 'forward over back', input: { forward: 1, back: 1 }, speed: 8 },
];

for (const c of speedCases) {
  test(`${c.name} reaches ${c.speed} voxels a second`, () => {
    const map = emptyMap();
    fill(map, 0, 511, 0, 31, FLOOR, FLOOR);
    const start = spawnPosition(c.speed > 0 ? 10 : 500, 10, FLOOR);
    if (c.crouched) start[2] = F(start[2] + 0.9);
    const states = simulate(map, { start, crouched: c.crouched, ticks: repeat(300, c.input) });
    const covered = states[299].p[0] - states[239].p[0];
    assert.ok(Math.abs(covered - c.speed) < 0.01, `covered ${covered}`);
    assert.equal(states[299].p[1], 10.5);
    assert.equal(states[299].airborne, false);
  });
}

test('a diagonal walk reaches 8 voxels a second along the diagonal', () => {
  const map = emptyMap();
  fill(map, 0, 511, 0, 511, FLOOR, FLOOR);
  // f = (1, 0, 0) and s = (0, 1): forward and right walk along (1, 1).
  const states = simulate(map, { start: spawnPosition(10, 10, FLOOR), ticks: repeat(300, { forward: 1, right: 1 }) });
  const dx = states[299].p[0] - states[239].p[0];
  const dy = states[299].p[1] - states[239].p[1];
  assert.ok(Math.abs(dx - 8 * Math.SQRT1_2) < 0.01 && Math.abs(dy - dx) < 1e-4, `covered ${dx}, ${dy}`);
});

test('the sideways vector follows the orientation and keeps its value looking straight down', () => {
  const map = emptyMap();
  fill(map, 0, 511, 0, 511, FLOOR, FLOOR);
  // Facing +y, the sideways vector is (-1, 0): right walks towards -x. Then straight down: f has
  // no horizontal part, forward does nothing and right still walks towards -x.
  const ticks = [{ orientation: [0, 2, 0] }, { orientation: [0, 0, 3] }].concat(repeat(300, { right: 1, forward: 1 }));
  const states = simulate(map, { start: spawnPosition(300, 300, FLOOR), ticks });
  const last = states.at(-1);
  assert.equal(last.p[1], 300.5);
  // Right alone, with the diagonal factor since forward is held.
  const dx = last.p[0] - states[241].p[0];
  assert.ok(Math.abs(dx + 8 * Math.SQRT1_2) < 0.01, `covered ${dx}`);
});

test('an orientation is normalised in single precision', () => {
  const player = makePlayer([10, 10, 10], [3, 0, 4], false);
  assert.deepEqual(player.f, [F(0.6), 0, F(0.8)]);
  assert.deepEqual(player.s, [-0, 1]);
  // A zero orientation is kept as given; the sideways vector keeps its value.
  const still = makePlayer([10, 10, 10], [0, 0, 0], false);
  assert.deepEqual(still.f, [0, 0, 0]);
  assert.deepEqual(still.s, [0, 1]);
  assert.deepEqual(makePlayer([10, 10, 10]).f, [1, 0, 0]);
  // The orientation of the ledge case at the climbing limit comes out at f.z = 0.5 exactly.
  assert.equal(makePlayer([10, 10, 10], [Math.sqrt(0.75), 0, 0.5]).f[2], 0.5);
});

// Drops: the player walks off the edge of a floor at layer 20 onto a floor `drop` layers lower.
const dropCases = [
  { drop: 9, damage: 0 },
  { drop: 10, damage: 1 },
  { drop: 19, damage: 96 },
  { drop: 20, damage: 113 },
];

for (const c of dropCases) {
  test(`a drop of ${c.drop} costs ${c.damage}`, () => {
    const map = emptyMap();
    fill(map, 0, 10, 0, 31, 20, 20);
    fill(map, 11, 63, 0, 31, 20 + c.drop, 20 + c.drop);
    const states = simulate(map, { start: spawnPosition(5, 10, 20), ticks: repeat(300, { forward: 1 }) });
    const hurt = states.filter((s) => s.fall_damage > 0);
    assert.deepEqual(hurt.map((s) => s.fall_damage), c.damage ? [c.damage] : []);
    assertStandsOn(states.at(-1), 20 + c.drop, 'after the drop');
  });
}

test('a hard landing halves the horizontal speed', () => {
  // Pushed for one tick, then a fall of about 3.75 onto the floor.
  const push = [{ forward: 1 }].concat(repeat(299, {}));
  const run = simulate(ledgeMap(0), { start: [10.5, 10.5, FLOOR - 6], ticks: push });
  const landing = run.findIndex((s) => !s.airborne);
  const before = run[landing - 1];
  assert.ok(before.v[2] > 0.24, `fell at ${before.v[2]}`);
  assert.equal(run[landing].fall_damage, 0);
  // On the landing tick the drag is still the air's: v.x / (1 + dt), then halved.
  const dt = F(1 / 60);
  assert.equal(run[landing].v[0], F(F(before.v[0] / F(1 + dt)) * F(0.5)));
});

test('a crouched walk passes under a two-high ceiling that stops a standing walk', () => {
  const map = ledgeMap(0);
  // Layers 39 and 38 free over the floor, a ceiling at layer 37 from x = 20 on.
  fill(map, 20, 63, 0, 31, FLOOR - 3, FLOOR - 3);
  const standing = simulate(map, { start: spawnPosition(10, 10, FLOOR), ticks: repeat(240, { forward: 1 }) });
  assert.ok(standing.at(-1).p[0] < 19.55, `standing stopped at ${standing.at(-1).p[0]}`);
  const start = spawnPosition(10, 10, FLOOR);
  start[2] = F(start[2] + 0.9);
  const crouched = simulate(map, { start, crouched: true, ticks: repeat(600, { forward: 1, crouch: 1 }) });
  const last = crouched.at(-1);
  assert.ok(last.p[0] > 30, `crouched reached ${last.p[0]}`);
  assert.equal(last.airborne, false);
  // Standing up under the ceiling is not tested for room: the eye moves up by 0.9 all the same.
  const up = simulate(map, {
    start: last.p, crouched: true, ticks: [{ crouch: 0 }],
  });
  assert.equal(up[0].p[2], F(F(last.p[2] - 0.9)));
});

test('crouching moves the eye by 0.9 without a test and standing up moves it back', () => {
  const map = ledgeMap(0);
  const start = spawnPosition(10, 10, FLOOR);
  const ticks = repeat(30, {}).concat([{ crouch: 1 }, { crouch: 1 }, {}]);
  const states = simulate(map, { start, ticks });
  const rest = states[29].p[2];
  assert.equal(states[30].p[2], F(rest + 0.9));
  assert.equal(states[30].airborne, false);
  assert.equal(states[31].p[2], F(rest + 0.9));
  assert.equal(states[32].p[2], F(F(rest + 0.9) - 0.9));
});

test('the world\'s edge is a wall of any height', () => {
  const map = emptyMap();
  fill(map, 0, 7, 0, 7, FLOOR, FLOOR);
  fill(map, 504, 511, 504, 511, FLOOR, FLOOR);
  // Walking at the low edge, with jumps; then at the high edge.
  const ticks = repeat(60, { back: 1, left: 1 }).concat(
    Array.from({ length: 300 }, (_, i) => ({ back: 1, left: 1, jump: i % 40 === 0 && i < 240 })));
  const low = simulate(map, { start: spawnPosition(4, 4, FLOOR), ticks });
  for (const s of low) assert.ok(s.p[0] >= 0.45 && s.p[1] >= 0.45, `inside at ${s.p}`);
  assertStandsOn(low.at(-1), FLOOR, 'at the low edge');
  assert.ok(low.at(-1).p[0] < 0.5 && low.at(-1).p[1] < 0.5);
  const high = simulate(map, {
    start: spawnPosition(508, 508, FLOOR),
    ticks: ticks.map((t) => ({ forward: 1, right: 1, jump: t.jump })),
  });
  for (const s of high) assert.ok(s.p[0] <= 511.55 && s.p[1] <= 511.55, `inside at ${s.p}`);
  assertStandsOn(high.at(-1), FLOOR, 'at the high edge');
  assert.ok(high.at(-1).p[0] > 511.5 && high.at(-1).p[1] > 511.5);
});

test('points outside the columns are solid at any height, above the top is air', () => {
  const map = emptyMap();
  assert.equal(isSolid(map, -0.01, 10, 30), true);
  assert.equal(isSolid(map, 10, 512, -50), true);
  assert.equal(isSolid(map, 10, 10, -0.5), false);
  assert.equal(isSolid(map, 10, 10, 64), true);
  assert.equal(isSolid(map, 10, 10, 63.9), false);
  fill(map, 10, 10, 10, 10, 62, 62);
  assert.equal(isSolid(map, 10.5, 10.5, 63.5), true, 'layer 63 answers as 62');
  assert.equal(isSolid(map, 10.5, 10.5, 61.99), false);
});

test('the bottom layer answers as the one above it and a player standing low wades', () => {
  // Nothing at layer 62: a player falls through layer 63 (filled, but read as 62) to the world's
  // bottom and wades there.
  const water = emptyMap();
  fill(water, 0, 63, 0, 31, 63, 63);
  const ticks = repeat(400, { forward: 1 });
  const wading = simulate(water, { start: spawnPosition(3, 10, 40), ticks });
  const last = wading.at(-1);
  assertStandsOn(last, 64, 'at the bottom');
  assert.equal(last.wade, true);
  // Wading, the drag 1 + 6 dt makes the walk 8 * 4 / 6 voxels a second.
  const covered = wading[399].p[0] - wading[339].p[0];
  assert.ok(Math.abs(covered - 16 / 3) < 0.01, `covered ${covered}`);
  // A floor at layer 62 is stood on dry.
  const dry = emptyMap();
  fill(dry, 0, 63, 0, 31, 62, 62);
  const standing = simulate(dry, { start: spawnPosition(10, 10, 40), ticks }).at(-1);
  assertStandsOn(standing, 62, 'on layer 62');
  assert.equal(standing.wade, false);
});

test('wading keeps its value in the air', () => {
  const water = emptyMap();
  const ticks = repeat(120, {}).concat([{ jump: 1 }], repeat(20, {}));
  const states = simulate(water, { start: spawnPosition(10, 10, 61), ticks });
  assert.equal(states[119].wade, true);
  assert.equal(states[125].airborne, true);
  assert.equal(states[125].wade, true);
});

test('a jump held on every tick is asked for on every tick and taken again at the top', () => {
  const map = ledgeMap(0);
  const states = simulate(map, { start: spawnPosition(10, 10, FLOOR), ticks: repeat(120, { jump: 1 }) });
  const jumpSpeed = F(F(F(-0.36) + F(1 / 60)) / F(1 + F(1 / 60)));
  // Every tick whose starting v.z lies in [0, 0.017) jumps; no other does.
  let previous = 0;
  let jumps = 0;
  for (const s of states) {
    const accepted = previous >= 0 && previous < F(0.017);
    if (accepted) jumps++;
    assert.equal(s.v[2] === jumpSpeed, accepted, `v.z ${s.v[2]} after ${previous}`);
    previous = s.v[2];
  }
  // The first jump from the ground, then one at the top of each rise while in the air.
  assert.ok(jumps >= 3, `${jumps} jumps`);
  const highest = Math.min(...states.map((s) => s.p[2]));
  assert.ok(highest < states[0].p[2] - 2.5, `rose to ${highest}`);
});

test('a jump held on every tick climbs a three-voxel wall', () => {
  // Taken again at the top of every rise, a held jump climbs any wall: the reason the page asks
  // for a jump only on the tick the key goes down.
  const ticks = repeat(120, { forward: 1 }).concat(repeat(240, { forward: 1, jump: 1 }));
  const last = simulate(ledgeMap(3), { start: spawnPosition(10, 10, FLOOR), ticks }).at(-1);
  assert.ok(last.p[0] > 21, `went on to x ${last.p[0]}`);
  assert.ok(last.p[2] < FLOOR - 3 - 2.25, `eye at ${last.p[2]}, above the wall's top`);
});

test('a head hit stops the rise and keeps the player airborne', () => {
  const map = ledgeMap(0);
  // A ceiling at layer 36: the head (eye - 0.45) meets it after a rise of a little over 1.
  fill(map, 0, 63, 0, 31, FLOOR - 4, FLOOR - 4);
  const ticks = repeat(10, {}).concat([{ jump: 1 }], repeat(60, {}));
  const states = simulate(map, { start: spawnPosition(10, 10, FLOOR), ticks });
  const highest = Math.min(...states.map((s) => s.p[2]));
  assert.ok(highest >= FLOOR - 3 + 0.45 && highest < FLOOR - 3 + 0.45 + 0.2, `eye reached ${highest}`);
  const hit = states.findIndex((s, i) => i > 10 && s.airborne && s.v[2] === 0);
  assert.ok(hit > 10, 'the head hit sets v.z to 0');
  assert.equal(states[hit].p[2], states[hit - 1].p[2]);
  assertStandsOn(states.at(-1), FLOOR, 'after the fall');
});

test('the single-tick step is the scenario\'s tick', () => {
  const map = ledgeMap(1);
  const inputs = Array.from({ length: 200 }, (_, i) => ({ forward: 1, jump: i % 50 === 7, right: i % 3 === 0 }));
  const states = simulate(map, { start: spawnPosition(10, 10, FLOOR), ticks: inputs });
  const player = makePlayer(spawnPosition(10, 10, FLOOR));
  inputs.forEach((input, i) => {
    const damage = stepPlayer(map, player, input);
    assert.deepEqual([player.p, player.v, player.airborne, player.wade, damage],
      [states[i].p, states[i].v, states[i].airborne, states[i].wade, states[i].fall_damage]);
  });
});

test('a scenario without a start gives no states', () => {
  const map = emptyMap();
  for (const scenario of [undefined, {}, { start: [1, 2] }, { start: [1, 2, NaN] }, { start: '123' }]) {
    assert.deepEqual(simulate(map, scenario), []);
  }
  assert.deepEqual(simulate(map, { start: [10, 10, 10] }), []);
});

// ---- A second, plain reading of the rules, step by step, for bit-for-bit comparison ----

function plainSolid(map, x, y, z) {
  if (x < 0 || x >= 512 || y < 0 || y >= 512) return true;
  if (z < 0) return false;
  let layer = Math.floor(z);
  if (layer >= 64) return true;
  if (layer === 63) layer = 62;
  return map.solid[(Math.floor(x) * 512 + Math.floor(y)) * 64 + 63 - layer] === 1;
}

function plainRun(map, scenario) {
  const dt = F(1 / 60);
  let [px, py, pz] = scenario.start.map(F);
  let vx = 0, vy = 0, vz = 0;
  let fx = 1, fy = 0, fz = 0, sx = 0, sy = 1;
  let airborne = false, crouched = !!scenario.crouched, wade = false;
  const look = (o) => {
    let [x, y, z] = o.map(F);
    const l = F(Math.sqrt(F(F(F(x * x) + F(y * y)) + F(z * z))));
    if (l !== 0) { x = F(x / l); y = F(y / l); z = F(z / l); }
    fx = x; fy = y; fz = z;
    const d = F(Math.sqrt(F(F(fx * fx) + F(fy * fy))));
    if (d > 0) { sx = F(-fy / d); sy = F(fx / d); }
  };
  if (scenario.orientation) look(scenario.orientation);
  const out = [];
  for (const t of scenario.ticks) {
    // 0.
    if (t.orientation) look(t.orientation);
    if (t.crouch && !crouched) { pz = F(pz + 0.9); crouched = true; }
    if (!t.crouch && crouched) { pz = F(pz - 0.9); crouched = false; }
    const jumped = t.jump && vz >= 0 && vz < F(0.017);
    // 1.
    if (jumped) vz = F(-0.36);
    // 2.
    let a = dt;
    if (airborne) a = F(a * F(0.1));
    else if (crouched) a = F(a * F(0.3));
    else if (t.sneak) a = F(a * F(0.5));
    else if (t.sprint) a = F(a * F(1.3));
    if ((t.forward || t.back) && (t.left || t.right)) a = F(a * (Math.sqrt(2) / 2));
    if (t.forward) { vx = F(vx + F(a * fx)); vy = F(vy + F(a * fy)); }
    if (t.back && !t.forward) { vx = F(vx - F(a * fx)); vy = F(vy - F(a * fy)); }
    if (t.left) { vx = F(vx - F(a * sx)); vy = F(vy - F(a * sy)); }
    if (t.right && !t.left) { vx = F(vx + F(a * sx)); vy = F(vy + F(a * sy)); }
    // 3.
    vz = F(F(vz + dt) / F(1 + dt));
    let drag;
    if (wade) drag = F(1 + F(6 * dt));
    else if (!airborne) drag = F(1 + F(4 * dt));
    else drag = F(1 + dt);
    vx = F(vx / drag); vy = F(vy / drag);
    // 4.
    const u = vz;
    const step = F(32 * dt);
    const h = crouched ? F(0.45) : F(0.9);
    let m = crouched ? F(0.9) : F(1.35);
    let n = F(pz + h);
    const clear = (ax, ay0, ay1, ks, isX) => ks.every((k) => {
      const z = F(n + k);
      return isX ? !plainSolid(map, ax, ay0, z) && !plainSolid(map, ax, ay1, z)
        : !plainSolid(map, ay0, ax, z) && !plainSolid(map, ay1, ax, z);
    });
    const body = [];
    for (let k = m; k >= F(-1.36); k = F(k - F(0.9))) body.push(k);
    const up = [F(0.35), F(-0.55), F(-1.45), F(-2.35)];
    const canClimb = !crouched && !t.sprint && fz < F(0.5);
    let climbX = false, climbY = false;
    const nx = F(px + F(vx * step));
    const ex = vx < 0 ? F(nx - F(0.45)) : F(nx + F(0.45));
    if (clear(ex, F(py - F(0.45)), F(py + F(0.45)), body, true)) px = nx;
    else if (canClimb && clear(ex, F(py - F(0.45)), F(py + F(0.45)), up, true)) { px = nx; climbX = true; }
    else vx = 0;
    const ny = F(py + F(vy * step));
    const ey = vy < 0 ? F(ny - F(0.45)) : F(ny + F(0.45));
    if (clear(ey, F(px - F(0.45)), F(px + F(0.45)), body, false)) py = ny;
    else if (climbX) { /* keeps v.y */ }
    else if (canClimb && clear(ey, F(px - F(0.45)), F(px + F(0.45)), up, false)) { py = ny; climbY = true; }
    else vy = 0;
    if (climbX || climbY) {
      vx = F(vx * F(0.5)); vy = F(vy * F(0.5)); n = F(n - 1); m = F(-1.35);
    } else {
      if (vz < 0) m = F(-m);
      n = F(n + F(vz * step));
    }
    airborne = true;
    const zc = F(n + m);
    const corners = [[F(px - F(0.45)), F(py - F(0.45))], [F(px - F(0.45)), F(py + F(0.45))],
      [F(px + F(0.45)), F(py - F(0.45))], [F(px + F(0.45)), F(py + F(0.45))]];
    if (corners.some(([cx, cy]) => plainSolid(map, cx, cy, zc))) {
      if (vz >= 0) { airborne = false; wade = pz > 61; }
      vz = 0;
    } else {
      pz = F(n - h);
    }
    // 5.
    let damage = 0;
    if (vz === 0 && u > F(0.24)) { vx = F(vx * F(0.5)); vy = F(vy * F(0.5)); }
    if (vz === 0 && u > F(0.58)) damage = Math.floor(F(F(F(u - F(0.58)) * F(u - F(0.58))) * F(4096)));
    out.push({ p: [px, py, pz], v: [vx, vy, vz], airborne, wade, fall_damage: damage });
  }
  return out;
}

// A small rough landscape in the map's corner: columns of random heights with some overhangs, and
// a pit down to the world's bottom at x, y in [6, 9].
function roughMap(seed) {
  const map = emptyMap();
  let r = seed;
  const next = () => { r = (r * 1103515245 + 12345) % 2147483648; return r / 2147483648; };
  for (let x = 0; x < 24; x++) {
    for (let y = 0; y < 24; y++) {
      if (x >= 6 && x <= 9 && y >= 6 && y <= 9) continue;
      const top = 40 - Math.floor(next() * 3);
      fill(map, x, x, y, y, top, 50);
      if (next() < 0.08) fill(map, x, x, y, y, top - 4, top - 3);
    }
  }
  return { map, next };
}

test('trajectories match a plain reading of the rules bit for bit', () => {
  for (const [seed, start] of [[1, [12, 12]], [2, [12, 12]], [3, [2, 2]], [4, [2, 2]], [5, [8, 8]], [6, [8, 8]]]) {
    const { map, next } = roughMap(seed);
    const keys = ['forward', 'back', 'left', 'right', 'jump', 'crouch', 'sprint', 'sneak'];
    const ticks = [];
    let held = {};
    for (let i = 0; i < 900; i++) {
      if (i % 15 === 0) {
        held = {};
        for (const k of keys) held[k] = next() < (k === 'forward' ? 0.6 : 0.25) ? 1 : 0;
      }
      const t = { ...held, jump: held.jump && next() < 0.3 };
      if (next() < 0.05) t.orientation = [next() * 2 - 1, next() * 2 - 1, next() * 1.6 - 0.8];
      ticks.push(t);
    }
    const scenario = { start: spawnPosition(start[0], start[1], 30), orientation: [1, 1, 0], ticks };
    const got = simulate(map, scenario);
    const want = plainRun(map, scenario);
    for (let i = 0; i < want.length; i++) assert.deepEqual(got[i], want[i], `seed ${seed}, tick ${i}`);
  }
});
