// Without any display the shipped executable cannot show its windows: it must end at
// once with a non-zero exit code and say why in one line, rather than hang or crash.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchShipped } from './support/app.js';
import { withTimeout } from './support/wait.js';

test('with neither DISPLAY nor WAYLAND_DISPLAY the app exits non-zero with a one-line message', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const app = launchShipped({ display: null, profile });
  defer(() => app.stop());

  const end = await withTimeout(app.exited, 15000, 'the application to end');
  assert.equal(end.signal, null, `ended by ${end.signal}`);
  assert.notEqual(end.code, 0);
  const lines = app
    .stderr()
    .split('\n')
    .filter((line) => line.trim() !== '');
  assert.equal(lines.length, 1, `stderr: ${JSON.stringify(app.stderr())}`);
  assert.match(lines[0], /DISPLAY/);
  assert.equal(profile.readSettings(), null);
});
