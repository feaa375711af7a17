// A settings file the host cannot use, and a settings folder it cannot write: the app
// starts without a PIN and leaves the file alone; a change it cannot save fails with the
// system's message but stays in force for the rest of the run. Something other than a
// small file at the path is neither waited on nor replaced; a link to nothing is. The start
// makes the folder and the file private.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  readFileSync,
  statSync,
  symlinkSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { createProfile, launchDriver, launchShipped } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN, PIN_HASH, RECOVERY_KEY_HASH } from './support/fixtures.js';
import { waitFor } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { waitForNoWindow, waitForWindow } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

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

  const outcome = await app.run(
    'main',
    async (pin) => {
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
    },
    PIN,
  );

  assert.equal(outcome.before, false);
  // strerror's text for the failure of making a folder where a file stands.
  assert.ok(['Not a directory', 'File exists'].includes(outcome.error), `error text: ${JSON.stringify(outcome.error)}`);
  assert.equal(outcome.after, true, 'the new PIN stays in memory');
  assert.equal(outcome.verifies, true);
  assert.equal(readFileSync(profile.settingsDir, 'utf8'), 'not a folder');
});

// What lies at a path itself (a link is not followed): its kind and size.
function describePath(path) {
  const info = lstatSync(path);
  const kind = info.isFIFO() ? 'fifo' : info.isSymbolicLink() ? 'link' : info.isFile() ? 'file' : 'other';
  return { kind, size: info.size };
}

// Runs set_pin in the main page: 'saved', or the host's error text.
function setPin(app, pin) {
  return app.run(
    'main',
    async (newPin) => {
      try {
        await window.hostBridge.invoke('set_pin', { newPin });
        return 'saved';
      } catch (error) {
        return String(error);
      }
    },
    pin,
  );
}

// Read as a file, each of these would stall the start or take memory without bound.
const SPECIAL_FILES = [
  { name: 'a FIFO', make: (path) => execFileSync('mkfifo', [path]), error: 'File exists' },
  { name: 'a link to /dev/zero', make: (path) => symlinkSync('/dev/zero', path), error: 'File exists' },
  {
    name: 'a 200 MB file',
    make: (path) => {
      writeFileSync(path, LOCKED_SETTINGS);
      truncateSync(path, 200 * 2 ** 20);
    },
    error: 'File too large',
  },
];

describe('no small file at the settings path: the start goes on without a PIN and set_pin leaves the path as it is', () => {
  for (const { name, make, error } of SPECIAL_FILES) {
    test(name, async (t) => {
      const defer = cleanupFor(t);
      const profile = createProfile();
      defer(() => profile.remove());
      mkdirSync(profile.settingsDir);
      make(profile.settingsFile);
      const before = describePath(profile.settingsFile);
      const app = await launchDriver({ display, profile });
      defer(() => app.stop());
      await waitForWindow(display, MAIN_TITLE);
      await app.waitForPage('main', '/index.html');

      assert.equal(await setPin(app, PIN), error);
      assert.deepEqual(describePath(profile.settingsFile), before);
    });
  }
});

// Nothing can ever be written at these, so no count of wrong answers can be kept there.
const UNWRITABLE_ATTEMPTS = [
  { name: 'a FIFO', make: (path) => execFileSync('mkfifo', [path]), reason: (path) => `${path} não é um arquivo comum.` },
  {
    name: 'a folder',
    make: (path) => mkdirSync(join(path, 'inside'), { recursive: true }),
    reason: (path) => `há uma pasta em ${path}.`,
  },
  {
    name: 'a link to /dev/zero',
    make: (path) => symlinkSync('/dev/zero', path),
    reason: (path) => `${path} não é um arquivo comum.`,
  },
];

