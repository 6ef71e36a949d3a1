// The overlays: what the walk analysis and the metadata found, drawn over the map. The page
// only draws what `vxlpreview --web` wrote into it; it decides nothing of it.
//   areas     the two start areas, as boxes from the ground up to the cut (the whole height
//             when nothing is cut), their top outline just over the cut, never clipped by it
//   spawns    each team's spawns, small markers in its colour
//   entities  each team's flag (a pole with a cloth) and base (a plate), each marked by a flat
//             shape in the team's colour drawn through everything, so that it reads from above
//             and from afar: a ring round a flag, a square frame round a base
//   islands   the places nobody reaches, their boxes, the largest brightest
//   routes    each team's shortest walk from a spawn to the enemy flag, and the capture run home
// (The reach tint is the voxel shader's; see scene.js.)
// Places are [x, y, z] in tools' coordinates: the voxel stood on.
import * as THREE from 'three';

export const TEAM_COLOURS = { blue: 0x2f6bff, green: 0x2fd05a };
const ISLAND_COLOUR = 0xff8a2f;
const SPAWN_LIFT = 1.5; // a spawn marker's centre above the top of the voxel stood on

// What the cutaway hides of the overlays: everything more than a player's height above the cut
// (setOverlayCut moves it), so that a storey's markers show with the storey.
const cutPlane = new THREE.Plane(new THREE.Vector3(0, -1, 0), 64 + 5);

// The start areas' boxes reach just over the top of the cut (the lid lies at cut + 1), so
// that their outline shows on any cut: they are unit-high boxes, stretched here.
export function setOverlayCut(groups, cut) {
  cutPlane.constant = cut + 1 + 4;
  if (groups) groups.areas.scale.y = cut >= 63 ? 64 : cut + 1.05;
}

function basic(parameters) {
  return new THREE.MeshBasicMaterial({ ...parameters, clippingPlanes: [cutPlane] });
}

// The scene position of a point hovering lift above the top of the place's voxel.
function abovePlace([x, y, z], lift) {
  return new THREE.Vector3(x + 0.5, z + 1 + lift, y + 0.5);
}

function boxEdges(min, max) {
  const [x0, y0, z0] = min;
  const [x1, y1, z1] = max;
  const c = [
    [x0, z0, y0], [x1, z0, y0], [x1, z0, y1], [x0, z0, y1],
    [x0, z1, y0], [x1, z1, y0], [x1, z1, y1], [x0, z1, y1],
  ];
  const pairs = [[0, 1], [1, 2], [2, 3], [3, 0], [4, 5], [5, 6], [6, 7], [7, 4], [0, 4], [1, 5], [2, 6], [3, 7]];
  return pairs.flatMap(([a, b]) => [...c[a], ...c[b]]);
}

function lines(points, colour, options = {}) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(points, 3));
  const clippingPlanes = options.clipped === false ? [] : [cutPlane];
  const material = new THREE.LineBasicMaterial({ color: colour, transparent: true, opacity: options.opacity ?? 1, depthTest: options.depthTest ?? true, clippingPlanes });
  const object = options.strip ? new THREE.Line(geometry, material) : new THREE.LineSegments(geometry, material);
  if (options.depthTest === false) object.renderOrder = 2;
  return object;
}

function startAreas(analysis) {
  const group = new THREE.Group();
  for (const area of analysis.start_areas || []) {
    const colour = TEAM_COLOURS[area.name] ?? 0xffffff;
    group.add(lines(boxEdges([area.min[0], area.min[1], 0], [area.max[0] + 1, area.max[1] + 1, 1]), colour, { clipped: false }));
  }
  group.scale.y = 64;
  return group;
}

function spawns(analysis) {
  const group = new THREE.Group();
  const geometry = new THREE.OctahedronGeometry(0.6);
  for (const team of analysis.teams || []) {
    const list = team.spawns || [];
    if (list.length === 0) continue;
    const markers = new THREE.InstancedMesh(geometry, basic({ color: TEAM_COLOURS[team.name] ?? 0xffffff }), list.length);
    const matrix = new THREE.Matrix4();
    list.forEach((place, i) => markers.setMatrixAt(i, matrix.makeTranslation(abovePlace(place, SPAWN_LIFT))));
    markers.name = team.name;
    markers.computeBoundingSphere();
    group.add(markers);
  }
  return group;
}

// The marks of flags and bases, flat just above the top of the voxel stood on, centred on
// its column: a ring 3.3 to 5 from the centre round a flag, a square frame 3.5 to 5 from it
// round a base (a ring of four sides, turned to stand square on x and y). Ten voxels across,
// they read in the whole map seen from above.
const MARK_LIFT = 0.05;
const FLAG_MARK = new THREE.RingGeometry(3.3, 5, 48).rotateX(-Math.PI / 2);
const BASE_MARK = new THREE.RingGeometry(3.5 * Math.SQRT2, 5 * Math.SQRT2, 4, 1, Math.PI / 4).rotateX(-Math.PI / 2);

