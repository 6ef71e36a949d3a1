import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { REACH_LEGEND } from '../src/reach_legend.js';

const preview = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'preview');

// The legend of `vxlpreview --reach` as its source lists it: [[colour, words], ...], the
// colour constants resolved from the header, the entry of colour 0 being the shade of a
// light grey that the code names.
function pictureLegend() {
  const header = readFileSync(join(preview, 'reach_view.h'), 'utf8');
  const source = readFileSync(join(preview, 'reach_view.cpp'), 'utf8');
  const constants = {};
  for (const [, name, value] of header.matchAll(/constexpr Rgb (\w+) = 0x([0-9A-Fa-f]{6});/g)) constants[name] = parseInt(value, 16);
  const table = source.match(/const LegendEntry kLegend\[\] = \{([\s\S]*?)\n\};/);
  assert.ok(table, 'the legend table in reach_view.cpp');
  const entries = [...table[1].matchAll(/\{(\w+), "([^"]+)"\}/g)].map(([, colour, words]) => [colour === '0' ? 0 : constants[colour], words]);
  const grey = source.match(/no_place_shade\(0x([0-9A-Fa-f]{6})\)/);
  assert.ok(grey, 'the grey of the no-room entry');
  return { entries, grey: parseInt(grey[1], 16) };
}

// The picture's shade of a top with no room to stand, worked out plainly from its rule: a grey
// of 28 + 70 x brightness, a little bluer.
function noRoomShade(colour) {
  const [r, g, b] = [16, 8, 0].map((shift) => (colour >> shift) & 255);
  const level = Math.floor(28 + (70 * (0.3 * r + 0.59 * g + 0.11 * b)) / 255);
  return (level << 16) | (level << 8) | (level + 6);
}

test('the page\'s reach legend has the words and colours of the reach picture\'s legend, in its order', () => {
  const { entries, grey } = pictureLegend();
  assert.equal(entries.length, 5);
  const want = entries.map(([colour, words]) => [words, colour === 0 ? noRoomShade(grey) : colour]);
  assert.deepEqual(REACH_LEGEND.map((entry) => [entry.name.toUpperCase(), entry.colour]), want);
  assert.equal(noRoomShade(0xb0b0b0), 0x4c4c52);
});
