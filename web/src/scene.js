// The scene: draws the meshes the mesher made, coloured per fragment from the voxel texture,
// lit by a sun and the sky with the mesh's per-vertex ambient occlusion; the lid of the cut;
// the two cameras (the orbit view in perspective, the view from straight above orthographic).
// It only draws: what to draw comes from the mesher, the map and the overlays.
//
// Scene coordinates: X = x, Y = z (up), Z = y, tools' coordinates with z = 0 at the ground.
import * as THREE from 'three';

import { topFrame } from './top_frame.js';
import { reachColour } from './reach_legend.js';

export const BACKGROUND = 0x3c5064; // the preview pictures' background, for columns with nothing

const VOXEL_VERTEX = `
precision highp float;
precision highp int;
uniform mat4 modelViewMatrix;
uniform mat4 projectionMatrix;
in vec3 position;
in float shade;
out vec3 vPosition;
flat out int vDirection;
out float vOcclusion;
void main() {
  int s = int(shade + 0.5);
  vDirection = s / 4;
  vOcclusion = float(s - 4 * vDirection);
  vPosition = position;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

// A colour 0xRRGGBB as a GLSL vec3.
function vec3Of(colour) {
  return `vec3(${[16, 8, 0].map((shift) => (((colour >> shift) & 255) / 255).toFixed(6)).join(', ')})`;
}

// The shared lighting and the reach tint (in the reach legend's colours), for the voxels and
// the lid alike.
const LIGHTING = `
uniform bool flatColours;
uniform bool reachTint;
uniform vec3 sunDirection;
const vec3 SKY = vec3(0.62, 0.66, 0.72);
const vec3 GROUND = vec3(0.36, 0.34, 0.32);
const vec3 SUN = vec3(0.58, 0.55, 0.48);
vec3 lit(vec3 colour, vec3 normal, float occlusion) {
  vec3 sky = mix(GROUND, SKY, 0.5 + 0.5 * normal.y) * (0.5 + occlusion / 6.0);
  vec3 sun = SUN * max(dot(normal, sunDirection), 0.0) * (0.75 + occlusion / 12.0);
  return colour * (sky + sun);
}
// As the reach picture tints places: near-white both teams, blue, green, red neither; a top
// with no room to stand on it in dim grey.
vec3 noRoom(vec3 shaded) {
  float level = (28.0 + 70.0 * dot(shaded, vec3(0.30, 0.59, 0.11))) / 255.0;
  return vec3(level, level, level + 6.0 / 255.0);
}
vec3 reached(vec3 shaded, int flags) {
  vec3 tint = (flags & 12) == 12 ? ${vec3Of(reachColour('both'))}
            : (flags & 4) != 0 ? ${vec3Of(reachColour('blue'))}
            : (flags & 8) != 0 ? ${vec3Of(reachColour('green'))}
            : ${vec3Of(reachColour('neither'))};
  float brightness = dot(shaded, vec3(0.30, 0.59, 0.11));
  return tint * clamp(0.45 + 0.85 * brightness, 0.45, 1.0);
}`;

const VOXEL_FRAGMENT = `
precision highp float;
precision highp int;
precision highp sampler3D;
uniform sampler3D voxels;
uniform int cut;
${LIGHTING}
in vec3 vPosition;
flat in int vDirection;
in float vOcclusion;
out vec4 outColour;
const vec3 NORMALS[6] = vec3[6](vec3(1.0, 0.0, 0.0), vec3(-1.0, 0.0, 0.0), vec3(0.0, 0.0, 1.0),
                                vec3(0.0, 0.0, -1.0), vec3(0.0, 1.0, 0.0), vec3(0.0, -1.0, 0.0));
