// Meshes the map in a pool of web workers, a slab of columns each, so that the page stays
// responsive while it loads. Where no worker can be started the slabs are meshed here.
import workerSource from 'mesh-worker-source';
import { cutSlab, meshColumns } from './mesher.js';

const SLAB_COLUMNS = 64; // columns of x per slab: 8 slabs, each drawn as a mesh of its own

function startWorkers(count) {
  let url = null;
  try {
    url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    const workers = [];
    for (let i = 0; i < count; ++i) workers.push(new Worker(url));
    return workers;
  } catch {
    return [];
  } finally {
    // A worker keeps its script once started.
    if (url) URL.revokeObjectURL(url);
  }
}

// Meshes map ({solid, color}); resolves to {meshes, where}: one mesh per slab, {x0, x1, quads,
// positions, shades, indices}, in order of x, and where they were made ('workers' or 'page').
export function meshMap(map) {
  const jobs = [];
  for (let x0 = 0; x0 < 512; x0 += SLAB_COLUMNS) jobs.push({ x0, x1: x0 + SLAB_COLUMNS });
  const cores = typeof navigator !== 'undefined' && navigator.hardwareConcurrency ? navigator.hardwareConcurrency : 2;
  const workers = startWorkers(Math.max(1, Math.min(4, cores - 1)));
  if (workers.length === 0) {
    return Promise.resolve({ meshes: jobs.map(({ x0, x1 }) => ({ x0, x1, ...meshColumns(cutSlab(map, x0, x1), x0, x1) })), where: 'page' });
  }
  return new Promise((resolve) => {
    const results = new Array(jobs.length);
    let next = 0;
    let done = 0;
    let failed = false;
    const give = (worker) => {
      if (next >= jobs.length) return;
      const job = next++;
      const { x0, x1 } = jobs[job];
      const slab = cutSlab(map, x0, x1);
      worker.postMessage({ job, slab, x0, x1 }, [slab.solid.buffer]);
    };
    for (const worker of workers) {
      worker.onmessage = (event) => {
        if (failed) return;
        const { job, mesh } = event.data;
        results[job] = { ...jobs[job], ...mesh };
        done += 1;
        if (done === jobs.length) {
          for (const w of workers) w.terminate();
          resolve({ meshes: results, where: 'workers' });
        } else {
          give(worker);
        }
      };
      // A browser that starts the workers but will not run them (a page from file:// is
      // treated strictly by some): the slabs not yet back are meshed here.
      worker.onerror = (event) => {
        event.preventDefault();
        if (failed) return;
        failed = true;
        for (const w of workers) w.terminate();
        jobs.forEach(({ x0, x1 }, job) => {
          if (!results[job]) results[job] = { x0, x1, ...meshColumns(cutSlab(map, x0, x1), x0, x1) };
        });
        resolve({ meshes: results, where: 'page' });
      };
      give(worker);
    }
  });
}
