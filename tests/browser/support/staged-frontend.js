// The staged front end (sources of src/ with Font Awesome and the compiled Tailwind CSS).
// ctest points VEYRA_STAGED_DIR at the build's staged folder; without it the folder is
// staged once per test process into a temporary directory, removed at exit.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from './paths.js';

let staging = null;

export function stagedFrontendDir() {
  if (process.env.VEYRA_STAGED_DIR) return Promise.resolve(process.env.VEYRA_STAGED_DIR);
  staging ??= stageIntoTempDir();
  return staging;
}

async function stageIntoTempDir() {
  const tempRoot = mkdtempSync(join(tmpdir(), 'veyra-staged-'));
  process.on('exit', () => rmSync(tempRoot, { recursive: true, force: true }));
  const out = join(tempRoot, 'frontend');
  await promisify(execFile)(process.execPath, [join(repoRoot, 'host', 'tools', 'stage-frontend.mjs'), repoRoot, out]);
  return out;
}
