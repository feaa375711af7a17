// The PIN gate of the real executable, used with X key and mouse events: the right
// PIN, a wrong one, recovery with the recovery key, and how the gate looks.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { assertStaysAlive, createProfile, launchDriver, launchShipped } from './support/app.js';
import { startDisplay } from './support/display.js';
import { readFileSync, writeFileSync } from 'node:fs';
import { LOCKED_SETTINGS, PIN, RECOVERY_KEY, attemptsText, settingsText } from './support/fixtures.js';
import { clickInGate, gateState, typePin } from './support/gate.js';
import { waitFor } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { pressKeys, screenshot, typeText, visibleWindows, waitForNoWindow, waitForWindow, x } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

// A locked profile and the driver started on it, showing the gate; `defer` takes their teardown.
// `attempts`, when given, is the record of wrong answers the host finds at start.
async function startLocked(defer, env = {}, attempts = null) {
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  if (attempts) writeFileSync(profile.attemptsFile, attemptsText(attempts));
  const app = await launchDriver({ display, profile, env });
  defer(() => app.stop());
  const gate = await waitForWindow(display, GATE_TITLE);
  return { profile, app, gate };
}

test('the right PIN and Enter show the main window and close the gate; the app keeps running', async (t) => {
  const defer = cleanupFor(t);
  const { profile, app, gate } = await startLocked(defer);
  await typePin(display, app, gate, PIN);
  await pressKeys(display, 'Return');

  await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
  await assertStaysAlive(app);
  assert.equal(await app.run('main', () => document.visibilityState), 'visible');
  assert.equal(profile.readSettings().toString(), LOCKED_SETTINGS, 'unlocking writes nothing');
});

test('the gate takes the PIN typed without a click: the first box has the focus when it opens', async (t) => {
  const defer = cleanupFor(t);
  const { app, gate } = await startLocked(defer);
  // The window manager gives the new window the keyboard; nothing is clicked.
  await waitFor(
    'the gate window to have the keyboard focus',
    async () => Number((await x(display, 'xdotool', ['getwindowfocus'])).trim()) === gate,
  );
  await waitFor('the first box to have the focus', async () => (await gateState(app)).focusedBox === 0);
  for (const [index, digit] of [...PIN].entries()) {
    await pressKeys(display, digit);
    const expectedFocus = Math.min(index + 1, PIN.length - 1);
    await waitFor(`digit ${index + 1} to land and the focus to move`, async () => {
      const state = await gateState(app);
      return state.boxes[index] === digit && state.focusedBox === expectedFocus;
    });
  }
  await pressKeys(display, 'Return');
  await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
});

test('a wrong PIN keeps the gate, says so and empties the boxes with the focus in the first', async (t) => {
  const defer = cleanupFor(t);
  const { app, gate } = await startLocked(defer);
  await typePin(display, app, gate, '1235');
  assert.equal((await gateState(app)).buttonDisabled, false);
  await pressKeys(display, 'Return');

  const state = await waitFor('the gate to answer the wrong PIN', async () => {
    const now = await gateState(app);
    return now.message !== '' ? now : undefined;
  });
  assert.deepEqual(state, {
    boxes: ['', '', '', ''],
    focusedBox: 0,
    focusedId: '',
    message: 'PIN Incorreto!',
    messageGreen: false,
    buttonDisabled: true,
  });
  assert.deepEqual(await visibleWindows(display, GATE_TITLE), [gate]);
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
  assert.ok(app.isRunning());
  await screenshot(display, gate, 'host-gate-wrong-pin');
});

test('the right recovery key removes the lock and, after its message, shows the main window', async (t) => {
  const defer = cleanupFor(t);
  const { profile, app, gate } = await startLocked(defer);
  await clickInGate(display, app, gate, '#forgot-pin-link');
  await waitFor('the recovery field to take the focus', async () => (await gateState(app)).focusedId === 'recovery-key-input');
  // Typed as a hurried user might: lower case, spaces around; the page trims and upper-cases.
  await typeText(display, `  ${RECOVERY_KEY.toLowerCase()} `);
  await pressKeys(display, 'Return');

  const state = await waitFor('the success message', async () => {
    const now = await gateState(app);
    return now.message.startsWith('Sucesso') ? now : undefined;
  });
  assert.equal(state.message, 'Sucesso! A segurança foi removida. A aceder à aplicação...');
  assert.equal(state.messageGreen, true);
  // The lock is gone from the file before the main window shows: both values null.
  assert.equal(profile.readSettings().toString(), settingsText({ pinHash: null, recoveryKeyHash: null }));
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), [], 'the message stays for 2 s first');
  await screenshot(display, gate, 'host-gate-recovered');

  await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
  await assertStaysAlive(app);
  await app.stop();

  // The next start has no lock to show.
  const next = launchShipped({ display, profile });
  defer(() => next.stop());
  await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
});

