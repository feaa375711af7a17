// Start-up and the window rules of the real executable: which window the user sees
// first, the windows' geometry and decorations, and when the process ends.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { assertStaysAlive, createProfile, launchDriver, launchShipped } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN, RECOVERY_KEY } from './support/fixtures.js';
import { waitFor, withTimeout } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE, offCentre, outerRect } from './support/windows.js';
import {
  closeWindow,
  frameExtents,
  geometry,
  motifDecorations,
  netWmState,
  resizeWindow,
  visibleWindows,
  waitForNoWindow,
  waitForWindow,
} from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

describe('start-up without a settings file', () => {
  let profile;
  let app;
  let mainWindow;
  before(async () => {
    profile = createProfile();
    app = launchShipped({ display, profile });
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('shows the main window, closes the gate and keeps running', async () => {
    mainWindow = await waitForWindow(display, MAIN_TITLE);
    await waitForNoWindow(display, GATE_TITLE);
    await assertStaysAlive(app);
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), [mainWindow]);
    assert.equal(profile.readSettings(), null, 'start-up must not write a settings file');
  });

  test('opens the main window centred at 1280×650 (its minimum height beats the configured 630)', async () => {
    const size = await geometry(display, mainWindow);
    assert.deepEqual([size.width, size.height], [1280, 650]);
    // GTK centres the window itself; openbox then hangs its frame around that spot.
    const [left, right, top, bottom] = await frameExtents(display, mainWindow);
    const { dx, dy } = offCentre(size);
    assert.ok(dx <= Math.max(left, right, 1) && dy <= Math.max(top, bottom, 1), `main window off centre by ${dx}, ${dy}`);
  });

  test('does not let the main window be made smaller than 940×650', async () => {
    await resizeWindow(display, mainWindow, 500, 300);
    const size = await waitFor('the main window to take its new size', async () => {
      const now = await geometry(display, mainWindow);
      return now.width !== 1280 ? now : undefined;
    });
    assert.deepEqual([size.width, size.height], [940, 650]);

    await resizeWindow(display, mainWindow, 1000, 700);
    await waitFor('the main window to grow again', async () => {
      const now = await geometry(display, mainWindow);
      return now.width === 1000 && now.height === 700;
    });
  });

  test('closing the main window ends the application with exit code 0', async () => {
    await closeWindow(display, mainWindow);
    const end = await withTimeout(app.exited, 10000, 'the application to end');
    assert.deepEqual(end, { code: 0, signal: null });
  });
});

describe('start-up with a PIN in the settings file', () => {
  let profile;
  let app;
  let gate;
  before(async () => {
    profile = createProfile();
    profile.writeSettings(LOCKED_SETTINGS);
    app = await launchDriver({ display, profile });
    gate = await waitForWindow(display, GATE_TITLE);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('shows only the gate: 420×500, centred, undecorated and above other windows', async () => {
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
    const box = await geometry(display, gate);
    assert.deepEqual([box.width, box.height], [420, 500]);
    const outer = await outerRect(display, gate);
    assert.deepEqual([outer.width, outer.height], [420, 500], 'the gate must have no frame');
    const { dx, dy } = offCentre(outer);
    assert.ok(dx <= 1 && dy <= 1, `gate off centre by ${dx}, ${dy}`);
    assert.equal(await motifDecorations(display, gate), 0, 'the gate asks for no decorations');
    assert.ok((await netWmState(display, gate)).includes('_NET_WM_STATE_ABOVE'), 'the gate stays above');
  });

  test('has booted the main page while its window stays hidden', async () => {
    await app.waitForPage('main', '/index.html');
    const page = await app.run('main', () => ({
      title: document.title,
      url: location.href,
      visibility: document.visibilityState,
    }));
    assert.deepEqual(page, { title: 'Veyra', url: 'veyra://app/index.html', visibility: 'hidden' });
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
  });
});

test('closing the gate while the main window is hidden ends the application with exit code 0', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  const app = launchShipped({ display, profile });
  defer(() => app.stop());

  const gate = await waitForWindow(display, GATE_TITLE);
  await closeWindow(display, gate);
  const end = await withTimeout(app.exited, 10000, 'the application to end');
  assert.deepEqual(end, { code: 0, signal: null });
  assert.equal(profile.readSettings().toString(), LOCKED_SETTINGS, 'the settings file is left as it was');
});

test('a PIN set from the main page is saved in the settings folder and locks the next start', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  // Without a PIN the gate is never made: no window, view or page of it to load and close.
  await assert.rejects(
    app.run('pin', () => true),
    /no window pin/,
  );
  await app.waitForPage('main', '/index.html');
  await app.run(
    'main',
    async (pin, key) => {
      await window.hostBridge.invoke('set_pin', { newPin: pin });
      await window.hostBridge.invoke('set_recovery_key_hash', { recoveryKey: key });
      return true;
    },
    PIN,
    RECOVERY_KEY,
  );
  await app.stop();

  // The folder is made on the first save; the file has the fixed four-line layout.
  const hash = '"\\$2b\\$04\\$[./A-Za-z0-9]{53}"';
  assert.match(
    profile.readSettings().toString(),
    new RegExp(`^\\{\\n  "pin_hash": ${hash},\\n  "recovery_key_hash": ${hash}\\n\\}$`),
  );

  const next = launchShipped({ display, profile });
  defer(() => next.stop());
  await waitForWindow(display, GATE_TITLE);
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
});
