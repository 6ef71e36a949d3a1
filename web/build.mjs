// Builds the page's template: node web/build.mjs OUT.html
//
// The page's code is bundled with esbuild into one script, the mesher's worker inlined into
// it as a string (a page opened from file:// cannot load a separate worker file), and put
// into web/page.html. The template holds the marker <!--GARAGEGEN-DATA--> once, where
// `vxlpreview --web` puts the map and what the tools found about it.
import { build } from 'esbuild';
import { readFile, writeFile, rename } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const MARKER = '<!--GARAGEGEN-DATA-->';
const here = dirname(fileURLToPath(import.meta.url));

function fail(message) {
  process.stderr.write(`build.mjs: ${message}\n`);
  process.exit(1);
}

async function bundle(entry, plugins = []) {
  const result = await build({
    entryPoints: [join(here, 'src', entry)],
    bundle: true,
    format: 'iife',
    target: 'es2022',
    minify: true,
    legalComments: 'none',
    write: false,
    logLevel: 'silent',
    plugins,
  });
  return result.outputFiles[0].text;
}

// Lets the page import the worker's bundled code as a string: import source from 'mesh-worker-source'.
function workerSource(code) {
  return {
    name: 'mesh-worker-source',
    setup(b) {
      b.onResolve({ filter: /^mesh-worker-source$/ }, () => ({ path: 'mesh-worker-source', namespace: 'worker' }));
      b.onLoad({ filter: /.*/, namespace: 'worker' }, () => ({ contents: `export default ${JSON.stringify(code)};`, loader: 'js' }));
    },
  };
}

async function main() {
  const out = process.argv[2];
  if (!out || process.argv.length > 3) fail('usage: node web/build.mjs OUT.html');
  const worker = await bundle('mesh_worker.js');
  const page = await bundle('main.js', [workerSource(worker)]);
  // The script must neither end its element early nor hold the marker.
  if (/<\/script/i.test(page) || /<!--/.test(page)) fail('the bundle holds "</script" or "<!--"');
  const markup = await readFile(join(here, 'page.html'), 'utf8');
  const parts = markup.split('<!--GARAGEGEN-SCRIPT-->');
  if (parts.length !== 2) fail('web/page.html must hold <!--GARAGEGEN-SCRIPT--> once');
  const html = `${parts[0]}<script>${page}</script>${parts[1]}`;
  if (html.split(MARKER).length !== 2) fail(`the template must hold ${MARKER} once`);
  // Written beside the output and renamed, so that a build that fails leaves no half file.
  await writeFile(`${out}.part`, html);
  await rename(`${out}.part`, out);
}

main().catch((error) => fail(error.message));
