// The panel, the messages, the cursor's readout and the walking display: the page's markup
// (web/page.html) kept up to date, and the user's actions handed to the page.
import { REACH_LEGEND } from './reach_legend.js';

const $ = (id) => document.getElementById(id);

// Hands the panel's actions to handlers: {open(file), top(), orbit(), cut(z), overlay(name, on),
// walk(team), panel(shown)}. A file dropped on the page opens too.
export function attachPanel(handlers) {
  const file = $('file');
  $('open').addEventListener('click', () => file.click());
  file.addEventListener('change', () => {
    if (file.files && file.files[0]) handlers.open(file.files[0]);
    file.value = '';
  });
  $('top-view').addEventListener('click', () => handlers.top());
  $('orbit-view').addEventListener('click', () => handlers.orbit());
  $('cut').addEventListener('input', () => handlers.cut(Number($('cut').value)));
  for (const box of document.querySelectorAll('[data-overlay]')) {
    box.addEventListener('change', () => handlers.overlay(box.dataset.overlay, box.checked));
  }
  $('hide-panel').addEventListener('click', () => handlers.panel(false));
  $('show-panel').addEventListener('click', () => handlers.panel(true));
  $('walk-blue').addEventListener('click', () => handlers.walk('blue'));
  $('walk-green').addEventListener('click', () => handlers.walk('green'));
  const drop = $('drop');
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('shown');
  });
  window.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('shown');
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('shown');
    const dropped = event.dataTransfer && event.dataTransfer.files && event.dataTransfer.files[0];
    if (dropped) handlers.open(dropped);
  });
}

export function showMessage(text) {
  $('message').textContent = text;
}

// The map's name: its file name shown, the path as given in the tooltip.
export function showMapName(name) {
  const file = name.split(/[\\/]/).pop() || name;
  $('map-name').textContent = file;
  $('map-name').title = name;
  document.title = `${file} - garagegen map`;
}

// The cut on the slider and on the buttons: the button pressed (which: its data-storey), or,
// for a cut from elsewhere, the buttons of that cut; nothing cut is the whole map's button
// alone, though a storey near the top may cut at the top too.
export function showCut(cut, which = null) {
  $('cut').value = String(cut);
  $('cut-value').textContent = cut >= 63 ? 'none' : String(cut);
  for (const button of $('storeys').querySelectorAll('button')) {
    const active = which !== null
      ? button.dataset.storey === which
      : Number(button.dataset.cut) === cut && (cut < 63 || button.dataset.storey === 'whole');
    button.classList.toggle('active', active);
  }
}

// A button per storey (heights rising, with their cuts), and one for the whole map. Storeys
// count from 0, the lowest, as the storey pictures number them; each button shows its height.
// onCut(cut, which) gets the button's cut and its data-storey (the storey, or 'whole').
export function showStoreys(storeys, cuts, onCut) {
  const row = $('storeys');
  row.textContent = '';
  const add = (label, title, cut, which) => {
    const button = document.createElement('button');
    button.textContent = label;
    button.title = title;
    button.dataset.cut = String(cut);
    button.dataset.storey = which;
    button.addEventListener('click', () => onCut(cut, which));
    row.append(button);
  };
  storeys.forEach((height, i) => add(`Storey ${i} · z ${height}`, `Storey ${i} at height ${height}, cut at ${cuts[i]}`, cuts[i], String(i)));
  add('Whole map', 'Nothing cut away', 63, 'whole');
}

// Whether the page holds the tools' analysis (and place sets); without them the overlays say
// where they come from.
export function showAnalysisState(hasAnalysis, hasPlaces) {
  for (const box of document.querySelectorAll('[data-overlay]')) {
    box.disabled = box.dataset.overlay === 'reach' ? !hasPlaces : !hasAnalysis;
  }
  $('overlay-note').textContent = hasAnalysis
    ? ''
    : 'The overlays come from vxlpreview --web: write this map\'s page with vxlpreview MAP.vxl --web to see them.';
}

// The overlays' toggles as chosen, and the reach legend while the reach tint shows (tinted:
// whether it does, the page holding the place sets).
export function showOverlayChoice(shown, tinted) {
  for (const box of document.querySelectorAll('[data-overlay]')) box.checked = shown.has(box.dataset.overlay);
  const legend = $('reach-legend');
  if (legend.childElementCount === 0) {
    for (const entry of REACH_LEGEND) {
      const line = document.createElement('div');
      const swatch = document.createElement('span');
      swatch.style.background = `#${entry.colour.toString(16).padStart(6, '0')}`;
      line.append(swatch, entry.name);
      line.dataset.reach = entry.key;
      legend.append(line);
    }
  }
  legend.hidden = !tinted;
}

export function showMode(mode) {
  $('top-view').classList.toggle('active', mode === 'top');
  $('orbit-view').classList.toggle('active', mode === 'orbit');
}

// The panel shown, or hidden with (when offered) a button that brings it back; neither while
// walking.
export function showPanel(shown, walking, offerButton) {
  $('panel').hidden = walking || !shown;
  $('show-panel').hidden = walking || shown || !offerButton;
}

// The pixels on the window's left that the panel covers (0 when it is hidden).
export function panelCover() {
  const panel = $('panel');
  if (panel.hidden) return 0;
  return Math.ceil(panel.getBoundingClientRect().right) + 8;
}

export function showWalking(team) {
  $('hud').hidden = team === null;
  if (team !== null) showReadout(null, null, null);
}

export function showHealth(health) {
  const text = `${health} HP`;
  const element = $('health');
  if (element.textContent !== text) element.textContent = text;
}

// The storey a height lies on: the highest storey at or below it (0 = the lowest, as the
// storey pictures count), or -1 below the lowest.
export function storeyOf(storeys, z) {
  let storey = -1;
  storeys.forEach((height, i) => {
    if (height <= z) storey = i;
  });
  return storey;
}

// The readout for the voxel under the cursor ({x, y, z} in tools' coordinates, or null).
export function showReadout(hit, analysis, places) {
  const readout = $('readout');
  if (hit === null) {
    readout.textContent = '';
    return;
  }
  const lines = [`x ${hit.x}, y ${hit.y}, z ${hit.z}`];
  if (analysis && Array.isArray(analysis.storeys)) {
    const storey = storeyOf(analysis.storeys, hit.z);
    lines.push(storey < 0 ? 'below the lowest storey' : `storey ${storey} (height ${analysis.storeys[storey]})`);
  }
  if (places) {
    const column = hit.x * 512 + hit.y;
    const bit = (set) => (set[2 * column + (hit.z >> 5)] >>> (hit.z & 31)) & 1;
    if (!bit(places.all)) lines.push('no room to stand here');
    else {
      const blue = bit(places.blue);
      const green = bit(places.green);
      lines.push(blue && green ? 'both teams reach it' : blue ? 'blue reaches it' : green ? 'green reaches it' : 'neither team reaches it');
    }
  } else {
    lines.push('who reaches it: from vxlpreview --web');
  }
  readout.textContent = lines.join(' · ');
}
