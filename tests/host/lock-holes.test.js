// What the PIN lock and the command bridge must withstand: an address dropped on the gate,
// the gate's own script leaving its page, a save dialog asked for before unlock, a frame
// other than the page's top frame calling the host, a settings file with an unknown key
// holding a huge number, and hashes left behind by an interrupted save. Also the pages'
// Content-Security-Policy and the CDI address taken from VEYRA_DI_RATE_BASE_URL.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { statSync, writeFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchDriver } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN_HASH, RECOVERY_KEY_HASH } from './support/fixtures.js';
import { startJsonServer } from './support/http-server.js';
import { dragSourceExecutable } from './support/paths.js';
import { startProcess } from './support/processes.js';
import { delay, waitFor, withTimeout } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { geometry, visibleWindows, visibleWindowsOfProcess, waitForWindow, x } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

async function startLocked(defer, env = {}) {
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  const app = await launchDriver({ display, profile, env });
  defer(() => app.stop());
  const gate = await waitForWindow(display, GATE_TITLE);
  await app.waitForPage('pin', '/pin.html');
  return { profile, app, gate };
}

// The gate's page as it stands: where it is, and whether it is still the gate.
const gatePage = (app) =>
  app.run('pin', () => ({
    path: location.pathname,
    isGate: document.getElementById('pin-container') !== null,
    hasMainPage: document.getElementById('mainTitle') !== null,
  }));
const GATE_UNCHANGED = { path: '/pin.html', isGate: true, hasMainPage: false };

// The drag helper: a source window offering `address` and a probe window that takes drops.
async function startDragSource(defer, address) {
  const helper = startProcess(dragSourceExecutable, [address], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, DISPLAY: display.name, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' },
  });
  defer(() => helper.stop());
  const lines = [];
  createInterface({ input: helper.child.stdout }).on('line', (line) => lines.push(line));
  await waitFor('the drag helper to start', () => lines.includes('READY'));
  const windowCentre = async (title) => {
    const id = await waitForWindow(display, title);
    const box = await geometry(display, id);
    return { x: box.x + Math.round(box.width / 2), y: box.y + Math.round(box.height / 2) };
  };
  return { lines, source: await windowCentre('Veyra e2e drag source'), probe: await windowCentre('Veyra e2e drop probe') };
}

// Presses the left button at `from`, moves in small steps to `to` and releases there, as a
// hand does; the X server sends the drag protocol's messages to whatever lies below.
async function drag(from, to) {
  const move = (point) => x(display, 'xdotool', ['mousemove', '--sync', String(point.x), String(point.y)]);
  await move(from);
  await x(display, 'xdotool', ['mousedown', '1']);
  for (let step = 1; step <= 12; step += 1) {
    await move({ x: Math.round(from.x + ((to.x - from.x) * step) / 12), y: Math.round(from.y + ((to.y - from.y) * step) / 12) });
    await delay(40);
  }
  await move({ x: to.x + 3, y: to.y + 3 });
  await delay(300);
  await x(display, 'xdotool', ['mouseup', '1']);
}

