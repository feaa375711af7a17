// After start-up the application goes quiet: once the stored data is on screen nothing keeps
// redrawing (no endless animation, no scrollbar that keeps fading in and out), so the
// processes stop using the CPU. Measured as CPU time, which a loaded machine does not inflate.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { cpuUsedBetween, treeCpuByProcess } from './support/cpu.js';
import { startDisplay } from './support/display.js';
import { smallLedger, storeLedger, waitForDataShown } from './support/ledger.js';
import { delay, waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { waitForWindow } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

// Once the data is shown and the start-up message has faded out again, 2 s in which the
// host and its web processes may together use only what a timer or a collection of the
// script engine costs. A redraw every frame for a second costs several times as much.
const IDLE_WINDOW_MS = 2000;
const IDLE_CPU_MARGIN_MS = 100;

test('once the stored data is shown, the host and its web processes go idle', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const first = await launchDriver({ display, profile });
  defer(() => first.stop());
  await storeLedger(first, smallLedger());
  await first.stop();

  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await waitForWindow(display, MAIN_TITLE);
  const shown = await waitForDataShown(app);
  assert.equal(shown.status, 'Dados carregados do banco local.');
  // While the message is up, nothing on the page animates without end (a spinner left
  // running, a pulsing badge); the message itself only fades in and out once.
  assert.deepEqual(
    await app.run('main', () =>
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations === Infinity)
        .map((animation) => `${animation.animationName ?? animation.transitionProperty} on ${animation.effect.target?.id}`),
    ),
    [],
  );
  await waitFor('the start-up message to fade out', () =>
    app.run('main', () => {
      const bar = document.getElementById('statusBar');
      return !bar.classList.contains('visible') && bar.getAnimations().length === 0;
    }),
  );

  const before = treeCpuByProcess(app.pid);
  await delay(IDLE_WINDOW_MS);
  const used = cpuUsedBetween(before, treeCpuByProcess(app.pid));
  assert.ok(
    used.total <= IDLE_CPU_MARGIN_MS,
    `the processes used ${used.total} ms of CPU in the ${IDLE_WINDOW_MS} ms ` +
      `after the start-up message had gone (${JSON.stringify(used.perProcess)})`,
  );
});
