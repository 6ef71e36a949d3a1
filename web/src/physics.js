// The player's movement, tick by tick, as the game server moves its players.
//
// Coordinates are the server's: x and y as in the map, z down (0 at the top of the world, 63 the
// bottom layer). The position p is the eye. Every value is a single-precision float: each constant
// is rounded to single and Math.fround follows every operation, so that a walk here lands on the
// same figures as the server's. The map is read only through map.solid, indexed in the tools'
// coordinates (z = 0 at the ground): server voxel (x, y, zs) is tools' voxel (x, y, 63 - zs).
//
// The module imports nothing and touches no browser object, so node's test runner drives it.

const F = Math.fround;

const SIZE = 512;
const DEPTH = 64;

export const DT = F(1 / 60);
const STEP = F(F(32) * DT);
const HALF_WIDTH = F(0.45);
const JUMP_SPEED = F(-0.36);
const JUMP_WINDOW = F(0.017);
// The crouch shift of the eye is a double; the sum is stored in single.
const CROUCH_SHIFT = 0.9;

const AIR_FACTOR = F(0.1);
const CROUCH_FACTOR = F(0.3);
const SNEAK_FACTOR = F(0.5);
const SPRINT_FACTOR = F(1.3);
// A diagonal key pair scales the push by this double, rounded after the product.
const DIAGONAL = Math.SQRT1_2;

const ONE = F(1);
const WADE_DRAG = F(ONE + F(F(6) * DT));
const GROUND_DRAG = F(ONE + F(F(4) * DT));
const AIR_DRAG = F(ONE + DT);
const GRAVITY_DRAG = F(ONE + DT);

const STAND_H = F(0.9);
const STAND_M = F(1.35);
const CROUCH_H = F(0.45);
const CROUCH_M = F(0.9);
const K_STRIDE = F(0.9);
const K_LOWEST = F(-1.36);
// The way one voxel up: from a voxel above the soles to a voxel above the head.
const CLIMB_KS = [F(0.35), F(-0.55), F(-1.45), F(-2.35)];
const CLIMB_HEAD_M = F(-1.35);
const LOOKING_DOWN = F(0.5);

const SLOW_LANDING = F(0.24);
const HURT_LANDING = F(0.58);
const HURT_SCALE = F(4096);
const WADE_BELOW = F(61);

const SPAWN_LIFT = F(2.4);
const HALF = F(0.5);

// True when the point (x, y, z) in server coordinates is solid. Outside the map's columns is a
// wall of any height; above the top is air; the bottom layer answers as the layer above it, and
// below the world is solid.
export function isSolid(map, x, y, z) {
  if (!(x >= 0 && x < SIZE && y >= 0 && y < SIZE)) return true;
  if (z < 0) return false;
  let zs = Math.floor(z);
  if (zs >= DEPTH) return true;
  if (zs === DEPTH - 1) zs = DEPTH - 2;
  const column = Math.floor(x) * SIZE + Math.floor(y);
  return map.solid[column * DEPTH + (DEPTH - 1 - zs)] !== 0;
}

// The orientation as the server takes it: components rounded to single, then divided by their
// length in single; a zero vector is kept as given.
function normalised(o) {
  const x = F(o[0]);
  const y = F(o[1]);
  const z = F(o[2]);
  const length = F(Math.sqrt(F(F(F(x * x) + F(y * y)) + F(z * z))));
  if (length === 0) return [x, y, z];
  return [F(x / length), F(y / length), F(z / length)];
}

// Takes a new orientation: f, and the sideways vector when f leans off the vertical.
function orient(player, o) {
  player.f = normalised(o);
  const fx = player.f[0];
  const fy = player.f[1];
  const flat = F(Math.sqrt(F(F(fx * fx) + F(fy * fy))));
  if (flat > 0) player.s = [F(-fy / flat), F(fx / flat)];
}

