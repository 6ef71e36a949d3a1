// The page: reads the embedded map and shows it.
import { readMap } from './map_reader.js';
import { embeddedMapBytes } from './page_data.js';

async function start() {
  const message = document.getElementById('message');
  const bytes = await embeddedMapBytes();
  if (bytes === null) {
    window.viewerError = 'the page holds no map';
    message.textContent = window.viewerError;
    return;
  }
  const read = readMap(bytes);
  if (!read.ok) {
    window.viewerError = read.reason;
    message.textContent = read.reason;
    return;
  }
  let solid = 0;
  for (const v of read.map.solid) solid += v;
  message.textContent = `${solid} solid voxels`;
  window.viewerReady = true;
}

window.viewerReady = false;
window.viewerError = null;
start().catch((error) => {
  window.viewerError = String(error && error.message ? error.message : error);
});
