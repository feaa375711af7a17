// Makes the shipped copy of the staged front end: the same files, but with its js/ tree
// replaced by an esbuild bundle, so the main page loads a few minified modules instead of
// some thirty (each one a request to the host's asset scheme, parsed and linked apart).
// The asset packer reads the bundled folder; the tests in Chromium keep the staged one.
//
// usage: node bundle-frontend.mjs <staged folder> <bundled folder>
//
// The entry points keep their paths (js/core/main.js is what index.html loads), and the
// modules other code imports by path stay importable there: shared code is split into chunk
// files that every entry imports, so `import('./js/data/state.js')` gives the very instance
// the page runs on. No source maps are made.
import { cpSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { build } from 'esbuild';

// The modules the host tests and benchmarks reach by path: the boot, the state, storage, the
// settings, the page's own road for a saved change, and the printing of a report to PDF.
const ENTRY_POINTS = [
  'js/core/main.js',
  'js/data/state.js',
  'js/services/databaseService.js',
  'js/core/config.js',
  'js/data/savedChange.js',
  'js/ui/printReport.js',
];

const [staged, out] = process.argv.slice(2);
if (!staged || !out) {
  console.error('usage: node bundle-frontend.mjs <staged folder> <bundled folder>');
  process.exit(2);
}
for (const entry of ENTRY_POINTS) {
  if (!existsSync(join(staged, entry))) {
    console.error(`bundle-frontend: ${entry} is missing from ${staged}`);
    process.exit(1);
  }
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
cpSync(staged, out, { recursive: true, filter: (source) => source !== join(staged, 'js') });

await build({
  entryPoints: ENTRY_POINTS.map((entry) => join(staged, entry)),
  outbase: join(staged, 'js'),
  outdir: join(out, 'js'),
  bundle: true,
  splitting: true,
  format: 'esm',
  minify: true,
  sourcemap: false,
  chunkNames: 'chunks/[name]-[hash]',
  logLevel: 'warning',
});
