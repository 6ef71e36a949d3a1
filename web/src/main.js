// The page: reads the map that `vxlpreview --web` embedded (or one the user opens), meshes it
// in workers, draws it with what the tools found about it, and lets the user look around it
// or walk it. Data flows one way: file bytes -> map -> mesh and physics -> scene.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

import { readMap, MAX_MAP_BYTES, MAP_TOO_LARGE } from './map_reader.js';
import { embeddedAnalysis, embeddedMapBytes, embeddedPlaces } from './page_data.js';
import { meshMap } from './mesh_pool.js';
import { voxelTexels, cutLid } from './voxel_texture.js';
import { makeScene, setMap, setCut, resize, draw } from './scene.js';
import { makeOverlays, drawnSpawns, drawnEntities, setOverlayCut } from './overlays.js';
import { parseFragment, lookDirection, panelShown, OVERLAYS } from './view_fragment.js';
import { firstSolidVoxel } from './voxel_ray.js';
import { simulate } from './physics.js';
import { makeWalker, spawnEyes, keyDown, keyUp, look, advance, eyeInScene } from './walk_mode.js';
import { makeTopControls } from './top_controls.js';
import * as ui from './interface.js';

const DEFAULT_OVERLAYS = ['areas', 'spawns', 'entities'];
const WALK_KEYS = new Set(['KeyW', 'KeyA', 'KeyS', 'KeyD', 'Space', 'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'KeyC', 'KeyV']);
const WALK_FOV = 75; // degrees, vertical: a player's wider view than the orbit view's

const app = {
  scene: null,
  orbitControls: null,
  topControls: null,
  mode: 'orbit', // 'orbit', 'top' or 'walk'
  map: null,
  analysis: null,
  places: null,
  name: '',
  cut: 63,
  overlays: null,
  shown: new Set(DEFAULT_OVERLAYS),
  walker: null,
  lastFrame: 0,
  needsDraw: true,
  triangles: 0,
  loading: false,
  panel: true, // the panel shown (outside walking)
  // Whether a hidden panel has its button to bring it back. A panel the fragment hides has
  // none until the pointer moves or a key goes down, so that a picture taken by automation
  // holds the map alone; H works at any time.
  offerPanelButton: false,
};

function activeCamera() {
  return app.mode === 'top' ? app.scene.cameras.top : app.scene.cameras.orbit;
}

function setFov(fov) {
  const camera = app.scene.cameras.orbit;
  camera.fov = fov;
  camera.updateProjectionMatrix();
}

function requestDraw() {
  app.needsDraw = true;
}

function frame(now) {
  requestAnimationFrame(frame);
  const seconds = app.lastFrame === 0 ? 0 : (now - app.lastFrame) / 1000;
  app.lastFrame = now;
  if (app.mode === 'walk' && app.walker) {
    advance(app.walker, app.map, Math.min(seconds, 0.5));
    const { eye, target } = eyeInScene(app.walker);
    const camera = app.scene.cameras.orbit;
    camera.position.set(...eye);
    camera.lookAt(...target);
    ui.showHealth(app.walker.health);
    app.needsDraw = true;
  }
  if (!app.needsDraw || !app.map) return;
  app.needsDraw = false;
  draw(app.scene, activeCamera());
}

// The cut of each storey, as the storey pictures cut them: 11 above the storey, below the next
// one, at most the top of the world.
function storeyCuts(storeys) {
  return storeys.map((s, i) => Math.min(s + 11, 63, i + 1 < storeys.length ? storeys[i + 1] - 1 : 63));
}

// Cuts at cut (which: the storey button pressed, or none).
function applyCut(cut, which = null) {
  app.cut = cut;
  setCut(app.scene, cut, cut < 63 ? cutLid(app.map, cut) : null);
  setOverlayCut(app.overlays, cut);
  ui.showCut(cut, which);
  requestDraw();
}

function applyOverlays() {
  for (const name of OVERLAYS) {
    if (name !== 'reach' && app.overlays) app.overlays[name].visible = app.shown.has(name);
  }
  app.scene.uniforms.reachTint.value = app.shown.has('reach') && app.places !== null;
  ui.showOverlayChoice(app.shown, app.scene.uniforms.reachTint.value);
  requestDraw();
}

// Fits the cameras to the window and to what the panel covers of it.
function fitView() {
  resize(app.scene, ui.panelCover());
  requestDraw();
}

function showPanel() {
  ui.showPanel(app.panel, app.mode === 'walk', app.offerPanelButton);
}

function setPanel(shown) {
  app.panel = shown;
  showPanel();
  fitView();
}

// The user is here: a hidden panel gets its button.
function offerPanelButton() {
  if (app.offerPanelButton) return;
  app.offerPanelButton = true;
  showPanel();
}

function setMode(mode) {
  app.mode = mode;
  app.orbitControls.enabled = mode === 'orbit';
  app.topControls.enabled = mode === 'top';
  ui.showMode(mode);
  showPanel();
  fitView();
}

// The panel as the URL fragment asks: when the page opens and when the fragment changes (not
// when a map is opened, which the user may have done from the panel).
function applyPanelFragment() {
  setPanel(panelShown(parseFragment(location.hash)));
}

// The view the URL fragment asks for, over the current one.
function applyFragment() {
  const view = parseFragment(location.hash);
  app.scene.uniforms.flatColours.value = view.flat;
  if (view.overlays !== null) app.shown = new Set(view.overlays);
  if (app.overlays) applyOverlays();
  if (view.cut !== null && app.map) applyCut(view.cut);
  if (view.camera) {
    const [x, y, z, yaw, pitch] = view.camera;
    const d = lookDirection(yaw, pitch);
    const camera = app.scene.cameras.orbit;
    camera.position.set(x, z, y);
    app.orbitControls.target.set(x + 100 * d[0], z + 100 * d[2], y + 100 * d[1]);
    camera.lookAt(app.orbitControls.target);
    app.orbitControls.update();
  }
  if (app.mode !== 'walk') setMode(view.top ? 'top' : 'orbit');
  requestDraw();
}

// Shows map (with the tools' analysis and place sets, or none for a map opened in the page).
async function showMap(map, analysis, places, name) {
  app.loading = true;
  window.viewerReady = false;
  const { meshes, where } = await meshMap(map);
  app.meshedIn = where;
  const texels = voxelTexels(map, places);
  app.map = map;
  app.analysis = analysis;
  app.places = places;
  app.name = name;
  app.triangles = setMap(app.scene, meshes, texels);
  if (app.overlays) for (const group of Object.values(app.overlays)) app.scene.overlays.remove(group);
  app.overlays = makeOverlays(analysis);
  for (const group of Object.values(app.overlays)) app.scene.overlays.add(group);
  ui.showMapName(name);
  ui.showAnalysisState(analysis !== null, places !== null);
  const storeys = analysis && Array.isArray(analysis.storeys) ? analysis.storeys : [];
  ui.showStoreys(storeys, storeyCuts(storeys), (cut, which) => applyCut(cut, which));
  applyCut(63);
  applyOverlays();
  applyFragment();
  draw(app.scene, activeCamera());
  app.needsDraw = false;
  // Ready once the frame holding the whole map has been handed to the screen.
  await new Promise((resolve) => requestAnimationFrame(() => resolve()));
  app.loading = false;
  window.viewerReadyAt = performance.now();
  window.viewerReady = true;
}

function fail(message) {
  window.viewerError = message;
  ui.showMessage(message);
}

// Opens a map file the user chose or dropped. A file that is not a map leaves the map shown
// in place and says why.
async function openFile(file) {
  if (app.loading) return;
  ui.showMessage('');
  let reason = null;
  let map = null;
  if (file.size > MAX_MAP_BYTES) {
    reason = MAP_TOO_LARGE;
  } else {
    try {
      const read = readMap(new Uint8Array(await file.arrayBuffer()));
      if (read.ok) map = read.map;
      else reason = read.reason;
    } catch (error) {
      reason = String(error && error.message ? error.message : error);
    }
  }
  if (map === null) {
    ui.showMessage(`Cannot open ${file.name}: ${reason}. The map shown stays.`);
    return;
  }
  stopWalking();
  await showMap(map, null, null, file.name);
}

// Where a walker starts: the team's spawns, or for a map without them the top of the column
// under the middle of the view.
function walkStarts(team) {
  const entry = app.analysis && (app.analysis.teams || []).find((t) => t.name === team);
  if (entry && entry.spawns && entry.spawns.length > 0) return spawnEyes(entry.spawns);
  const t = app.orbitControls.target;
  const x = Math.min(511, Math.max(0, Math.floor(t.x)));
  const y = Math.min(511, Math.max(0, Math.floor(t.z)));
  let z = 63;
  while (z > 0 && app.map.solid[(x * 512 + y) * 64 + z] === 0) --z;
  return spawnEyes([[x, y, z]]);
}

function startWalking(team) {
  if (!app.map || app.loading) return;
  // Blue starts at the low x end and looks towards +x, green the other way.
  app.walker = makeWalker(walkStarts(team), team === 'blue' ? 0 : Math.PI);
  app.walker.team = team;
  app.orbitView = { position: app.scene.cameras.orbit.position.clone(), fov: app.scene.cameras.orbit.fov };
  setFov(WALK_FOV);
  app.mode = 'walk';
  app.orbitControls.enabled = false;
  app.topControls.enabled = false;
  ui.showWalking(team);
  showPanel();
  const canvas = app.scene.renderer.domElement;
  canvas.focus();
  try {
    const locking = canvas.requestPointerLock();
    if (locking && locking.catch) locking.catch(() => {});
  } catch {
    // Walking goes on without the lock: dragging the mouse looks.
  }
}

function stopWalking() {
  if (app.mode !== 'walk') return;
  app.walker = null;
  if (document.pointerLockElement) document.exitPointerLock();
  ui.showWalking(null);
  // Back to the orbit view as it was.
  const camera = app.scene.cameras.orbit;
  camera.position.copy(app.orbitView.position);
  setFov(app.orbitView.fov);
  app.orbitControls.update();
  setMode('orbit');
}

function readoutAt(clientX, clientY) {
  if (!app.map || app.mode === 'walk') return;
  const canvas = app.scene.renderer.domElement;
  const rect = canvas.getBoundingClientRect();
  const pointer = new THREE.Vector2(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
  const ray = new THREE.Raycaster();
  ray.setFromCamera(pointer, activeCamera());
  const o = ray.ray.origin;
  const d = ray.ray.direction;
  const hit = firstSolidVoxel(app.map.solid, [o.x, o.z, o.y], [d.x, d.z, d.y], app.cut);
  ui.showReadout(hit, app.analysis, app.places);
}

function attachInput() {
  const canvas = app.scene.renderer.domElement;
  canvas.addEventListener('pointermove', (event) => readoutAt(event.clientX, event.clientY));
  // Mouse look: with the pointer locked, every move; where the browser gives no lock, a drag.
  // The first move after the walk starts can carry the jump from wherever the pointer was last
  // seen, and a browser may report a spike now and then: neither turns the view.
  document.addEventListener('mousemove', (event) => {
    if (app.mode !== 'walk' || !app.walker) return;
    if (document.pointerLockElement !== canvas && (event.buttons & 1) === 0) return;
    const dx = event.movementX || 0;
    const dy = event.movementY || 0;
    if (!app.walker.looked || Math.abs(dx) > 150 || Math.abs(dy) > 150) {
      app.walker.looked = true;
      return;
    }
    look(app.walker, dx, dy);
  });
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement !== canvas && app.mode === 'walk' && app.walker && app.walker.locked) stopWalking();
    if (document.pointerLockElement === canvas && app.walker) app.walker.locked = true;
  });
  // (A browser sends moves of no distance of its own when the page changes under a pointer
  // that stays still; those are not the user.)
  document.addEventListener('pointermove', (event) => {
    if (event.movementX !== 0 || event.movementY !== 0) offerPanelButton();
  });
  document.addEventListener('keydown', (event) => {
    offerPanelButton();
    // H hides and shows the panel, outside walking and outside text fields.
    if (event.code === 'KeyH' && app.mode !== 'walk' && !event.ctrlKey && !event.metaKey && !event.altKey && !event.repeat) {
      const target = event.target;
      if (!(target instanceof HTMLInputElement && target.type !== 'range' && target.type !== 'checkbox')) setPanel(!app.panel);
      return;
    }
    if (app.mode !== 'walk' || !app.walker) return;
    if (event.code === 'Escape') {
      stopWalking();
      return;
    }
    keyDown(app.walker, event.code, event.repeat);
    // The walk's own keys do nothing else (space would scroll, ctrl+D bookmark); others keep
    // their meaning in the browser.
    if (WALK_KEYS.has(event.code)) event.preventDefault();
  });
  document.addEventListener('keyup', (event) => {
    if (app.walker) keyUp(app.walker, event.code);
  });
  window.addEventListener('blur', () => {
    if (app.walker) app.walker.keys.clear();
  });
  window.addEventListener('resize', fitView);
  window.addEventListener('hashchange', () => {
    applyPanelFragment();
    applyFragment();
  });
  ui.attachPanel({
    open: (file) =>
      openFile(file).catch((error) => {
        app.loading = false;
        fail(String(error && error.message ? error.message : error));
      }),
    top: () => setMode('top'),
    orbit: () => setMode('orbit'),
    cut: (cut) => applyCut(cut),
    overlay: (name, on) => {
      if (on) app.shown.add(name);
      else app.shown.delete(name);
      applyOverlays();
    },
    walk: (team) => startWalking(team),
    panel: (shown) => setPanel(shown),
  });
}

