// Walking: the keys and the mouse turned into the game's input, one tick at a time, 60 ticks a
// second of real time whatever the frame rate, moved by the server's own rules (physics.js).
// Touches no browser object: the interface passes it keys, mouse moves and elapsed time.
import { makePlayer, spawnOnPlace, stepPlayer } from './physics.js';

const TICK_SECONDS = 1 / 60;
const MAX_TICKS_PER_FRAME = 30; // after a stall (a hidden tab) the walk resumes, it does not race
export const FULL_HEALTH = 100;
const TURN_PER_PIXEL = 0.0025; // radians of mouse look per pixel moved

// The eye positions (server coordinates) of a team's spawns, from its places [x, y, z] (tools'
// coordinates, the voxel stood on).
export function spawnEyes(places) {
  return places.map(spawnOnPlace);
}

// A walker for a team: spawns (eye positions, at least one), yaw (radians from +x towards +y).
export function makeWalker(spawns, yaw, random = Math.random) {
  const walker = {
    spawns,
    random,
    yaw,
    pitch: 0,
    turned: true,
    keys: new Set(),
    jumpAsked: false,
    seconds: 0,
    health: FULL_HEALTH,
    ticks: 0,
    player: null,
  };
  respawn(walker);
  return walker;
}

function respawn(walker) {
  const eye = walker.spawns[Math.floor(walker.random() * walker.spawns.length) % walker.spawns.length];
  walker.player = makePlayer(eye, null, false);
  walker.health = FULL_HEALTH;
  walker.turned = true;
}

// The looking direction in server coordinates (z down): pitch up is towards -z.
export function orientationOf(walker) {
  const c = Math.cos(walker.pitch);
  return [c * Math.cos(walker.yaw), c * Math.sin(walker.yaw), -Math.sin(walker.pitch)];
}

// A key went down (a KeyboardEvent's code; repeat: the key is held and repeats). Space asks
// for a jump only when it goes down, as the game's client does, so holding it climbs nothing.
export function keyDown(walker, code, repeat) {
  if (code === 'Space' && !repeat) walker.jumpAsked = true;
  walker.keys.add(code);
}

export function keyUp(walker, code) {
  walker.keys.delete(code);
}

export function look(walker, dx, dy) {
  walker.yaw += dx * TURN_PER_PIXEL;
  walker.pitch = Math.max(-1.55, Math.min(1.55, walker.pitch - dy * TURN_PER_PIXEL));
  walker.turned = true;
}

function held(walker, ...codes) {
  return codes.some((code) => walker.keys.has(code));
}

// The input of the next tick; takes the jump asked for.
function tickInput(walker) {
  const input = {
    forward: held(walker, 'KeyW'),
    back: held(walker, 'KeyS'),
    left: held(walker, 'KeyA'),
    right: held(walker, 'KeyD'),
    jump: walker.jumpAsked,
    // Ctrl crouches; so does C, since a browser keeps Ctrl+W (close the tab) for itself.
    crouch: held(walker, 'ControlLeft', 'ControlRight', 'KeyC'),
    sprint: held(walker, 'ShiftLeft', 'ShiftRight'),
    sneak: held(walker, 'KeyV'),
  };
  if (walker.turned) {
    input.orientation = orientationOf(walker);
    walker.turned = false;
  }
  walker.jumpAsked = false;
  return input;
}

// Runs the ticks that seconds of real time hold (carrying the rest over). A landing costs its
// hit points; at 0 the walker starts again at a spawn with full health. Returns the ticks run.
export function advance(walker, map, seconds) {
  walker.seconds += seconds;
  let ticks = 0;
  while (walker.seconds >= TICK_SECONDS && ticks < MAX_TICKS_PER_FRAME) {
    walker.seconds -= TICK_SECONDS;
    const damage = stepPlayer(map, walker.player, tickInput(walker));
    walker.health -= damage;
    if (walker.health <= 0) respawn(walker);
    ticks += 1;
  }
  if (ticks === MAX_TICKS_PER_FRAME) walker.seconds = 0;
  walker.ticks += ticks;
  return ticks;
}

// The eye in the scene's coordinates (X = x, Y = height, Z = y) and the point it looks at.
export function eyeInScene(walker) {
  const [x, y, z] = walker.player.p;
  const f = orientationOf(walker);
  const eye = [x, 64 - z, y];
  return { eye, target: [eye[0] + f[0], eye[1] - f[2], eye[2] + f[1]] };
}
