// What the browser tests share: finding and starting headless Chromium, writing pages, opening
// them from file:// with every network request failing the test, and reading pixels back.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

// The browser: $GARAGEGEN_CHROMIUM, else the first of these on the path.
const BROWSER_NAMES = ['chromium-headless-shell', 'chromium', 'chromium-browser', 'google-chrome'];

export function findBrowser() {
  if (process.env.GARAGEGEN_CHROMIUM) return process.env.GARAGEGEN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of BROWSER_NAMES) {
      const path = join(dir, name);
      if (dir && existsSync(path)) return path;
    }
  }
  return null;
}

export async function launchBrowser() {
  const executablePath = findBrowser();
  if (!executablePath) throw new Error('no Chromium found: install chromium-headless-shell or set GARAGEGEN_CHROMIUM');
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--allow-file-access-from-files',
  ];
  // Chromium will not start as root with its sandbox; nobody else needs it off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = mkdtempSync(join(tmpdir(), 'garagegen-chromium-'));
  const browser = await puppeteer.launch({ executablePath, headless: 'shell', args, userDataDir });
  browser.once('disconnected', () => rmSync(userDataDir, { recursive: true, force: true }));
  return browser;
}

// A scoped folder for the pages and maps of one test file.
export function scratchDir() {
  return mkdtempSync(join(tmpdir(), 'garagegen-page-'));
}

// Runs a program, returns its standard output; throws with its standard error when it fails.
export function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  if (result.status !== 0) throw new Error(`${program} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// Writes the page of a map: `vxlpreview MAP --web`, or with analysis false the build's template
// holding the map alone, as a page with a map opened in it holds it.
export function writePage(build, mapPath, outPath, analysis = true) {
  if (analysis) {
    run(join(build, 'vxlpreview'), [mapPath, '--web', '-o', outPath]);
    return;
  }
  const template = readFileSync(join(build, 'page', 'page_template.html'), 'utf8');
  const map = deflateSync(readFileSync(mapPath)).toString('base64');
  const data = `<script type="text/plain" id="garagegen-map">${map}</script>`;
  writeFileSync(outPath, template.replace('<!--GARAGEGEN-DATA-->', () => data));
}

// Opens url in a new page of the given viewport size; any request that is not for a file:,
// data: or blob: URL fails the test (the page must make none). Returns {page, requests}.
export async function openPage(browser, url, width = 800, height = 600) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const requests = [];
  const errors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const u = request.url();
    if (u.startsWith('file:') || u.startsWith('data:') || u.startsWith('blob:')) request.continue();
    else {
      requests.push(u);
      request.abort();
    }
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  return { page, requests, errors };
}

export function fileUrl(path, fragment = '') {
  return `${pathToFileURL(path).href}${fragment ? `#${fragment}` : ''}`;
}

// Waits until the page says it is ready; throws with viewerError when it gives up.
export async function waitReady(page, timeout = 60000) {
  await page.waitForFunction('window.viewerReady === true || window.viewerError', { timeout });
  const error = await page.evaluate('window.viewerError');
  if (error) throw new Error(`the page could not show the map: ${error}`);
}

// The canvas' pixels as a screenshot reads them, without the panel over it: {width, height,
// rgba: Uint8Array}.
export async function canvasPixels(page) {
  await page.addStyleTag({ content: '#panel, #message { display: none !important; }' });
  const png = await page.screenshot({ type: 'png', encoding: 'binary' });
  return decodePng(Buffer.from(png));
}

// A plain PNG decoder for the screenshots Chromium writes: 8-bit RGB or RGBA, not interlaced.
export function decodePng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('not an 8-bit, non-interlaced PNG');
      colourType = body[9];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 0;
  if (channels === 0) throw new Error(`PNG colour type ${colourType} is not RGB or RGBA`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = new Uint8Array(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) rgba[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}