describe('the PIN gate cannot be walked around', () => {
  test('an address dropped on the gate does not load the main page into it', async (t) => {
    const defer = cleanupFor(t);
    const { app, gate } = await startLocked(defer);
    const helper = await startDragSource(defer, 'veyra://app/index.html');

    // The drag itself works here: the probe window receives the address.
    await drag(helper.source, helper.probe);
    await waitFor('the probe to receive the drop', () => helper.lines.includes('DROPPED veyra://app/index.html'));

    const box = await geometry(display, gate);
    const endsBefore = helper.lines.filter((line) => line === 'END').length;
    await drag(helper.source, { x: box.x + Math.round(box.width / 2), y: box.y + 40 });
    await waitFor('the second drag to end', () => helper.lines.filter((line) => line === 'END').length > endsBefore);
    await delay(1500); // a navigation would have started by now
    assert.equal(helper.lines.filter((line) => line.startsWith('DROPPED')).length, 1, 'only the probe took a drop');
    assert.deepEqual(await gatePage(app), GATE_UNCHANGED);
    assert.deepEqual(await visibleWindows(display, GATE_TITLE), [gate]);
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
  });

  test('the gate page cannot navigate itself to another page, and the file dialogs are refused before unlock', async (t) => {
    const defer = cleanupFor(t);
    const { app } = await startLocked(defer);
    // The gate page itself runs under the security policy without a single refusal.
    assert.deepEqual(
      await app.run('pin', async () => {
        await document.fonts.ready;
        return { violations: window.__driverCspViolations, iconFont: document.fonts.check('16px "Font Awesome 7 Free"') };
      }),
      { violations: [], iconFont: true },
    );
    for (const target of ['veyra://app/index.html', './index.html', 'veyra://app/index.html?x=1', 'data:text/html,<p>x</p>']) {
      await app.run(
        'pin',
        (address) => {
          setTimeout(() => {
            location.href = address;
          }, 0);
          return true;
        },
        target,
      );
      await delay(1000);
      assert.deepEqual(await gatePage(app), GATE_UNCHANGED, target);
    }
    // The page's history offers no way out either.
    await app.run('pin', () => {
      history.back();
      return true;
    });
    await delay(500);
    assert.deepEqual(await gatePage(app), GATE_UNCHANGED);

    const outcome = await app.run('pin', () =>
      window.hostBridge
        .invoke('save_file_dialog', {
          defaultFilename: 'backup.json',
          data: '{}',
          filterName: 'Arquivo JSON',
          filterExtensions: ['json'],
        })
        .then(
          (result) => ({ result }),
          (error) => ({ error }),
        ),
    );
    assert.match(outcome.error ?? '', /Acesso negado/);
    const opened = await app.run('pin', () =>
      window.hostBridge.invoke('open_statement_file', null).then(
        (result) => ({ result }),
        (error) => ({ error }),
      ),
    );
    assert.match(opened.error ?? '', /Acesso negado/);
    await delay(500);
    assert.deepEqual(await visibleWindows(display, 'Salvar arquivo'), []);
    // No dialog of any title: the gate is the process's only window.
    assert.equal((await visibleWindowsOfProcess(display, app.pid)).length, 1);
  });
});

describe('only the top frame of the app may command the host', () => {
  test('a call from another frame is refused and the settings file stays as it was', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const app = await launchDriver({ display, profile });
    defer(() => app.stop());
    await app.waitForPage('main', '/index.html');

    const outcome = await app.run('main', async () => {
      const frame = document.createElement('iframe');
      document.body.append(frame);
      await new Promise((resolve) => setTimeout(resolve, 100));
      const handler = frame.contentWindow.webkit.messageHandlers.veyraHost;
      const call = (message) =>
        handler.postMessage(JSON.stringify(message)).then(
          (reply) => ({ reply }),
          (error) => ({ error: String(error?.message ?? error) }),
        );
      return {
        setPin: await call({ command: 'set_pin', args: { newPin: '9999' } }),
        guessedToken: await call({ token: '0'.repeat(32), command: 'set_pin', args: { newPin: '9999' } }),
      };
    });
    assert.match(outcome.setPin.error ?? '', /Origem não autorizada/);
    assert.match(outcome.guessedToken.error ?? '', /Origem não autorizada/);
    assert.equal(profile.readSettings(), null, 'no settings file was written');
    assert.equal(await app.run('main', () => window.hostBridge.invoke('get_pin_status')), false);
  });

  test('the pages run under their security policy: no foreign frames, no inline script, network only to the CDI origin', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const cdi = await startJsonServer({ valor: 14.9 });
    defer(() => cdi.close());
    const other = await startJsonServer({ other: true });
    defer(() => other.close());
    const app = await launchDriver({ display, profile, env: { VEYRA_DI_RATE_BASE_URL: `${cdi.url}/` } });
    defer(() => app.stop());
    await app.waitForPage('main', '/index.html');

    // The main page carries the CDI address, and the page's configuration takes it up.
    const page = await app.run('main', async () => ({
      search: location.search,
      base: (await import('./js/core/config.js')).DI_RATE_API_BASE_URL,
    }));
    assert.deepEqual(page, { search: `?diRateBaseUrl=${encodeURIComponent(cdi.url)}`, base: cdi.url });

    // Booting both pages met no refusal: styles, fonts, icons and modules are all the app's own.
    await app.run('main', () => import('./js/core/main.js').then((main) => main.appBoot));
    const looks = await app.run('main', async () => {
      await document.fonts.ready;
      return {
        violations: window.__driverCspViolations,
        iconFont: document.fonts.check('16px "Font Awesome 7 Free"'),
        tailwind: getComputedStyle(document.querySelector('.hidden') ?? document.body).display,
      };
    });
    assert.deepEqual(looks, { violations: [], iconFont: true, tailwind: 'none' });

    const refused = await app.run(
      'main',
      async (urls) => {
        window.__driverCspViolations.length = 0;
        const fetched = async (url) =>
          fetch(url).then(
            (response) => response.status,
            () => 'refused',
          );
        const frame = document.createElement('iframe');
        frame.src = 'data:text/html,<script>parent.postMessage(1, "*")</script>';
        document.body.append(frame);
        const script = document.createElement('script');
        script.textContent = 'window.__inlineRan = true;';
        document.body.append(script);
        const results = { cdi: await fetched(`${urls.cdi}/api/taxas/v1/cdi`), other: await fetched(`${urls.other}/x`) };
        await new Promise((resolve) => setTimeout(resolve, 300));
        return {
          ...results,
          inlineRan: window.__inlineRan === true,
          directives: [...new Set(window.__driverCspViolations.map((violation) => violation.directive))].sort(),
        };
      },
      { cdi: cdi.url, other: other.url },
    );
    assert.deepEqual(refused, {
      cdi: 200,
      other: 'refused',
      inlineRan: false,
      directives: ['connect-src', 'frame-src', 'script-src-elem'],
    });
    assert.equal(other.requests.length, 0);
  });
});

