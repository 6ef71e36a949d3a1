// The mesher's worker: meshes the slab of columns it is sent and sends the buffers back.
//   in:  {job, slab: {x0, width, solid}, x0, x1}
//   out: {job, mesh: {quads, positions, shades, indices}}
import { meshColumns } from './mesher.js';

self.onmessage = (event) => {
  const { job, slab, x0, x1 } = event.data;
  const mesh = meshColumns(slab, x0, x1);
  self.postMessage({ job, mesh }, [mesh.positions.buffer, mesh.shades.buffer, mesh.indices.buffer]);
};
