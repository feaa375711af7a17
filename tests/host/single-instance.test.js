// One Veyra per user: a second launch hands over to the running one (its window comes to
// the front, the launch exits 0) when a session bus is there, and is refused by the lock
// in the data folder when none is, so two processes never hold the user's data at once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver, launchShipped } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS } from './support/fixtures.js';
import { startSessionBus } from './support/session-bus.js';
import { waitFor, withTimeout } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { closeWindow, visibleWindows, waitForNoWindow, waitForWindow, x } from './support/x11.js';

let display;
let bus;
before(async () => {
  display = await startDisplay({ windowManager: true });
  bus = await startSessionBus();
});
after(async () => {
  await bus?.close();
  await display?.close();
});

const activeWindow = async () => Number((await x(display, 'xdotool', ['getactivewindow'])).trim());

// Iconifies the window and waits until it is no longer on screen.
async function minimize(id, title) {
  await x(display, 'xdotool', ['windowminimize', '--sync', String(id)]);
  await waitForNoWindow(display, title);
}

// A second launch with the same profile: it must end by itself within a few seconds.
async function secondLaunch(defer, profile, env) {
  const second = launchShipped({ display, profile, env });
  defer(() => second.stop());
  const end = await withTimeout(second.exited, 8000, 'the second launch to end');
  return { ...end, stderr: second.stderr() };
}

// The descriptions of the stored income entries, read by the page's own storage code.
const readEntries = async () => {
  const state = await (await import('./js/services/databaseService.js')).loadAppData();
  return state
    ? Object.keys(state)
        .filter((key) => key !== 'settings')
        .flatMap((year) => Object.values(state[year]).flatMap((month) => month.income.map((entry) => entry.description)))
    : null;
};

describe('with a session bus', () => {
  test('a second launch exits 0 and brings the main window back to the front; the data stays whole', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const first = await launchDriver({ display, profile, env: bus.env });
    defer(() => first.stop());
    await first.waitForPage('main', '/index.html');
    const mainWindow = await waitForWindow(display, MAIN_TITLE);

    // An entry saved by the first instance, as the page saves it.
    await first.run('main', async () => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      const state = await import('./js/data/state.js');
      const { saveAppData } = await import('./js/services/databaseService.js');
      const year = String(state.appData.settings.currentYear);
      state.appData[year][state.currentMonth].income.push({
        id: 'i-1',
        description: 'Salário de teste',
        amount: 1234.56,
        date: `${year}-01-05`,
        category: 'Salário',
        status: 'Recebido',
      });
      await saveAppData(state.appData);
      return true;
    });

    await minimize(mainWindow, MAIN_TITLE);
    const end = await secondLaunch(defer, profile, bus.env);
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null }, end.stderr);

    // The same window (no second one) is mapped again and is the active window.
    await waitFor(
      'the main window to be raised',
      async () =>
        (await visibleWindows(display, MAIN_TITLE)).join() === String(mainWindow) && (await activeWindow()) === mainWindow,
    );
    assert.ok(first.isRunning());

    // Both closed: the first instance's entry is intact at the next start.
    await closeWindow(display, mainWindow);
    const firstEnd = await withTimeout(first.exited, 15000, 'the first instance to end');
    assert.equal(firstEnd.code, 0);
    const again = await launchDriver({ display, profile, env: bus.env });
    defer(() => again.stop());
    await again.waitForPage('main', '/index.html');
    assert.deepEqual(await again.run('main', readEntries), ['Salário de teste']);
  });

  test('while locked, a second launch brings the PIN gate forward and never the main window', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    profile.writeSettings(LOCKED_SETTINGS);
    const first = launchShipped({ display, profile, env: bus.env });
    defer(() => first.stop());
    const gate = await waitForWindow(display, GATE_TITLE);
    await minimize(gate, GATE_TITLE);

    const end = await secondLaunch(defer, profile, bus.env);
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null }, end.stderr);
    await waitFor(
      'the gate to be raised',
      async () => (await visibleWindows(display, GATE_TITLE)).join() === String(gate) && (await activeWindow()) === gate,
    );
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), [], 'the main window stays hidden');
    assert.ok(first.isRunning());
  });
});

describe('without a session bus', () => {
  test('the lock in the data folder refuses a second holder and says so', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const first = launchShipped({ display, profile });
    defer(() => first.stop());
    const mainWindow = await waitForWindow(display, MAIN_TITLE);

    const end = await secondLaunch(defer, profile);
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 1, signal: null });
    assert.equal(
      end.stderr,
      `veyra: o Veyra já está aberto (processo ${first.child.pid}) com os dados de ${profile.dataHome}/br.com.veyra; ` +
        'feche-o antes de abrir outro.\n',
    );
    assert.ok(first.isRunning());
    assert.deepEqual(await visibleWindows(display, MAIN_TITLE), [mainWindow]);

    // Once the first has ended, the next launch takes the lock.
    await closeWindow(display, mainWindow);
    await withTimeout(first.exited, 15000, 'the first instance to end');
    const next = launchShipped({ display, profile });
    defer(() => next.stop());
    await waitForWindow(display, MAIN_TITLE);
    assert.ok(next.isRunning());
  });
});
