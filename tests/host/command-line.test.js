// The executable's command line: the informational options answer without a display
// and without touching the user's folders; anything else is refused before start-up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { createProfile } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { shippedExecutable } from './support/paths.js';
import { patient } from '../patience.js';

// Runs the executable with no display at all and returns its exit code and output.
function runWith(args, profile) {
  const env = { ...process.env, ...profile.env };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY']) delete env[name];
  return new Promise((resolve) => {
    execFile(shippedExecutable, args, { env, timeout: patient(15000) }, (error, stdout, stderr) => {
      resolve({ code: error ? error.code : 0, stdout, stderr });
    });
  });
}

const cases = [
  { args: ['--version'], code: 0, stdout: /^Veyra 4\.6\.2\n$/, stderr: /^$/ },
  { args: ['-V'], code: 0, stdout: /^Veyra 4\.6\.2\n$/, stderr: /^$/ },
  { args: ['--help'], code: 0, stdout: /^Uso: veyra \[OPÇÃO\]\n[\s\S]*-h, --help[\s\S]*-V, --version[^\n]*\n$/, stderr: /^$/ },
  {
    args: ['--versão'],
    code: 2,
    stdout: /^$/,
    stderr: /^veyra: opção desconhecida: --versão\nUse "veyra --help" para ver as opções\.\n$/,
  },
  { args: ['--version', '--bogus'], code: 2, stdout: /^$/, stderr: /^veyra: opção desconhecida: --bogus\n/ },
  { args: ['backup.json'], code: 2, stdout: /^$/, stderr: /^veyra: argumento inesperado: backup\.json\n/ },
];

for (const { args, code, stdout, stderr } of cases) {
  test(`veyra ${args.join(' ')} exits ${code}`, async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const result = await runWith(args, profile);
    assert.equal(result.code, code, `stderr: ${result.stderr}`);
    assert.match(result.stdout, stdout);
    assert.match(result.stderr, stderr);
    // Nothing was started: no settings, no data lock, no web-view folders.
    for (const folder of [profile.configHome, profile.dataHome, profile.cacheHome]) {
      assert.deepEqual(existsSync(folder) ? readdirSync(folder) : [], [], folder);
    }
  });
}
