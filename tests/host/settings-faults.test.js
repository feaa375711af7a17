// A settings file the host cannot use, and a settings folder it cannot write: the app
// starts without a PIN and leaves the file alone; a change it cannot save fails with the
// system's message but stays in force for the rest of the run.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createProfile, launchDriver, launchShipped } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN, PIN_HASH, RECOVERY_KEY_HASH } from './support/fixtures.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { waitForNoWindow, waitForWindow } from './support/x11.js';

let display;
before(async () => { display = await startDisplay({ windowManager: true }); });
after(async () => { await display?.close(); });

// Each one holds a real PIN hash where a lenient reader would find it, so reading any of
// them as valid would show the gate.
const BAD_FILES = [
  { name: 'not JSON', content: `{ pin_hash: ${PIN_HASH} }` },
  { name: 'empty', content: '' },
  { name: 'truncated before the closing brace', content: LOCKED_SETTINGS.slice(0, LOCKED_SETTINGS.lastIndexOf('}')) },
  {
    name: 'a duplicated key',
    content: `{\n  "pin_hash": "${PIN_HASH}",\n  "pin_hash": "${PIN_HASH}",\n  "recovery_key_hash": null\n}`,
  },
  { name: 'garbage after the object', content: `${LOCKED_SETTINGS}x` },
  { name: 'a value of the wrong type', content: `{\n  "pin_hash": "${PIN_HASH}",\n  "recovery_key_hash": 5\n}` },
  { name: 'not an object', content: JSON.stringify([PIN_HASH, RECOVERY_KEY_HASH]) },
];

describe('an unusable settings file: start without a PIN, file untouched', () => {
  for (const { name, content } of BAD_FILES) {
    test(name, async (t) => {
      const defer = cleanupFor(t);
      const profile = createProfile();
      defer(() => profile.remove());
      profile.writeSettings(content);
      const app = launchShipped({ display, profile });
      defer(() => app.stop());

      await waitForWindow(display, MAIN_TITLE);
      await waitForNoWindow(display, GATE_TITLE);
      assert.ok(app.isRunning(), `the application ended (stderr: ${app.stderr().trim()})`);
      await app.stop();
      assert.deepEqual(profile.readSettings(), Buffer.from(content), 'the file must stay byte for byte');
    });
  }

  test('a folder where the file should be', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    mkdirSync(profile.settingsFile, { recursive: true });
    const app = launchShipped({ display, profile });
    defer(() => app.stop());

    await waitForWindow(display, MAIN_TITLE);
    await waitForNoWindow(display, GATE_TITLE);
    assert.ok(app.isRunning());
    assert.ok(statSync(profile.settingsFile).isDirectory());
  });
});

test('a settings folder that cannot be written: set_pin fails with the system message, the PIN stays set in memory', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  // A regular file where the settings folder belongs: no folder can be made there, not
  // even by root (for whom permission bits would not count).
  writeFileSync(profile.settingsDir, 'not a folder');
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await waitForWindow(display, MAIN_TITLE);
  await app.waitForPage('main', '/index.html');

  const outcome = await app.run('main', async (pin) => {
    const bridge = window.hostBridge;
    const before = await bridge.invoke('get_pin_status');
    let error = null;
    try {
      await bridge.invoke('set_pin', { newPin: pin });
    } catch (failure) {
      error = failure;
    }
    return {
      before,
      error,
      after: await bridge.invoke('get_pin_status'),
      verifies: await bridge.invoke('verify_pin_internal', { pin }),
    };
  }, PIN);

  assert.equal(outcome.before, false);
  // strerror's text for the failure of making a folder where a file stands.
  assert.ok(['Not a directory', 'File exists'].includes(outcome.error), `error text: ${JSON.stringify(outcome.error)}`);
  assert.equal(outcome.after, true, 'the new PIN stays in memory');
  assert.equal(outcome.verifies, true);
  assert.equal(readFileSync(profile.settingsDir, 'utf8'), 'not a folder');
});