// A player at rest at the eye position p (server coordinates), not airborne, standing or crouched
// (p then being the crouched eye). With no orientation it looks along +x.
export function makePlayer(p, orientation, crouched) {
  const player = {
    p: [F(p[0]), F(p[1]), F(p[2])],
    v: [0, 0, 0],
    f: [1, 0, 0],
    s: [0, 1],
    airborne: false,
    crouched: !!crouched,
    wade: false,
  };
  if (orientation) orient(player, orientation);
  return player;
}

// The eye of a player the server puts over the block (x, y, z) (server coordinates).
export function spawnPosition(x, y, z) {
  return [F(F(x) + HALF), F(F(y) + HALF), F(F(z) - SPAWN_LIFT)];
}

// The same for a place [x, y, z] in the tools' coordinates (z = 0 at the ground, the voxel stood
// on), as the page's data gives the spawns: the server block (x, y, 63 - z).
export function spawnOnPlace(place) {
  return spawnPosition(place[0], place[1], DEPTH - 1 - place[2]);
}

// Air at the leading edge e along one axis, at every height of the body from n + m up by 0.9 to
// n - 1.36 (or at the given heights ks). The edge is x when alongX, else y.
function wayFree(map, alongX, e, across, n, ks) {
  const lo = F(across - HALF_WIDTH);
  const hi = F(across + HALF_WIDTH);
  for (const k of ks) {
    const z = F(n + k);
    if (alongX) {
      if (isSolid(map, e, lo, z) || isSolid(map, e, hi, z)) return false;
    } else if (isSolid(map, lo, e, z) || isSolid(map, hi, e, z)) {
      return false;
    }
  }
  return true;
}

function bodyKs(m) {
  const ks = [];
  for (let k = m; k >= K_LOWEST; k = F(k - K_STRIDE)) ks.push(k);
  return ks;
}

const STAND_KS = bodyKs(STAND_M);
const CROUCH_KS = bodyKs(CROUCH_M);

// Moves the player along x, then y, then z; returns nothing, changes p, v, airborne and wade.
function move(map, player, sprint) {
  const p = player.p;
  const v = player.v;
  const h = player.crouched ? CROUCH_H : STAND_H;
  const m = player.crouched ? CROUCH_M : STAND_M;
  const ks = player.crouched ? CROUCH_KS : STAND_KS;
  let n = F(p[2] + h);
  const mayClimb = !player.crouched && !sprint && player.f[2] < LOOKING_DOWN;

  let climbed = false;
  for (const axis of [0, 1]) {
    const target = F(p[axis] + F(v[axis] * STEP));
    const e = v[axis] < 0 ? F(target - HALF_WIDTH) : F(target + HALF_WIDTH);
    const across = p[1 - axis];
    const alongX = axis === 0;
    if (wayFree(map, alongX, e, across, n, ks)) {
      p[axis] = target;
    } else if (climbed) {
      // x climbed already: a blocked y keeps its speed and its place.
    } else if (mayClimb && wayFree(map, alongX, e, across, n, CLIMB_KS)) {
      p[axis] = target;
      climbed = true;
    } else {
      v[axis] = 0;
    }
  }

  let reach = m;
  if (climbed) {
    v[0] = F(v[0] * HALF);
    v[1] = F(v[1] * HALF);
    n = F(n - ONE);
    reach = CLIMB_HEAD_M;
  } else {
    if (v[2] < 0) reach = F(-m);
    n = F(n + F(v[2] * STEP));
  }

  player.airborne = true;
  const z = F(n + reach);
  const x0 = F(p[0] - HALF_WIDTH);
  const x1 = F(p[0] + HALF_WIDTH);
  const y0 = F(p[1] - HALF_WIDTH);
  const y1 = F(p[1] + HALF_WIDTH);
  if (isSolid(map, x0, y0, z) || isSolid(map, x0, y1, z) || isSolid(map, x1, y0, z) ||
      isSolid(map, x1, y1, z)) {
    const fell = v[2] >= 0;
    v[2] = 0;
    if (fell) {
      player.airborne = false;
      player.wade = p[2] > WADE_BELOW;
    }
  } else {
    p[2] = F(n - h);
  }
}

