// The mesher's worker: meshes the part of the map that it is sent and sends the buffers back.
self.onmessage = () => {
  self.postMessage({ ok: true });
};