describe('the settings file', () => {
  test('an unknown key holding a huge number does not turn the lock off', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    profile.writeSettings(
      `{\n  "pin_hash": "${PIN_HASH}",\n  "recovery_key_hash": "${RECOVERY_KEY_HASH}",\n  "extra": 1e999999\n}`,
    );
    const app = await launchDriver({ display, profile });
    defer(() => app.stop());
    await waitForWindow(display, GATE_TITLE);
    await app.waitForPage('pin', '/pin.html');
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
    assert.equal(await app.run('pin', () => window.hostBridge.invoke('get_pin_status')), true);
    // The PIN is still the one that opens it (the gate's check: no page may check it otherwise
    // before unlock).
    assert.equal(await app.run('pin', () => window.hostBridge.invoke('verify_pin', { pin: '1234' })), true);
    await waitForWindow(display, MAIN_TITLE);
  });

  test("hashes left by an interrupted save are removed at start, and the folder is the user's alone", async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    profile.writeSettings(LOCKED_SETTINGS);
    const stale = join(profile.settingsDir, 'security-settings.json.Ab12Cd');
    writeFileSync(stale, LOCKED_SETTINGS);
    writeFileSync(join(profile.settingsDir, 'notes.txt'), 'kept');
    const app = await launchDriver({ display, profile });
    defer(() => app.stop());
    await waitForWindow(display, GATE_TITLE);
    await app.waitForPage('pin', '/pin.html');
    assert.deepEqual(readdirSync(profile.settingsDir).sort(), ['notes.txt', 'security-settings.json']);

    // Unlocked with the recovery key, a change is saved: file 0600 in a folder 0700.
    await app.run('pin', () => window.hostBridge.invoke('verify_recovery_key', { recoveryKey: 'VYR-K7MP-2QRS-T8UV-WXYZ' }));
    await withTimeout(
      app.run('pin', () => window.hostBridge.invoke('remove_pin')),
      10000,
      'remove_pin',
    );
    assert.equal(statSync(profile.settingsDir).mode & 0o777, 0o700);
    assert.equal(statSync(profile.settingsFile).mode & 0o777, 0o600);
    assert.match(profile.readSettings().toString(), /"pin_hash": null/);
  });
});
