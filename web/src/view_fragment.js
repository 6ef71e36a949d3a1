// The URL fragment that sets the view, its parts joined by "&":
//   view=top            the orthographic view from straight above, the map across the shorter side
//   flat                every face in its voxel's colour: no light, shade or occlusion
//   cut=Z               hide everything above height Z (0..63, z = 0 at the ground)
//   camera=x,y,z,yaw,pitch  the orbit camera at (x, y, z) in tools' coordinates, looking along
//                       yaw degrees from +x towards +y and pitch degrees up from level
//   overlay=a,b,...     the overlays shown, of areas, spawns, entities, islands, reach, routes
//                       (none when empty; without the part the page's own choice)
//   panel=off|on        the panel hidden or shown; without the part it is shown, except that
//                       view=top hides it, so that the map fills the window's shorter side
// Parts the page does not know are ignored. Imports nothing.

export const OVERLAYS = ['areas', 'spawns', 'entities', 'islands', 'reach', 'routes'];

// The view that fragment (location.hash, with or without its "#") asks for:
// {top, flat, cut: 0..63 or null, camera: [x, y, z, yaw, pitch] or null, overlays: [...] or null,
// panel: true (shown), false (hidden) or null (the part absent)}.
export function parseFragment(fragment) {
  const view = { top: false, flat: false, cut: null, camera: null, overlays: null, panel: null };
  const text = fragment.startsWith('#') ? fragment.slice(1) : fragment;
  for (const part of text.split('&')) {
    const equals = part.indexOf('=');
    const name = decodeURIComponent(equals < 0 ? part : part.slice(0, equals));
    const value = equals < 0 ? null : decodeURIComponent(part.slice(equals + 1));
    if (name === 'view' && value === 'top') view.top = true;
    else if (name === 'flat' && value === null) view.flat = true;
    else if (name === 'cut' && value !== null && /^\d+$/.test(value) && Number(value) <= 63) view.cut = Number(value);
    else if (name === 'camera' && value !== null) {
      const numbers = value.split(',').map((n) => (n.trim() === '' ? NaN : Number(n)));
      if (numbers.length === 5 && numbers.every(Number.isFinite)) view.camera = numbers;
    } else if (name === 'overlay' && value !== null) {
      view.overlays = value === '' ? [] : value.split(',').filter((o) => OVERLAYS.includes(o));
    } else if (name === 'panel' && (value === 'on' || value === 'off')) view.panel = value === 'on';
  }
  return view;
}

// Whether the panel shows for that view: as the fragment's panel part says, else hidden in
// the view from straight above and shown otherwise.
export function panelShown(view) {
  return view.panel ?? !view.top;
}

// The direction (tools' coordinates) of a camera looking yaw degrees from +x towards +y and
// pitch degrees up.
export function lookDirection(yaw, pitch) {
  const y = (yaw * Math.PI) / 180;
  const p = (pitch * Math.PI) / 180;
  return [Math.cos(p) * Math.cos(y), Math.cos(p) * Math.sin(y), Math.sin(p)];
}
