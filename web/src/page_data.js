// The data that `vxlpreview --web` puts into the page: the map's bytes, the places and the
// analysis, each in a script element of its own. Absent or empty elements (a template not
// yet filled, a map opened in the page) give null.

function textOf(id) {
  const element = document.getElementById(id);
  const text = element ? element.textContent.trim() : '';
  return text === '' ? null : text;
}

function base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Inflates a zlib stream (RFC 1950) with the browser's own decompressor.
export async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The embedded map file's bytes, or null.
export async function embeddedMapBytes() {
  const text = textOf('garagegen-map');
  return text === null ? null : inflate(base64Bytes(text));
}

// The three place sets (places, blue's, green's), each a Uint32Array of 262,144 words of 64
// bits (low half first; column x * 512 + y, bit z = the place on voxel z), or null.
export async function embeddedPlaces() {
  const text = textOf('garagegen-places');
  if (text === null) return null;
  const bytes = await inflate(base64Bytes(text));
  if (bytes.length !== 3 * 262144 * 8) return null;
  // Little-endian words, read as such: every browser's byte order is little-endian.
  const halves = new Uint32Array(bytes.buffer, bytes.byteOffset, 6 * 262144);
  const set = (k) => halves.subarray(k * 524288, (k + 1) * 524288);
  return { all: set(0), blue: set(1), green: set(2) };
}

// The analysis object, or null.
export function embeddedAnalysis() {
  const text = textOf('garagegen-analysis');
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}