// One tick of 1/60 s. input: {forward, back, left, right, jump, crouch, sprint, sneak,
// orientation?} (flags 0/1 or booleans; jump asks for a jump this tick, crouch is the key held).
// Changes the player; returns the hit points the tick's landing costs (0 for none), of 100.
export function stepPlayer(map, player, input) {
  const p = player.p;
  const v = player.v;

  if (input.orientation) orient(player, input.orientation);
  const crouch = !!input.crouch;
  if (crouch !== player.crouched) {
    p[2] = F(p[2] + (crouch ? CROUCH_SHIFT : -CROUCH_SHIFT));
    player.crouched = crouch;
  }
  const jump = !!input.jump && v[2] >= 0 && v[2] < JUMP_WINDOW;
  if (jump) v[2] = JUMP_SPEED;

  const forward = !!input.forward;
  const back = !!input.back;
  const left = !!input.left;
  const right = !!input.right;
  const sprint = !!input.sprint;
  let a = DT;
  if (player.airborne) a = F(a * AIR_FACTOR);
  else if (player.crouched) a = F(a * CROUCH_FACTOR);
  else if (input.sneak) a = F(a * SNEAK_FACTOR);
  else if (sprint) a = F(a * SPRINT_FACTOR);
  if ((forward || back) && (left || right)) a = F(a * DIAGONAL);
  const f = player.f;
  const s = player.s;
  if (forward) {
    v[0] = F(v[0] + F(a * f[0]));
    v[1] = F(v[1] + F(a * f[1]));
  } else if (back) {
    v[0] = F(v[0] - F(a * f[0]));
    v[1] = F(v[1] - F(a * f[1]));
  }
  if (left) {
    v[0] = F(v[0] - F(a * s[0]));
    v[1] = F(v[1] - F(a * s[1]));
  } else if (right) {
    v[0] = F(v[0] + F(a * s[0]));
    v[1] = F(v[1] + F(a * s[1]));
  }

  v[2] = F(F(v[2] + DT) / GRAVITY_DRAG);
  const drag = player.wade ? WADE_DRAG : player.airborne ? AIR_DRAG : GROUND_DRAG;
  v[0] = F(v[0] / drag);
  v[1] = F(v[1] / drag);

  const u = v[2];
  move(map, player, sprint);

  let damage = 0;
  if (v[2] === 0) {
    if (u > SLOW_LANDING) {
      v[0] = F(v[0] * HALF);
      v[1] = F(v[1] * HALF);
    }
    if (u > HURT_LANDING) {
      const over = F(u - HURT_LANDING);
      damage = Math.floor(F(F(over * over) * HURT_SCALE));
    }
  }
  return damage;
}

// Runs a scenario {start: [x, y, z] (the eye, server coordinates), orientation?: [fx, fy, fz],
// crouched?: boolean, ticks: [input, ...]} and returns the state after each tick:
// {p: [x, y, z], v: [x, y, z], airborne, wade, fall_damage} (fall_damage: what that tick's
// landing costs).
// A scenario without a start of three finite numbers gives no states.
export function simulate(map, scenario) {
  const start = scenario && scenario.start;
  if (!Array.isArray(start) || start.length !== 3 || !start.every(Number.isFinite)) return [];
  const player = makePlayer(start, scenario.orientation, scenario.crouched);
  const states = [];
  for (const input of scenario.ticks || []) {
    const fallDamage = stepPlayer(map, player, input);
    states.push({
      p: player.p.slice(),
      v: player.v.slice(),
      airborne: player.airborne,
      wade: player.wade,
      fall_damage: fallDamage,
    });
  }
  return states;
}