describe('wrong answers in a row: the wait the host keeps across restarts', () => {
  const minutesFromNow = (minutes) => new Date(Date.now() + minutes * 60000);
  const cases = [
    {
      name: 'while a wait runs not even the right PIN is checked',
      attempts: { failures: 7, nextAttempt: minutesFromNow(10) },
      pin: PIN,
      message: /^Muitas tentativas\. Tente novamente em (10 min|9 min \d+ s)\.$/,
      failuresAfter: 7,
    },
    {
      name: 'the fifth wrong PIN starts a wait of 30 s',
      attempts: { failures: 4, nextAttempt: minutesFromNow(-1) },
      pin: '9999',
      message: /^Muitas tentativas\. Tente novamente em ([12]\d|30) s\.$/,
      failuresAfter: 5,
    },
    {
      name: 'after the wait the right PIN opens and clears the count',
      attempts: { failures: 9, nextAttempt: minutesFromNow(-1) },
      pin: PIN,
      message: null,
      failuresAfter: 0,
    },
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const defer = cleanupFor(t);
      const { profile, app, gate } = await startLocked(defer, {}, c.attempts);
      await typePin(display, app, gate, c.pin);
      await pressKeys(display, 'Return');

      if (c.message) {
        const state = await waitFor('the gate to show the wait', async () => {
          const now = await gateState(app);
          return now.message.startsWith('Muitas') ? now : undefined;
        });
        assert.match(state.message, c.message);
        assert.equal(state.buttonDisabled, true);
        assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);
      } else {
        await waitForWindow(display, MAIN_TITLE);
        await waitForNoWindow(display, GATE_TITLE);
      }
      assert.equal(JSON.parse(readFileSync(profile.attemptsFile, 'utf8')).failures, c.failuresAfter);
    });
  }
});

test('a wait further ahead than the longest one (a clock set back) is brought to 15 min, in the file too', async (t) => {
  const defer = cleanupFor(t);
  const farAhead = new Date(Date.now() + 24 * 3600 * 1000);
  const { profile, app, gate } = await startLocked(defer, {}, { failures: 8, nextAttempt: farAhead });
  const record = JSON.parse(readFileSync(profile.attemptsFile, 'utf8'));
  assert.equal(record.failures, 8);
  const ahead = record.next_attempt - Date.now() / 1000;
  assert.ok(ahead > 800 && ahead <= 900, `the file's wait is ${ahead} s`);
  await typePin(display, app, gate, PIN);
  await pressKeys(display, 'Return');
  const state = await waitFor('the gate to show the wait', async () => {
    const now = await gateState(app);
    return now.message.startsWith('Muitas') ? now : undefined;
  });
  assert.match(state.message, /^Muitas tentativas\. Tente novamente em (15 min|14 min \d+ s|1[34] min( \d+ s)?)\.$/);
});

describe('screenshots of the gate', () => {
  const themes = [
    { name: 'light', env: {}, dark: false },
    { name: 'dark', env: { GTK_THEME: 'Adwaita:dark' }, dark: true },
  ];
  for (const theme of themes) {
    test(`${theme.name} system preference`, async (t) => {
      const defer = cleanupFor(t);
      const { app, gate } = await startLocked(defer, theme.env);
      const page = await waitFor('the gate page to be drawn', () =>
        app.run('pin', async () => {
          if (location.pathname !== '/pin.html' || document.readyState !== 'complete') return undefined;
          await document.fonts.ready;
          // The body's colour as sRGB bytes, whatever CSS colour space it is written in.
          const canvas = document.createElement('canvas').getContext('2d');
          canvas.fillStyle = getComputedStyle(document.body).backgroundColor;
          canvas.fillRect(0, 0, 1, 1);
          return {
            prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
            background: Array.from(canvas.getImageData(0, 0, 1, 1).data.slice(0, 3)),
          };
        }),
      );
      assert.equal(page.prefersDark, theme.dark);
      // The page's own background follows the preference: light grey or dark grey.
      const brightness = page.background.reduce((sum, channel) => sum + channel, 0) / 3;
      assert.equal(brightness < 128, theme.dark, `background ${page.background}`);
      await screenshot(display, gate, `host-gate-${theme.name}`);
    });
  }
});
