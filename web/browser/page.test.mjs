// The page in headless Chromium (WebGL through SwiftShader), opened from file:// with every
// network request failing the test. GARAGEGEN_BUILD names the build folder (default build).
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { canvasPixels, decodePng, fileUrl, launchBrowser, openPage, run, scratchDir, waitReady, writePage } from './harness.mjs';
import { cutColours, topColours, writeMarkerMap } from './vxl_plain.mjs';
import { readMap } from '../src/map_reader.js';
import { simulate } from '../src/physics.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = resolve(root, process.env.GARAGEGEN_BUILD || 'build');
const BACKGROUND = 0x3c5064;

let browser;
let dir;
const maps = {};

before(async () => {
  dir = scratchDir();
  // The default map, as make run makes it (the vehicles are found from the repository's top).
  maps.garage = join(dir, 'garage.vxl');
  process.chdir(root);
  run(join(build, 'garagegen'), ['-s', '1337', '-o', maps.garage]);
  maps.markers = join(dir, 'markers.vxl');
  writeMarkerMap(maps.markers);
  maps.broken = join(dir, 'broken.vxl');
  const broken = readFileSync(maps.markers);
  broken[1] = 65; // column (0, 0)'s first span: S = 65
  writeFileSync(maps.broken, broken);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// Opens the page of map with the fragment in a window of the given size; checks that it
// made no request and threw nothing.
const pages = {};
async function openMap(name, fragment, width, height) {
  const html = join(dir, `${name}.html`);
  // Each map's page is written once: in the sanitizer build the analysis takes a while.
  if (!pages[name]) pages[name] = writePage(build, maps[name], html) || true;
  const opened = await openPage(browser, fileUrl(html, fragment), width, height);
  await waitReady(opened.page);
  return opened;
}

function assertQuiet({ requests, errors }) {
  assert.deepEqual(requests, [], 'the page made network requests');
  assert.deepEqual(errors, [], 'the page threw');
}

// Compares the 512 x 512 picture with the expected colour per column (-1: not compared);
// reports the first few differences over 1 per channel.
function comparePixels(pixels, expected, what) {
  assert.equal(pixels.width, 512);
  assert.equal(pixels.height, 512);
  const wrong = [];
  let compared = 0;
  for (let y = 0; y < 512; ++y) {
    for (let x = 0; x < 512; ++x) {
      const want = expected[y * 512 + x];
      if (want < 0) continue;
      compared += 1;
      const at = (y * 512 + x) * 4;
      const got = [pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2]];
      const w = [want >> 16, (want >> 8) & 255, want & 255];
      if (got.some((g, k) => Math.abs(g - w[k]) > 1)) {
        wrong.push(`(${x}, ${y}) ${got.map((g) => g.toString(16)).join(' ')} not ${w.map((g) => g.toString(16)).join(' ')}`);
      }
    }
  }
  assert.ok(compared > 200000 || what.includes('cut'), `${what}: only ${compared} columns compared`);
  assert.deepEqual(wrong.slice(0, 8), [], `${what}: ${wrong.length} of ${compared} columns differ`);
  return compared;
}

for (const name of ['garage', 'markers']) {
  test(`the flat top view of ${name} shows each column's top colour, x to the right and y down`, async () => {
    const opened = await openMap(name, 'view=top&flat&overlay=', 512, 512);
    const pixels = await canvasPixels(opened.page);
    comparePixels(pixels, topColours(readFileSync(maps[name])), `${name} top`);
    assertQuiet(opened);
    await opened.page.close();
  });

  test(`a flat cut of ${name} shows what stands at or below it`, async () => {
    const cut = name === 'garage' ? 30 : 20;
    const opened = await openMap(name, `view=top&flat&overlay=&cut=${cut}`, 512, 512);
    const pixels = await canvasPixels(opened.page);
    const compared = comparePixels(pixels, cutColours(readFileSync(maps[name]), cut), `${name} cut`);
    assert.ok(compared > 100000, `only ${compared} columns compared`);
    assertQuiet(opened);
    await opened.page.close();
  });
}

// The 512 x 512 part of a picture whose top left corner is at (left, top).
function crop(pixels, left, top) {
  const rgba = new Uint8Array(512 * 512 * 4);
  for (let y = 0; y < 512; ++y) {
    const from = ((top + y) * pixels.width + left) * 4;
    rgba.set(pixels.rgba.subarray(from, from + 512 * 4), y * 512 * 4);
  }
  return { width: 512, height: 512, rgba };
}

async function screenshotPixels(page) {
  return decodePng(Buffer.from(await page.screenshot({ type: 'png', encoding: 'binary' })));
}

test('the panel can be hidden and shown, and the view from straight above leaves it free', async () => {
  const opened = await openMap('markers', 'view=top&flat&overlay=&panel=on', 900, 512);
  const { page } = opened;
  const want = topColours(readFileSync(maps.markers));
  // Beside the panel (8 + 250 + 8 pixels), the map fills the 634 x 512 pixels left free,
  // across their shorter side: x from 327 to 839, nothing of it under the panel.
  assert.equal((await page.evaluate('window.viewer.state()')).panel, true);
  const right = await page.$eval('#panel', (element) => element.getBoundingClientRect().right);
  assert.ok(right <= 327, `the panel reaches ${right}`);
  comparePixels(crop(await screenshotPixels(page), 327, 0), want, 'markers beside the panel');
  // H hides it: the whole map across the window's shorter side, in its middle.
  await page.keyboard.press('KeyH');
  assert.equal((await page.evaluate('window.viewer.state()')).panel, false);
  assert.equal(await page.$eval('#panel', (element) => element.hidden), true);
  assert.equal(await page.$eval('#show-panel', (element) => element.hidden), false);
  const hidden = await screenshotPixels(page);
  const button = await page.$eval('#show-panel', (element) => element.getBoundingClientRect().bottom);
  // (The button that brings the panel back lies over the background left of the map.)
  assert.ok(button < 40);
  comparePixels(crop(hidden, 194, 0), want, 'markers with the panel hidden');
  // The button brings it back, the hide button hides it again.
  await page.click('#show-panel');
  assert.equal((await page.evaluate('window.viewer.state()')).panel, true);
  assert.equal(await page.$eval('#show-panel', (element) => element.hidden), true);
  await page.click('#hide-panel');
  assert.equal((await page.evaluate('window.viewer.state()')).panel, false);
  // The view from straight above hides it unless asked; other views show it.
  for (const [fragment, shown] of [['view=top&flat', false], ['overlay=', true], ['panel=off', false]]) {
    await page.goto(fileUrl(join(dir, 'markers.html'), fragment));
    await waitReady(page);
    assert.equal((await page.evaluate('window.viewer.state()')).panel, shown, fragment);
    assert.equal(await page.$eval('#panel', (element) => element.hidden), !shown, fragment);
  }
  assertQuiet(opened);
  await page.close();
});

test('the marker map\'s markers stand where they are in the map: neither swapped nor mirrored', async () => {
  const opened = await openMap('markers', 'view=top&flat&overlay=', 512, 512);
  const pixels = await canvasPixels(opened.page);
  const at = (x, y) => {
    const i = (y * 512 + x) * 4;
    return (pixels.rgba[i] << 16) | (pixels.rgba[i + 1] << 8) | pixels.rgba[i + 2];
  };
  assert.equal(at(25, 45), 0xff2020, 'the red block near the origin');
  assert.equal(at(300, 100), 0x20ff20, 'the bar along x');
  assert.equal(at(60, 300), 0x2020ff, 'the bar along y');
  assert.equal(at(45, 25), ((45 >> 1) << 16) | ((25 >> 1) << 8) | 0x40, 'the ground where a swap would put the block');
  assertQuiet(opened);
  await opened.page.close();
});

test('opening a broken map says why and keeps the map shown', async () => {
  const opened = await openMap('markers', 'overlay=', 800, 600);
  const { page } = opened;
  const before = await page.evaluate('window.viewer.state()');
  const triangles = await page.evaluate('window.viewer.triangles()');
  const input = await page.$('#file');
  await input.uploadFile(maps.broken);
  await page.waitForFunction("document.getElementById('message').textContent !== ''");
  const message = await page.$eval('#message', (element) => element.textContent);
  assert.equal(message, 'Cannot open broken.vxl: column (0, 0), span 0: S = 65 is more than 64. The map shown stays.');
  assert.deepEqual(await page.evaluate('window.viewer.state()'), before);
  assert.equal(await page.evaluate('window.viewer.triangles()'), triangles);
  assert.equal(await page.evaluate('window.viewerReady'), true);

  // A good map opened after it replaces the one shown, and its overlays say where they come from.
  await input.uploadFile(maps.garage);
  await page.waitForFunction("window.viewer.state().name === 'garage.vxl' && window.viewerReady");
  assert.equal(await page.$eval('#message', (element) => element.textContent), '');
  const note = await page.$eval('#overlay-note', (element) => element.textContent);
  assert.match(note, /come from vxlpreview --web/);
  assertQuiet(opened);
  await page.close();
});

// The hue of a pixel: 'neutral' (the tint of both teams, or no room to stand), else the
// strongest channel's team colour.
function hue(r, g, b) {
  const max = Math.max(r, g, b);
  if (max - Math.min(r, g, b) < 40) return 'neutral';
  return max === r ? 'red' : max === g ? 'green' : 'blue';
}

test('the reach tint colours each place as vxlpreview --reach does', async () => {
  const opened = await openMap('garage', 'view=top&overlay=reach&cut=13', 512, 512);
  const pixels = await canvasPixels(opened.page);
  const reference = join(dir, 'garage-reach.png');
  run(join(build, 'vxlpreview'), [maps.garage, '--reach', '-o', reference]);
  const picture = decodePng(readFileSync(reference));
  // The first panel, the ground storey cut at 13, lies at (16, 56) in the picture.
  let same = 0;
  const counts = {};
  for (let y = 0; y < 512; ++y) {
    for (let x = 0; x < 512; ++x) {
      const p = (y * 512 + x) * 4;
      const q = ((56 + y) * picture.width + 16 + x) * 4;
      const want = hue(picture.rgba[q], picture.rgba[q + 1], picture.rgba[q + 2]);
      counts[want] = (counts[want] || 0) + 1;
      if (hue(pixels.rgba[p], pixels.rgba[p + 1], pixels.rgba[p + 2]) === want) same += 1;
    }
  }
  for (const colour of ['neutral', 'red', 'green', 'blue']) assert.ok(counts[colour] > 1000, `${counts[colour]} ${colour} columns`);
  assert.ok(same > 0.999 * 512 * 512, `${512 * 512 - same} columns differ in hue`);
  assertQuiet(opened);
  await opened.page.close();
});

test('the reach tint has a legend in the reach picture\'s words and colours while it shows', async () => {
  const opened = await openMap('garage', 'overlay=reach', 800, 600);
  const { page } = opened;
  const legend = () => page.$eval('#reach-legend', (element) => ({
    hidden: element.hidden || element.getBoundingClientRect().height === 0,
    entries: [...element.children].map((line) => [line.textContent, getComputedStyle(line.firstElementChild).backgroundColor]),
  }));
  const shown = await legend();
  assert.equal(shown.hidden, false);
  // As the picture's legend (tools/preview/reach_view.cpp) writes them; the grey is the
  // picture's shade of a top with no room to stand.
  assert.deepEqual(shown.entries, [
    ['Both teams walk there', 'rgb(240, 237, 228)'],
    ['Blue only', 'rgb(47, 107, 255)'],
    ['Green only', 'rgb(47, 208, 90)'],
    ['Neither team', 'rgb(255, 59, 47)'],
    ['No room to stand', 'rgb(76, 76, 82)'],
  ]);
  await page.click('[data-overlay="reach"]');
  assert.equal((await legend()).hidden, true);
  await page.click('[data-overlay="reach"]');
  assert.equal((await legend()).hidden, false);
  assertQuiet(opened);
  await page.close();
});

test('a page whose own map is broken says why in viewerError and on the page', async () => {
  const html = join(dir, 'broken.html');
  writePage(build, maps.broken, html, false);
  const opened = await openPage(browser, fileUrl(html), 400, 300);
  await opened.page.waitForFunction('window.viewerError');
  const reason = 'The map in this page cannot be read: column (0, 0), span 0: S = 65 is more than 64';
  assert.equal(await opened.page.evaluate('window.viewerError'), reason);
  assert.equal(await opened.page.$eval('#message', (element) => element.textContent), reason);
  assert.equal(await opened.page.evaluate('window.viewerReady'), false);
  assertQuiet(opened);
  await opened.page.close();
});

test('a map dropped on the page is shown in place of the one before', async () => {
  const opened = await openMap('garage', 'overlay=', 600, 400);
  const { page } = opened;
  const before = await page.evaluate('window.viewer.triangles()');
  const bytes = readFileSync(maps.markers).toString('base64');
  await page.evaluate((text) => {
    const binary = atob(text);
    const data = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) data[i] = binary.charCodeAt(i);
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], 'markers.vxl'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction("window.viewer.state().name === 'markers.vxl' && window.viewerReady");
  const state = await page.evaluate('window.viewer.state()');
  assert.equal(state.analysis, false);
  assert.notEqual(await page.evaluate('window.viewer.triangles()'), before);
  assert.equal(await page.$eval('#map-name', (element) => element.textContent), 'markers.vxl');
  assertQuiet(opened);
  await page.close();
});

test('the page walks by the same rules as the physics module', async () => {
  const opened = await openMap('markers', 'overlay=', 400, 300);
  // Walk along the bar at height 3 (server z 60) in +x from x = 150.5, jumping on the way.
  const scenario = {
    start: [150.5, 100.5, 57.6],
    orientation: [1, 0, 0],
    ticks: [...Array(40).fill({ forward: 1 }), { forward: 1, jump: 1 }, ...Array(60).fill({ forward: 1 })],
  };
  const states = await opened.page.evaluate((s) => window.viewer.simulate(s), scenario);
  const read = readMap(readFileSync(maps.markers));
  assert.equal(read.ok, true);
  assert.deepEqual(states, simulate(read.map, scenario));
  assert.ok(states[100].p[0] > 158, `it walked to x = ${states[100].p[0]}`);
  assert.ok(states[60].p[2] < states[39].p[2] - 1, 'it jumped');
  assert.equal(states[100].airborne, false, 'it landed');
  assert.ok(Math.abs(states[100].p[2] - states[39].p[2]) < 0.01, 'on the bar again');
  assertQuiet(opened);
  await opened.page.close();
});

test('the orbit view\'s first frame is a picture of the map', async () => {
  const opened = await openMap('garage', '', 1200, 760);
  assert.equal((await opened.page.evaluate('window.viewer.state()')).meshedIn, 'workers');
  const png = await opened.page.screenshot({ type: 'png' });
  const shot = join(build, 'page.png');
  writeFileSync(shot, png);
  // The README's screenshot: GARAGEGEN_SCREENSHOT=1 writes it.
  if (process.env.GARAGEGEN_SCREENSHOT === '1') copyFileSync(shot, join(root, 'docs', 'page.png'));
  const pixels = decodePng(Buffer.from(png));
  // Away from the panel: many colours, and most pixels not the background.
  const colours = new Set();
  let background = 0;
  let counted = 0;
  for (let y = 0; y < pixels.height; y += 3) {
    for (let x = 300; x < pixels.width; x += 3) {
      const i = (y * pixels.width + x) * 4;
      const c = (pixels.rgba[i] << 16) | (pixels.rgba[i + 1] << 8) | pixels.rgba[i + 2];
      colours.add(c);
      if (c === BACKGROUND) background += 1;
      counted += 1;
    }
  }
  assert.ok(colours.size > 500, `only ${colours.size} colours`);
  assert.ok(background < counted / 2, `${background} of ${counted} pixels are background`);
  assertQuiet(opened);
  await opened.page.close();
});

test('the spawn markers stand on the metadata file\'s spawns', async () => {
  const opened = await openMap('garage', '', 400, 300);
  const drawn = await opened.page.evaluate('window.viewer.drawnSpawns()');
  const meta = join(dir, 'garage.txt');
  run(join(build, 'vxlcheck'), [maps.garage, '--meta', meta]);
  // The metadata file is Python, as the server imports it: its two teams' spawn lists (server
  // coordinates, z down).
  const listing = run('python3', ['-c', `
import json, runpy, sys
m = runpy.run_path(sys.argv[1])
print(json.dumps([list(m['_BLUE_SPAWNS']), list(m['_GREEN_SPAWNS'])]))
`, meta]);
  const [blue, green] = JSON.parse(listing);
  const toTools = (list) => list.map(([x, y, z]) => [x, y, 63 - z]);
  assert.ok(blue.length > 100 && green.length > 100);
  assert.deepEqual(drawn.blue, toTools(blue));
  assert.deepEqual(drawn.green, toTools(green));
  assertQuiet(opened);
  await opened.page.close();
});

// The metadata file's flags and bases (server coordinates), by the names the page gives them.
function metadataEntities() {
  const meta = join(dir, 'garage-entities.txt');
  run(join(build, 'vxlcheck'), [maps.garage, '--meta', meta]);
  const listing = run('python3', ['-c', `
import json, runpy, sys
m = runpy.run_path(sys.argv[1])
print(json.dumps([list(e) for e in m['_ENTITIES']]))
`, meta]);
  const [blueFlag, greenFlag, blueBase, greenBase] = JSON.parse(listing);
  return { 'blue flag': blueFlag, 'green flag': greenFlag, 'blue base': blueBase, 'green base': greenBase };
}

test('flags and bases are marked where the metadata file puts them, a ring and a square that read from above', async () => {
  const opened = await openMap('garage', 'view=top&flat&overlay=entities', 512, 512);
  const { page } = opened;
  const entities = metadataEntities();
  const drawn = await page.evaluate('window.viewer.drawnEntities()');
  const tools = Object.fromEntries(Object.entries(entities).map(([name, [x, y, z]]) => [name, [x, y, 63 - z]]));
  assert.deepEqual(drawn, tools);
  // Seen from straight above, over whatever stands over them (the blue base lies under a
  // rail): a flag's ring passes 4 from its column and through the diagonal 3, 3 but not 4, 4;
  // a base's square frame passes 4 from it and through 4, 4 but not 3, 3.
  const pixels = await canvasPixels(page);
  const at = (x, y) => {
    const i = (y * 512 + x) * 4;
    return (pixels.rgba[i] << 16) | (pixels.rgba[i + 1] << 8) | pixels.rgba[i + 2];
  };
  const TEAM = { blue: 0x2f6bff, green: 0x2fd05a };
  for (const [name, [x, y]] of Object.entries(tools)) {
    const [team, kind] = name.split(' ');
    const colour = TEAM[team];
    for (const [dx, dy] of [[4, 0], [-4, 0], [0, 4], [0, -4]]) assert.equal(at(x + dx, y + dy), colour, `${name} at ${dx}, ${dy}`);
    const [inside, outside] = kind === 'flag' ? [[3, 3], [4, 4]] : [[4, 4], [3, 3]];
    for (const [sx, sy] of [[1, 1], [-1, 1], [1, -1], [-1, -1]]) {
      assert.equal(at(x + sx * inside[0], y + sy * inside[1]), colour, `${name} at ${sx * inside[0]}, ${sy * inside[1]}`);
      assert.notEqual(at(x + sx * outside[0], y + sy * outside[1]), colour, `${name} at ${sx * outside[0]}, ${sy * outside[1]}`);
    }
  }
  assertQuiet(opened);
  await page.close();
});

test('the start areas\' outlines show under any cut', async () => {
  const opened = await openMap('garage', 'view=top&flat&overlay=areas&cut=63', 512, 512);
  const { page } = opened;
  const areas = (await pageAnalysis(page)).start_areas;
  const TEAM = { blue: 0x2f6bff, green: 0x2fd05a };
  for (const cut of [63, 30, 13, 2]) {
    await page.evaluate((c) => {
      location.hash = `view=top&flat&overlay=areas&cut=${c}`;
    }, cut);
    await page.waitForFunction((c) => window.viewer.state().cut === c, {}, cut);
    const pixels = await canvasPixels(page);
    const colourAt = (x, y) => {
      const i = (y * 512 + x) * 4;
      return (pixels.rgba[i] << 16) | (pixels.rgba[i + 1] << 8) | pixels.rgba[i + 2];
    };
    // Each side of each area, along its middle half: the outline lies on the edge of the
    // area's columns, drawn on the pixel at one side of it or the other.
    for (const area of areas) {
      const colour = TEAM[area.name];
      const [x0, y0] = area.min;
      const x1 = area.max[0] + 1;
      const y1 = area.max[1] + 1;
      const sides = [
        (t) => [[x0 - 1, t], [x0, t]], (t) => [[x1 - 1, t], [x1, t]],
        (t) => [[t, y0 - 1], [t, y0]], (t) => [[t, y1 - 1], [t, y1]],
      ];
      sides.forEach((side, k) => {
        const [a, b] = k < 2 ? [y0, y1] : [x0, x1];
        let missing = 0;
        let counted = 0;
        for (let t = Math.floor(a + (b - a) / 4); t < a + (3 * (b - a)) / 4; ++t) {
          counted += 1;
          if (!side(t).some(([x, y]) => colourAt(x, y) === colour)) missing += 1;
        }
        assert.equal(missing, 0, `cut ${cut}: ${area.name}'s side ${k}: ${missing} of ${counted} pixels without the outline`);
      });
    }
  }
  assertQuiet(opened);
  await page.close();
});

// The analysis that vxlpreview --web wrote into the page.
async function pageAnalysis(page) {
  return JSON.parse(await page.$eval('#garagegen-analysis', (element) => element.textContent));
}

test('walking as blue starts at a blue spawn, moves with W, shows hit points; Esc goes back to orbit', async () => {
  const opened = await openMap('garage', '', 800, 600);
  const { page } = opened;
  const spawns = (await pageAnalysis(page)).teams.find((team) => team.name === 'blue').spawns;
  // The walk starts at a spawn drawn at random, and a few of the hundreds stand right before
  // a wall or a vehicle that W walks into: the first spawn, which has room ahead, every time.
  await page.evaluate(() => {
    Math.random = () => 0;
  });
  await page.click('#walk-blue');
  const start = await page.evaluate('window.viewer.walkState()');
  assert.equal(start.team, 'blue');
  assert.ok(spawns.some(([x, y]) => start.p[0] === x + 0.5 && start.p[1] === y + 0.5), `(${start.p}) is over no blue spawn`);
  assert.equal(await page.$eval('#hud', (element) => element.hidden), false);
  // The page lets go of held keys when its window loses focus. Twice, with a second test run's
  // browser on the machine, a held W never moved the walk: W is pressed again, up to four
  // times, until the walk has gone two voxels.
  let moved = false;
  for (let attempt = 0; attempt < 4 && !moved; attempt += 1) {
    await page.keyboard.down('KeyW');
    moved = await page
      .waitForFunction((x) => window.viewer.walkState().p[0] > x + 2, { timeout: 15000 }, start.p[0])
      .then(() => true, () => false);
    await page.keyboard.up('KeyW');
  }
  assert.ok(moved, 'W walked the blue walker two voxels towards +x');
  const walked = await page.evaluate('window.viewer.walkState()');
  assert.ok(walked.ticks > 10, `${walked.ticks} ticks`);
  assert.equal(await page.$eval('#health', (element) => element.textContent), '100 HP');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate('window.viewer.walkState()'), null);
  assert.equal((await page.evaluate('window.viewer.state()')).mode, 'orbit');
  assert.equal(await page.$eval('#hud', (element) => element.hidden), true);
  // The panel went away for the walk and is back, as it was; hidden before a walk, it stays so.
  assert.equal(await page.$eval('#panel', (element) => element.hidden), false);
  await page.keyboard.press('KeyH');
  await page.click('#show-panel');
  await page.click('#hide-panel');
  await page.evaluate(() => document.getElementById('walk-blue').click());
  assert.equal(await page.$eval('#show-panel', (element) => element.hidden), true, 'no panel button while walking');
  await page.keyboard.press('KeyH');
  assert.equal((await page.evaluate('window.viewer.state()')).panel, false, 'H does nothing while walking');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#panel', (element) => element.hidden), true);
  assert.equal(await page.$eval('#show-panel', (element) => element.hidden), false);
  assertQuiet(opened);
  await page.close();
});

