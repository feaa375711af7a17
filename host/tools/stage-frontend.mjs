// Stages the front end into one folder: the sources of src/, the Font Awesome icons the
// pages use (cut from the npm package), the text font's files and the two compiled Tailwind
// style sheets. The host's asset packer and the browser tests both read this folder.
//
// usage: node stage-frontend.mjs <repo root> <output folder> [<build information JSON>]
// The build information (product, version, help-centre addresses) replaces the defaults
// of js/core/buildInfo.js.
import { cpSync, existsSync, mkdirSync, rmSync, copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { writeIconSubset } from './icon-subset.mjs';

const [root, out, buildInfoFile] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: node stage-frontend.mjs <repo root> <output folder>');
  process.exit(2);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
cpSync(join(root, 'src'), out, { recursive: true });

if (buildInfoFile) {
  const info = JSON.parse(readFileSync(buildInfoFile, 'utf8'));
  const keys = ['productName', 'version', 'updateUrl', 'supportWhatsapp', 'supportFormUrl', 'supportEmail'];
  const values = Object.fromEntries(keys.map((key) => [key, String(info[key] ?? '')]));
  writeFileSync(
    join(out, 'js', 'core', 'buildInfo.js'),
    '// Written by the build from its configuration (host/tools/stage-frontend.mjs).\n' +
      `export const BUILD_INFO = Object.freeze(${JSON.stringify(values, null, 2)});\n`,
  );
}

// Font Awesome: only the icons the pages use (css/icons.css and subset fonts in webfonts/).
try {
  await writeIconSubset(root, out);
} catch (error) {
  console.error(`stage-frontend: ${error.message}`);
  process.exit(1);
}

// The text font: the files css/fonts.css names, from the npm package, with its licence.
const fontPackage = join(root, 'node_modules', '@fontsource', 'inter');
const fontFiles = [...readFileSync(join(out, 'css', 'fonts.css'), 'utf8').matchAll(/url\(\.\.\/fonts\/([\w.-]+)\)/g)].map(
  (match) => match[1],
);
mkdirSync(join(out, 'fonts'), { recursive: true });
for (const file of fontFiles) {
  const source = join(fontPackage, 'files', file);
  if (!existsSync(source)) {
    console.error(`stage-frontend: css/fonts.css names ${file}, which @fontsource/inter does not hold`);
    process.exit(1);
  }
  copyFileSync(source, join(out, 'fonts', file));
}
copyFileSync(join(fontPackage, 'LICENSE'), join(out, 'fonts', 'LICENSE-Inter.txt'));

// Papa Parse, the CSV reader of the statement import: a classic script that sets window.Papa.
// Outside js/, which the shipped copy replaces by its bundle.
mkdirSync(join(out, 'vendor'), { recursive: true });
copyFileSync(join(root, 'node_modules', 'papaparse', 'papaparse.min.js'), join(out, 'vendor', 'papaparse.min.js'));

const tailwind = join(root, 'node_modules', '@tailwindcss', 'cli', 'dist', 'index.mjs');
for (const [input, output] of [
  ['main.css', 'tailwind.css'],
  ['pin.css', 'tailwind-pin.css'],
]) {
  execFileSync(
    process.execPath,
    [tailwind, '--minify', '-i', join(root, 'host', 'tools', 'tailwind', input), '-o', join(out, 'css', output)],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
}
