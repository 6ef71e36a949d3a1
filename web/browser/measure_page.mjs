// Measures the real page (scripts/measure_page.sh): for each map, the size of the file that
// vxlpreview --web writes and how long that takes, the triangles drawn, and how long after
// navigation start the page sets viewerReady in headless Chromium under SwiftShader. Each
// figure is the median of ROUNDS openings. Goals: at most 2.5 MB, 1,000,000 triangles and 3 s.
//   node web/browser/measure_page.mjs BUILD ROUNDS NAME=MAP.vxl...
import { statSync } from 'node:fs';
import { join } from 'node:path';

import { fileUrl, launchBrowser, openPage, run, scratchDir, waitReady } from './harness.mjs';

const [build, roundsText, ...maps] = process.argv.slice(2);
const rounds = Number(roundsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const dir = scratchDir();
const browser = await launchBrowser();
let over = false;
try {
  for (const entry of maps) {
    const [name, map] = entry.split('=');
    const html = join(dir, `${name}.html`);
    const writes = [];
    const ready = [];
    let triangles = 0;
    for (let round = 0; round < rounds; ++round) {
      const start = process.hrtime.bigint();
      run(join(build, 'vxlpreview'), [map, '--web', '-o', html]);
      writes.push(Number(process.hrtime.bigint() - start) / 1e6);
      const { page, requests } = await openPage(browser, fileUrl(html), 1280, 800);
      await waitReady(page);
      ready.push(await page.evaluate('window.viewerReadyAt'));
      triangles = await page.evaluate('window.viewer.triangles()');
      if (requests.length > 0) throw new Error(`the page made requests: ${requests.join(' ')}`);
      await page.close();
    }
    const bytes = statSync(html).size;
    const readyMs = median(ready);
    console.log(`${name}: ${(bytes / 1e6).toFixed(2)} MB (${bytes} bytes), ${triangles} triangles, ` +
      `viewerReady ${Math.round(readyMs)} ms after navigation start, vxlpreview --web ${Math.round(median(writes))} ms`);
    if (bytes > 2.5e6 || triangles > 1e6 || readyMs > 3000) {
      console.log(`${name}: over a goal (2.5 MB, 1,000,000 triangles, 3 s)`);
      over = true;
    }
  }
} finally {
  await browser.close();
}
process.exit(over ? 1 : 0);