test('the cursor\'s readout names the voxel, its storey and who reaches it', async () => {
  // The panel is too wide to leave room for the map in a 512 x 512 window: the map fills it.
  const opened = await openMap('garage', 'view=top&flat&overlay=&cut=13&panel=on', 512, 512);
  const { page } = opened;
  // A green spawn on the ground deck, away from the panel: a place both teams reach.
  const green = (await pageAnalysis(page)).teams.find((team) => team.name === 'green').spawns;
  const [x, y, z] = green.find(([sx, sy, sz]) => sz === 2 && sx > 300 && sy > 300);
  await page.mouse.move(x + 0.5, y + 0.5);
  const readout = await page.$eval('#readout', (element) => element.textContent);
  assert.equal(readout, `x ${x}, y ${y}, z ${z} · storey 0 (height 2) · both teams reach it`);
  // A button per storey, counted from 0 as the storey pictures count them ("STOREY 0" over
  // the first), with its height, cut as the pictures cut: 2, 19, 36, 53 at 13, 30, 47, 63.
  const buttons = await page.$$eval('#storeys button', (list) => list.map((b) => [b.textContent, b.dataset.cut]));
  assert.deepEqual(buttons, [['Storey 0 · z 2', '13'], ['Storey 1 · z 19', '30'], ['Storey 2 · z 36', '47'], ['Storey 3 · z 53', '63'], ['Whole map', '63']]);
  await page.click('#storeys button:nth-child(2)');
  assert.equal((await page.evaluate('window.viewer.state()')).cut, 30);
  assert.equal(await page.$eval('#cut-value', (element) => element.textContent), '30');
  // The button pressed shows pressed, alone, even where two buttons cut at the top.
  const pressed = () => page.$$eval('#storeys button.active', (list) => list.map((b) => b.textContent));
  assert.deepEqual(await pressed(), ['Storey 1 · z 19']);
  await page.click('#storeys button:nth-child(5)');
  assert.deepEqual(await pressed(), ['Whole map']);
  await page.click('#storeys button:nth-child(4)');
  assert.deepEqual(await pressed(), ['Storey 3 · z 53']);
  // Nothing cut by the fragment (or the slider): the whole map's button.
  await page.evaluate(() => {
    location.hash = 'view=top&flat&overlay=&cut=63&panel=on';
  });
  await page.waitForFunction(() => document.querySelectorAll('#storeys button.active').length === 1 && document.querySelector('#storeys button.active').dataset.storey === 'whole');
  assert.deepEqual(await pressed(), ['Whole map']);
  // The marker map's bar along x, in a page without analysis.
  const markers = join(dir, 'markers-plain.html');
  writePage(build, maps.markers, markers, false);
  await page.goto(fileUrl(markers, 'view=top&flat&overlay='));
  await waitReady(page);
  await page.mouse.move(300.5, 100.5);
  assert.equal(await page.$eval('#readout', (element) => element.textContent), 'x 300, y 100, z 3 · who reaches it: from vxlpreview --web');
  assertQuiet(opened);
  await page.close();
});