describe('an attempts file that can never be written: told in the gate, and no wait at any start', () => {
  for (const { name, make, reason } of UNWRITABLE_ATTEMPTS) {
    test(name, async (t) => {
      const defer = cleanupFor(t);
      const profile = createProfile();
      defer(() => profile.remove());
      profile.writeSettings(LOCKED_SETTINGS);
      make(profile.attemptsFile);
      const before = describePath(profile.attemptsFile);
      for (const start of [1, 2]) {
        const app = await launchDriver({ display, profile });
        defer(() => app.stop());
        await waitForWindow(display, GATE_TITLE);
        await app.waitForPage('pin', '/pin.html');
        const notice = await waitFor("the gate's notice", () =>
          app.run('pin', () => {
            const line = document.getElementById('lock-notice');
            return line.classList.contains('hidden') ? undefined : line.textContent;
          }),
        );
        assert.equal(
          notice,
          `Aviso: o arquivo de tentativas não pode ser gravado: ${reason(profile.attemptsFile)}`,
          `start ${start}`,
        );
        // The right PIN opens at once, without the wait a damaged record costs.
        assert.equal(await app.run('pin', (pin) => window.hostBridge.invoke('verify_pin', { pin }), PIN), true, `start ${start}`);
        await waitForWindow(display, MAIN_TITLE);
        await app.stop();
        assert.deepEqual(describePath(profile.attemptsFile), before, 'the path is left as it was');
      }
    });
  }

  test('a damaged record costs one wait, written over it, not one at every start', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    profile.writeSettings(LOCKED_SETTINGS);
    writeFileSync(profile.attemptsFile, '{"failures": 3,');
    const app = await launchDriver({ display, profile });
    defer(() => app.stop());
    await app.waitForPage('pin', '/pin.html');
    const answer = await app.run('pin', (pin) => window.hostBridge.invoke('verify_pin', { pin }), PIN);
    assert.ok(answer.waitSeconds > 0 && answer.waitSeconds <= 30, JSON.stringify(answer));
    const record = JSON.parse(readFileSync(profile.attemptsFile, 'utf8'));
    assert.equal(record.failures, 5);
    assert.equal(await app.run('pin', () => document.getElementById('lock-notice').classList.contains('hidden')), true);
    await app.stop();

    // A restart finds the same record and the same moment, not a new wait from now.
    const next = await launchDriver({ display, profile });
    defer(() => next.stop());
    await next.waitForPage('pin', '/pin.html');
    assert.deepEqual(JSON.parse(readFileSync(profile.attemptsFile, 'utf8')), record);
  });
});

test('a link to nothing at the settings path: set_pin puts the file in its place and the next start is locked', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  mkdirSync(profile.settingsDir);
  symlinkSync('moved-away.json', profile.settingsFile);
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await waitForWindow(display, MAIN_TITLE);
  await app.waitForPage('main', '/index.html');

  assert.equal(await setPin(app, PIN), 'saved');
  const info = lstatSync(profile.settingsFile);
  assert.ok(info.isFile(), 'a regular file replaced the link');
  assert.equal(info.mode & 0o777, 0o600);
  assert.match(JSON.parse(readFileSync(profile.settingsFile, 'utf8')).pin_hash, /^\$2b\$04\$/);
  assert.equal(existsSync(join(profile.settingsDir, 'moved-away.json')), false, 'nothing is made where the link led');
  await app.stop();

  const next = launchShipped({ display, profile });
  defer(() => next.stop());
  await waitForWindow(display, GATE_TITLE);
});

test('the start makes the settings folder and file private and leaves the content', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  chmodSync(profile.settingsDir, 0o755);
  chmodSync(profile.settingsFile, 0o644);
  const app = launchShipped({ display, profile });
  defer(() => app.stop());

  // The settings are read before any window is made.
  await waitForWindow(display, GATE_TITLE);
  assert.equal(statSync(profile.settingsDir).mode & 0o777, 0o700);
  assert.equal(statSync(profile.settingsFile).mode & 0o777, 0o600);
  assert.equal(profile.readSettings().toString(), LOCKED_SETTINGS);
});