void main() {
  vec3 normal = NORMALS[vDirection];
  // The voxel behind the fragment: half a voxel back from the face.
  ivec3 v = clamp(ivec3(floor(vPosition - 0.5 * normal)), ivec3(0), ivec3(511, 63, 511));
  if (v.y > cut) discard;
  vec4 texel = texelFetch(voxels, ivec3(v.y, v.z, v.x), 0);
  if (flatColours) {
    outColour = vec4(texel.rgb, 1.0);
    return;
  }
  vec3 shaded = lit(texel.rgb, normal, vOcclusion);
  int flags = int(texel.a * 255.0 + 0.5);
  if (reachTint && vDirection == 4) shaded = (flags & 2) != 0 ? reached(shaded, flags) : noRoom(shaded);
  outColour = vec4(shaded, 1.0);
}`;

const LID_VERTEX = `
precision highp float;
uniform mat4 modelViewMatrix;
uniform mat4 projectionMatrix;
in vec3 position;
out vec2 vColumn;
void main() {
  vColumn = position.xz;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

const LID_FRAGMENT = `
precision highp float;
precision highp int;
uniform sampler2D lid;
${LIGHTING}
in vec2 vColumn;
out vec4 outColour;
void main() {
  vec4 texel = texelFetch(lid, clamp(ivec2(floor(vColumn)), ivec2(0), ivec2(511)), 0);
  if (texel.a < 0.5) discard;
  if (flatColours) {
    outColour = vec4(texel.rgb, 1.0);
    return;
  }
  // A voxel cut open has a solid one above it: no room to stand.
  vec3 shaded = lit(texel.rgb, vec3(0.0, 1.0, 0.0), 3.0);
  outColour = vec4(reachTint ? noRoom(shaded) : shaded, 1.0);
}`;

// The scene's state: {renderer, scene, world (the map's meshes), lid, overlays (a group), cameras,
// uniforms}. canvas: the element to draw into.
export function makeScene(canvas) {
  // Colours are the map's own bytes, drawn as they are: no colour space conversion anywhere.
  THREE.ColorManagement.enabled = false;
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: false });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(BACKGROUND, 1);
  // The overlays' materials carry the cut as a clipping plane.
  renderer.localClippingEnabled = true;
  renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
  const scene = new THREE.Scene();
  const uniforms = {
    voxels: { value: null },
    lid: { value: null },
    cut: { value: 63 },
    flatColours: { value: false },
    reachTint: { value: false },
    sunDirection: { value: new THREE.Vector3(0.45, 0.8, 0.3).normalize() },
  };
  const voxelMaterial = new THREE.RawShaderMaterial({
    glslVersion: THREE.GLSL3,
    vertexShader: VOXEL_VERTEX,
    fragmentShader: VOXEL_FRAGMENT,
    uniforms,
  });
  const lidMaterial = new THREE.RawShaderMaterial({
    glslVersion: THREE.GLSL3,
    vertexShader: LID_VERTEX,
    fragmentShader: LID_FRAGMENT,
    uniforms,
  });
  const lidGeometry = new THREE.PlaneGeometry(512, 512);
  lidGeometry.rotateX(-Math.PI / 2);
  lidGeometry.translate(256, 0, 256);
  const lid = new THREE.Mesh(lidGeometry, lidMaterial);
  lid.visible = false;
  lid.frustumCulled = false;
  scene.add(lid);
  const world = new THREE.Group();
  scene.add(world);
  const overlays = new THREE.Group();
  scene.add(overlays);

  const orbit = new THREE.PerspectiveCamera(50, 1, 0.1, 4000);
  orbit.position.set(256 + 250, 250, 256 + 330);
  const top = new THREE.OrthographicCamera(-256, 256, 256, -256, 1, 1000);
  // Straight down, x to the right and y down the window, as the top picture is drawn.
  top.up.set(0, 0, -1);
  top.position.set(256, 500, 256);
  top.lookAt(256, 0, 256);
  return { renderer, scene, world, lid, overlays, uniforms, voxelMaterial, cameras: { orbit, top }, texture: null };
}

// Puts the map's meshes (one per slab, as meshMap gives them) and its voxel texel bytes
// (voxelTexels) into the scene, replacing any map drawn before. Returns the triangle count.
export function setMap(state, meshes, texels) {
  for (const child of [...state.world.children]) {
    child.geometry.dispose();
    state.world.remove(child);
  }
  if (state.texture) state.texture.dispose();
  const texture = new THREE.Data3DTexture(texels, 64, 512, 512);
  texture.format = THREE.RGBAFormat;
  texture.type = THREE.UnsignedByteType;
  texture.minFilter = THREE.NearestFilter;
  texture.magFilter = THREE.NearestFilter;
  texture.unpackAlignment = 1;
  texture.colorSpace = THREE.NoColorSpace;
  texture.needsUpdate = true;
  state.texture = texture;
  state.uniforms.voxels.value = texture;
  let triangles = 0;
  for (const mesh of meshes) {
    if (mesh.quads === 0) continue;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(mesh.positions, 3));
    geometry.setAttribute('shade', new THREE.BufferAttribute(mesh.shades, 1));
    geometry.setIndex(new THREE.BufferAttribute(mesh.indices, 1));
    geometry.boundingBox = new THREE.Box3(new THREE.Vector3(mesh.x0, 0, 0), new THREE.Vector3(mesh.x1, 64, 512));
    geometry.boundingSphere = geometry.boundingBox.getBoundingSphere(new THREE.Sphere());
    state.world.add(new THREE.Mesh(geometry, state.voxelMaterial));
    triangles += mesh.quads * 2;
  }
  return triangles;
}

// Hides every voxel above height cut (0..63; 63 hides nothing) and closes the cut faces with the
// lid's texel bytes (cutLid), or none.
export function setCut(state, cut, lidTexels) {
  state.uniforms.cut.value = cut;
  if (state.uniforms.lid.value) state.uniforms.lid.value.dispose();
  state.uniforms.lid.value = null;
  state.lid.visible = false;
  if (cut >= 63 || !lidTexels) return;
  const texture = new THREE.DataTexture(lidTexels, 512, 512, THREE.RGBAFormat, THREE.UnsignedByteType);
  texture.minFilter = THREE.NearestFilter;
  texture.magFilter = THREE.NearestFilter;
  texture.colorSpace = THREE.NoColorSpace;
  texture.needsUpdate = true;
  state.uniforms.lid.value = texture;
  state.lid.position.y = cut + 1;
  state.lid.visible = true;
}

// Fits the cameras to the canvas' size: the top view shows the whole map across the shorter
// side of the part of the window that the panel leaves free (covered: the CSS pixels on the
// left under the panel, 0 when it is hidden), as topFrame says.
export function resize(state, covered = 0) {
  const canvas = state.renderer.domElement;
  const width = canvas.clientWidth || 1;
  const height = canvas.clientHeight || 1;
  state.renderer.setSize(width, height, false);
  const { orbit, top } = state.cameras;
  orbit.aspect = width / height;
  orbit.updateProjectionMatrix();
  Object.assign(top, topFrame(width, height, covered));
  top.updateProjectionMatrix();
}

export function draw(state, camera) {
  state.renderer.render(state.scene, camera);
}
