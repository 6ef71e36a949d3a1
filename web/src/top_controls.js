// The controls of the view from straight above: any drag pans, the wheel zooms about the
// cursor. The camera keeps looking straight down, x to the right and y down the window.
//   camera: an orthographic camera looking down -Y with up -Z; onChange: called after each move.
export function makeTopControls(camera, element, onChange) {
  const controls = { enabled: false };
  let dragging = null;
  // Scene units per CSS pixel at the camera's zoom.
  const unitsPerPixel = () => (camera.right - camera.left) / camera.zoom / (element.clientWidth || 1);
  element.addEventListener('pointerdown', (event) => {
    if (!controls.enabled) return;
    dragging = { x: event.clientX, y: event.clientY };
    element.setPointerCapture(event.pointerId);
  });
  element.addEventListener('pointermove', (event) => {
    if (!controls.enabled || dragging === null) return;
    const k = unitsPerPixel();
    camera.position.x -= (event.clientX - dragging.x) * k;
    camera.position.z -= (event.clientY - dragging.y) * k;
    dragging = { x: event.clientX, y: event.clientY };
    onChange();
  });
  const stop = () => {
    dragging = null;
  };
  element.addEventListener('pointerup', stop);
  element.addEventListener('pointercancel', stop);
  element.addEventListener('contextmenu', (event) => {
    if (controls.enabled) event.preventDefault();
  });
  element.addEventListener('wheel', (event) => {
    if (!controls.enabled) return;
    event.preventDefault();
    const rect = element.getBoundingClientRect();
    const k = unitsPerPixel();
    // The point under the cursor stays under it.
    const dx = (event.clientX - rect.left - rect.width / 2) * k;
    const dz = (event.clientY - rect.top - rect.height / 2) * k;
    const factor = Math.exp(-event.deltaY * 0.0015);
    const zoom = Math.min(64, Math.max(0.25, camera.zoom * factor));
    const ratio = camera.zoom / zoom;
    camera.position.x += dx - dx * ratio;
    camera.position.z += dz - dz * ratio;
    camera.zoom = zoom;
    camera.updateProjectionMatrix();
    onChange();
  }, { passive: false });
  // Back to the whole map.
  controls.reset = () => {
    camera.position.set(256, 500, 256);
    camera.zoom = 1;
    camera.updateProjectionMatrix();
  };
  return controls;
}
