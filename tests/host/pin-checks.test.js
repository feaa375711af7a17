// Every check of the PIN goes through the host's one count of wrong answers and its waits:
// before unlock the pages' verify_pin_internal is refused outright (from the gate and from the
// hidden main page), and after it the security panel's "PIN atual" answers count with the
// gate's, wait as they do, and the panel tells the wait; the count holds across a restart.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN } from './support/fixtures.js';
import { gateState, typePin } from './support/gate.js';
import { clickInMain, dismissWelcome, typeInto } from './support/main-window.js';
import { waitFor } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import { pressKeys, visibleWindows, waitForNoWindow, waitForWindow } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

async function startLocked(defer, profile) {
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  const gate = await waitForWindow(display, GATE_TITLE);
  await app.waitForPage('pin', '/pin.html');
  return { app, gate };
}

// Calls verify_pin_internal `count` times from the page of window `label`, as a script would:
// the distinct answers, in order, each with how many times it came.
const tryPins = (app, label, pins) =>
  app.run(
    label,
    async (list) => {
      const answers = [];
      for (const pin of list) {
        let answer;
        try {
          answer = { result: await window.hostBridge.invoke('verify_pin_internal', { pin }) };
        } catch (error) {
          answer = { error: String(error) };
        }
        const text = JSON.stringify(answer);
        if (answers.at(-1)?.answer === text) answers.at(-1).times += 1;
        else answers.push({ answer: text, times: 1 });
      }
      return answers;
    },
    pins,
  );

const allPins = Array.from({ length: 10000 }, (_, n) => String(n).padStart(4, '0'));
const attempts = (profile) => JSON.parse(readFileSync(profile.attemptsFile, 'utf8'));
const statusText = (app) =>
  app.run('main', () => {
    const bar = document.getElementById('statusBar');
    return bar.classList.contains('visible') ? bar.textContent : '';
  });

test('before unlock no page can check a PIN with verify_pin_internal: every try is refused and none counted', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  const { app, gate } = await startLocked(defer, profile);

  // The whole space of four-digit PINs, the right one among them, from the gate's page.
  const refused = {
    answer: JSON.stringify({ error: 'Acesso negado: o bloqueio por PIN ainda não foi liberado nesta sessão.' }),
    times: 10000,
  };
  assert.deepEqual(await tryPins(app, 'pin', allPins), [refused]);
  // And from the main page, made but hidden behind the gate.
  await app.waitForPage('main', '/index.html');
  assert.deepEqual(await tryPins(app, 'main', allPins.slice(0, 50).concat([PIN])), [{ ...refused, times: 51 }]);
  assert.equal(existsSync(profile.attemptsFile), false, 'nothing was counted');
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);

  // The gate's own check is untouched: its four free attempts are all there.
  for (let i = 0; i < 4; i += 1) {
    assert.equal(await app.run('pin', () => window.hostBridge.invoke('verify_pin', { pin: '0000' })), false);
  }
  assert.deepEqual(await app.run('pin', () => window.hostBridge.invoke('verify_pin', { pin: '0000' })), { waitSeconds: 30 });
  assert.deepEqual(await visibleWindows(display, GATE_TITLE), [gate]);
});

test('after unlock the panel\'s wrong "PIN atual" answers count with the gate\'s, and the panel tells the wait', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  const first = await startLocked(defer, profile);
  await typePin(display, first.app, first.gate, PIN);
  await pressKeys(display, 'Return');
  const mainWindow = await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
  await mainBooted(first.app);
  await dismissWelcome(display, first.app, mainWindow);

  // A script in the unlocked page: four wrong answers are free, the fifth starts the wait,
  // and then nothing is checked, the right PIN included.
  assert.deepEqual(await tryPins(first.app, 'main', ['0000', '0001', '0002', '0003']), [
    { answer: JSON.stringify({ result: false }), times: 4 },
  ]);
  assert.equal(attempts(profile).failures, 4);

  // The fifth wrong answer through the panel's field, as a person types it.
  await clickInMain(display, first.app, mainWindow, '#securitySettingsButton');
  await waitFor('the security panel', () =>
    first.app.run('main', () => document.getElementById('securityModal').style.display === 'flex'),
  );
  await typeInto(display, first.app, mainWindow, '#currentPinInput', '9999');
  await typeInto(display, first.app, mainWindow, '#newPinInput', '2580');
  await typeInto(display, first.app, mainWindow, '#confirmPinInput', '2580');
  await clickInMain(display, first.app, mainWindow, '#savePinButton');
  const told = await waitFor('the panel to tell the wait', async () => {
    const text = await statusText(first.app);
    return text.startsWith('Muitas') ? text : undefined;
  });
  assert.match(told, /^Muitas tentativas\. Tente novamente em ([12]\d|30) s\.$/);
  assert.equal(attempts(profile).failures, 5);

  const during = await tryPins(first.app, 'main', [PIN, ...allPins.slice(0, 200)]);
  // The wait counts down while the tries run, so the answers may name two or three seconds;
  // every one of them is a wait, none a verdict.
  assert.equal(
    during.reduce((sum, group) => sum + group.times, 0),
    201,
  );
  for (const group of during) assert.match(group.answer, /^\{"result":\{"waitSeconds":([12]?\d|30)\}\}$/, JSON.stringify(during));
  assert.equal(attempts(profile).failures, 5, 'nothing was checked during the wait');
  await first.app.stop();

  // The next start's gate keeps the same wait: not even the right PIN opens until it ends.
  const second = await startLocked(defer, profile);
  await typePin(display, second.app, second.gate, PIN);
  await pressKeys(display, 'Return');
  const gate = await waitFor('the gate to show the wait', async () => {
    const state = await gateState(second.app);
    return state.message.startsWith('Muitas') ? state : undefined;
  });
  assert.match(gate.message, /^Muitas tentativas\. Tente novamente em ([12]?\d|30) s\.$/);
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), []);

  // Once it has passed, the right PIN opens and clears the count.
  const wait = attempts(profile).next_attempt * 1000 - Date.now();
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, wait) + 1500));
  assert.equal(await second.app.run('pin', (pin) => window.hostBridge.invoke('verify_pin', { pin }), PIN), true);
  await waitForWindow(display, MAIN_TITLE);
  assert.deepEqual(attempts(profile), { failures: 0, next_attempt: 0 });
  assert.equal(await second.app.run('main', (pin) => window.hostBridge.invoke('verify_pin_internal', { pin }), PIN), true);
});