function makeControls() {
  const { orbit, top } = app.scene.cameras;
  const canvas = app.scene.renderer.domElement;
  app.orbitControls = new OrbitControls(orbit, canvas);
  app.orbitControls.target.set(256, 0, 236);
  app.orbitControls.maxDistance = 1500;
  app.orbitControls.addEventListener('change', requestDraw);
  app.orbitControls.update();
  app.topControls = makeTopControls(top, canvas, requestDraw);
}

async function start() {
  const canvas = document.getElementById('view');
  app.scene = makeScene(canvas);
  makeControls();
  attachInput();
  applyPanelFragment();
  window.viewer = {
    // The walking rules on the map shown, without drawing: one state per tick.
    simulate: (scenario) => (app.map ? simulate(app.map, scenario) : []),
    // Triangles drawn for the map.
    triangles: () => app.triangles,
    // The spawn markers' places as drawn: {blue: [[x, y, z], ...], green: [...]}.
    drawnSpawns: () => (app.overlays ? drawnSpawns(app.overlays) : {}),
    // The places the marks of flags and bases stand on: {'blue flag': [x, y, z], ...}.
    drawnEntities: () => (app.overlays ? drawnEntities(app.overlays) : {}),
    // The walk: {team, p (server coordinates), health, ticks}, or null in the orbit and top views.
    walkState: () => (app.walker ? { team: app.walker.team, p: app.walker.player.p.slice(), health: app.walker.health, ticks: app.walker.ticks } : null),
    // What is being shown: the map's name, the mode, the cut, the overlays on, whether the page
    // holds the tools' analysis, where the mesh was made ('workers', or 'page' without them),
    // whether the panel is shown.
    state: () => ({ name: app.name, mode: app.mode, cut: app.cut, overlays: [...app.shown].sort(), analysis: app.analysis !== null, meshedIn: app.meshedIn, panel: app.panel }),
  };
  requestAnimationFrame(frame);
  const bytes = await embeddedMapBytes();
  if (bytes === null) {
    ui.showMapName('No map');
    fail('This page holds no map: write one with vxlpreview MAP.vxl --web, or open a map.');
    return;
  }
  const read = readMap(bytes);
  if (!read.ok) {
    fail(`The map in this page cannot be read: ${read.reason}`);
    return;
  }
  const analysis = embeddedAnalysis();
  const places = await embeddedPlaces();
  const name = analysis && typeof analysis.map === 'string' ? analysis.map : 'map';
  await showMap(read.map, analysis, places, name);
}

window.viewerReady = false;
window.viewerError = null;
start().catch((error) => fail(String(error && error.message ? error.message : error)));
