// The main page in a plain browser, for development: the staged front end served on
// 127.0.0.1 with the host bridge's substitute (dev/host-mock.js) standing in for the host.
// Serves build/frontend when a build has staged it (VEYRA_STAGED_DIR names another folder);
// otherwise stages the sources once into a temporary folder. Runs until stopped (Ctrl+C).
//
// usage: node dev/browser-page.mjs
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot } from '../tests/browser/support/paths.js';
import { stagedFrontendDir } from '../tests/browser/support/staged-frontend.js';
import { startStaticServer } from '../tests/browser/support/static-server.js';

const buildStage = join(repoRoot, 'build', 'frontend');
if (!process.env.VEYRA_STAGED_DIR && existsSync(join(buildStage, 'index.html'))) process.env.VEYRA_STAGED_DIR = buildStage;

const folder = await stagedFrontendDir();
const server = await startStaticServer(folder, { hostMock: true });
console.log(`Página principal (substituto do host): ${server.url}/index.html`);
console.log(`Servindo ${folder}; Ctrl+C encerra.`);
process.on('SIGINT', () => server.close().then(() => process.exit(0)));
