// The frame of the view from straight above: where the whole map goes in a window of which
// the panel covers a strip on the left. Imports nothing.
//
// The map (512 x 512 scene units, its middle under the camera) fills the part of the window
// the panel leaves free, across that part's shorter side, centred in it. Where that part
// would be narrow (less than MIN_FREE pixels, or less than half the window), the panel is
// left over the map and the map fills the whole window: the panel can be hidden (H).

export const MIN_FREE = 240;
const MAP = 512;

// The orthographic frustum {left, right, top, bottom} (scene units about the camera) for a
// window of width x height CSS pixels whose left `covered` pixels lie under the panel (0: none).
export function topFrame(width, height, covered) {
  const w = Math.max(1, width);
  const h = Math.max(1, height);
  let left = Math.max(0, Math.min(covered, w));
  if (w - left < MIN_FREE || w - left < w / 2) left = 0;
  const free = w - left;
  const pixelsPerUnit = Math.min(free, h) / MAP;
  const centre = left + free / 2;
  return {
    left: -centre / pixelsPerUnit,
    right: (w - centre) / pixelsPerUnit,
    top: h / 2 / pixelsPerUnit,
    bottom: -h / 2 / pixelsPerUnit,
  };
}