function mark(geometry, place, colour, name) {
  const material = basic({ color: colour, side: THREE.DoubleSide, depthTest: false, depthWrite: false });
  const object = new THREE.Mesh(geometry, material);
  object.position.copy(abovePlace(place, MARK_LIFT));
  object.renderOrder = 3;
  object.name = name;
  return object;
}

function entities(analysis) {
  const group = new THREE.Group();
  for (const team of analysis.teams || []) {
    const colour = TEAM_COLOURS[team.name] ?? 0xffffff;
    if (team.flag) group.add(mark(FLAG_MARK, team.flag, colour, `${team.name} flag`));
    if (team.base) group.add(mark(BASE_MARK, team.base, colour, `${team.name} base`));
    if (team.flag) {
      const pole = new THREE.Mesh(new THREE.BoxGeometry(0.2, 4, 0.2), basic({ color: 0xf0f0f0 }));
      pole.position.copy(abovePlace(team.flag, 2));
      const cloth = new THREE.Mesh(new THREE.BoxGeometry(1.6, 1, 0.1), basic({ color: colour }));
      cloth.position.copy(abovePlace(team.flag, 3.4)).add(new THREE.Vector3(0.9, 0, 0));
      group.add(pole, cloth);
    }
    if (team.base) {
      const plate = new THREE.Mesh(new THREE.BoxGeometry(3, 0.3, 3), basic({ color: colour, transparent: true, opacity: 0.8 }));
      plate.position.copy(abovePlace(team.base, 0.15));
      group.add(plate);
    }
  }
  return group;
}

function islands(analysis) {
  const group = new THREE.Group();
  const list = analysis.islands || [];
  if (list.length === 0) return group;
  // The largest (first) stands out; the rest are fainter.
  const [first, ...rest] = list;
  const box = (island) => boxEdges([island.min[0], island.min[1], island.min[2] + 1], [island.max[0] + 1, island.max[1] + 1, island.max[2] + 4]);
  group.add(lines(box(first), ISLAND_COLOUR));
  if (rest.length > 0) group.add(lines(rest.flatMap(box), ISLAND_COLOUR, { opacity: 0.55 }));
  return group;
}

function routes(analysis) {
  const group = new THREE.Group();
  for (const team of analysis.teams || []) {
    const colour = new THREE.Color(TEAM_COLOURS[team.name] ?? 0xffffff);
    const runs = [
      [team.routes?.attack || [], colour],
      [team.routes?.capture || [], colour.clone().lerp(new THREE.Color(0xffffff), 0.55)],
    ];
    for (const [run, c] of runs) {
      if (run.length < 2) continue;
      const points = run.flatMap((place) => abovePlace(place, 0.6).toArray());
      group.add(lines(points, c, { strip: true, depthTest: false }));
    }
  }
  return group;
}

// The overlay groups for analysis (the page's JSON) or, without one, empty groups.
export function makeOverlays(analysis) {
  const groups = { areas: new THREE.Group(), spawns: new THREE.Group(), entities: new THREE.Group(), islands: new THREE.Group(), routes: new THREE.Group() };
  if (analysis) {
    groups.areas = startAreas(analysis);
    groups.spawns = spawns(analysis);
    groups.entities = entities(analysis);
    groups.islands = islands(analysis);
    groups.routes = routes(analysis);
  }
  return groups;
}

// Where the marks of flags and bases drawn stand, read back from the marks: {'blue flag': [x, y,
// z], 'green base': ..., ...} in tools' coordinates, the voxel stood on.
export function drawnEntities(groups) {
  const found = {};
  for (const object of groups.entities.children) {
    if (!object.name) continue;
    const p = object.position;
    found[object.name] = [Math.floor(p.x), Math.floor(p.z), Math.round(p.y - 1 - MARK_LIFT)];
  }
  return found;
}

// Where the spawn markers drawn stand, read back from the markers themselves: {team: [[x, y, z],
// ...]} in tools' coordinates, the voxel stood on.
export function drawnSpawns(groups) {
  const found = {};
  const matrix = new THREE.Matrix4();
  const p = new THREE.Vector3();
  for (const markers of groups.spawns.children) {
    const list = [];
    for (let i = 0; i < markers.count; ++i) {
      markers.getMatrixAt(i, matrix);
      p.setFromMatrixPosition(matrix);
      list.push([Math.floor(p.x), Math.floor(p.z), Math.round(p.y - 1 - SPAWN_LIFT)]);
    }
    found[markers.name] = list;
  }
  return found;
}
