import assert from 'node:assert/strict';
import { test } from 'node:test';

import { readMap, voxelIndex, MAP_TOO_LARGE, MAX_MAP_BYTES } from '../src/map_reader.js';

const BARE = [0x00, 0x40, 0x3f, 0x00]; // an empty column

// A map whose every column is empty except column (x, y), which holds column.
function mapWithColumn(x, y, column) {
  const bytes = new Uint8Array(4 * 512 * 512 - 4 + column.length);
  let at = 0;
  for (let c = 0; c < 512 * 512; ++c) {
    const part = c === y * 512 + x ? column : BARE;
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// The four bytes of colour 0xAARRGGBB, least significant first, as the file stores them.
function colourBytes(c) {
  return [c & 0xff, (c >>> 8) & 0xff, (c >>> 16) & 0xff, c >>> 24];
}

test('readMap decodes spans into drawing order', () => {
  // Solid at file z 10..14 (11..13 hidden) and 61..63, at column (3, 2).
  const column = [0x03, 0x0a, 0x0a, 0x00, ...colourBytes(0x80010203), ...colourBytes(0x80040506),
    0x00, 0x3d, 0x3d, 0x0f, ...colourBytes(0x80070809)];
  const result = readMap(mapWithColumn(3, 2, column));
  assert.equal(result.ok, true, result.reason);
  const { solid, color } = result.map;
  for (let fileZ = 0; fileZ < 64; ++fileZ) {
    const i = voxelIndex(3, 2, 63 - fileZ);
    const isSolid = (fileZ >= 10 && fileZ <= 14) || fileZ >= 61;
    assert.equal(solid[i], isSolid ? 1 : 0, `file z ${fileZ}`);
    const colour = fileZ === 10 ? 0x010203 : fileZ === 14 ? 0x040506 : fileZ === 61 ? 0x070809 : 0;
    assert.equal(color[i], colour, `file z ${fileZ}`);
  }
  assert.equal(solid[voxelIndex(2, 3, 0)], 0, 'x and y not exchanged');
  let solidCount = 0;
  for (const v of solid) solidCount += v;
  assert.equal(solidCount, 5 + 3);
});

test('readMap accepts spans with empty runs and the longest column', () => {
  // A span with an empty top run that still moves down the column (A > S), a span whose
  // top run reaches the bottom, and a bare last span after a bottom run.
  const empties = [0x01, 0x0a, 0x09, 0x00, 0x02, 0x14, 0x14, 0x0c, ...colourBytes(0x80000014), 0x00, 0x40, 0x3f, 0x15];
  const result = readMap(mapWithColumn(0, 0, empties));
  assert.equal(result.ok, true, result.reason);
  for (let fileZ = 0; fileZ < 64; ++fileZ) {
    const isSolid = fileZ === 10 || fileZ === 11 || fileZ === 20;
    assert.equal(result.map.solid[voxelIndex(0, 0, 63 - fileZ)], isSolid ? 1 : 0, `file z ${fileZ}`);
  }
  assert.equal(result.map.color[voxelIndex(0, 0, 63 - 20)], 0x000014);

  // 65 spans, each one voxel further down: the longest a column can be.
  const longest = [];
  for (let z = 0; z < 64; ++z) longest.push(0x02, z, z, z, 0x00, 0x00, 0x00, 0x80);
  longest.push(0x00, 0x40, 0x3f, 0x40);
  const all = readMap(mapWithColumn(5, 5, longest));
  assert.equal(all.ok, true, all.reason);
  for (let z = 0; z < 64; ++z) assert.equal(all.map.solid[voxelIndex(5, 5, z)], 1);
});

test('readMap refuses malformed maps with the C++ reader\'s reasons', () => {
  const c = colourBytes(0x80112233);
  const at32 = 4 * (2 * 512 + 3); // byte offset of column (3, 2) in a bare map
  const truncated = (column, keep) => mapWithColumn(3, 2, column).subarray(0, at32 + keep);
  const bare = mapWithColumn(0, 0, BARE);
  const withExtra = new Uint8Array(bare.length + 3);
  withExtra.set(bare);
  const withOneExtra = new Uint8Array(bare.length + 1);
  withOneExtra.set(bare);
  // One malformed map per rule; each reason names the column, the span and the rule, word for
  // word as world/map_reader_test.cpp expects of the C++ reader.
  const cases = [
    ['the first span has A = 0', mapWithColumn(3, 2, [0x00, 0x40, 0x3f, 0x05]),
      'column (3, 2), span 0: the first span has A = 5, not 0'],
    ['S <= 64', mapWithColumn(3, 2, [0x00, 0x41, 0x3f, 0x00]), 'column (3, 2), span 0: S = 65 is more than 64'],
    ['E <= 63 (E = 255 too)', mapWithColumn(3, 2, [0x00, 0x0a, 0xff, 0x00]),
      'column (3, 2), span 0: E = 255 is more than 63'],
    ['E >= S - 1', mapWithColumn(3, 2, [0x00, 0x0a, 0x05, 0x00]), 'column (3, 2), span 0: E = 5 is less than S - 1 = 9'],
    ['S >= A', mapWithColumn(3, 2, [0x02, 0x0a, 0x0a, 0x00, ...c, 0x00, 0x0c, 0x0b, 0x0d]),
      'column (3, 2), span 1: S = 12 is less than A = 13'],
    ['S = 64 only with N = 0', mapWithColumn(3, 2, [0x01, 0x40, 0x3f, 0x00, ...BARE]),
      'column (3, 2), span 0: S = 64 needs E = 63 and N = 0, not E = 63 and N = 1'],
    ['N - 1 >= E - S + 1', mapWithColumn(3, 2, [0x02, 0x0a, 0x0b, 0x00, ...c, ...c, ...BARE]),
      'column (3, 2), span 0: N = 2 is too small for 2 top colours'],
    ['next A - k >= E + 1', mapWithColumn(3, 2, [0x04, 0x0a, 0x0b, 0x00, ...c, ...c, ...c, 0x00, 0x40, 0x3f, 0x0c]),
      'column (3, 2), span 1: A = 12 with 1 bottom colour overlaps the previous top run (A - 1 must be at least ' +
      'E + 1 = 12)'],
    ['next A > S', mapWithColumn(3, 2, [0x01, 0x0a, 0x09, 0x00, 0x00, 0x40, 0x3f, 0x0a]),
      'column (3, 2), span 1: A = 10 is not more than the previous S = 10'],
    ['the file ends inside a header', truncated(BARE, 2), 'column (3, 2), span 0: the file ends inside the span header'],
    ['the file ends inside the colours', truncated([0x00, 0x0a, 0x0b, 0x00, ...c, ...c], 10),
      "column (3, 2), span 0: the file ends inside the span's colours"],
    ["the file ends before a non-last span's successor", truncated([0x02, 0x0a, 0x0a, 0x00, ...c], 8),
      'column (3, 2), span 1: the file ends inside the span header'],
    ['an empty file', new Uint8Array(0), 'column (0, 0), span 0: the file ends inside the span header'],
    ['bytes after the last column', withExtra, '3 bytes after the last column'],
    ['one byte after the last column, in the singular', withOneExtra, '1 byte after the last column'],
  ];
  for (const [rule, bytes, reason] of cases) {
    const result = readMap(bytes);
    assert.equal(result.ok, false, rule);
    assert.equal(result.reason, reason, rule);
  }
});

test('readMap refuses an input longer than any map before reading it', () => {
  // A view of one byte repeated: no memory is spent on a 129 MiB buffer's contents.
  const huge = { length: MAX_MAP_BYTES + 1 };
  assert.deepEqual(readMap(huge), { ok: false, reason: MAP_TOO_LARGE });
});
