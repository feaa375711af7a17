// The main page opened with its bridge recorded: every host command the page sends is kept
// with its arguments, and a test may answer chosen commands itself (a value or a refusal);
// the others go on to scripts/host-mock as usual. Also seeds and reads the stored state.
import { openApp, sharedApp } from './open-app.js';
import { readStoredState } from './stored-state.js';

export const CLOCK_START = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1280, height: 800 };

// Runs in the page before its scripts. The recorder wraps the bridge at the moment
// scripts/host-mock puts it in place, so every module sees the wrapped one.
function installBridgeRecorder() {
  const calls = [];
  const answers = {};
  window.__bridge = { calls, answers };
  let bridge;
  Object.defineProperty(window, 'hostBridge', {
    configurable: true,
    enumerable: true,
    get: () => bridge,
    set(real) {
      bridge = {
        invoke(command, args) {
          calls.push({ command, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
          const answer = answers[command];
          if (answer && 'error' in answer) return Promise.reject(answer.error);
          if (answer) return Promise.resolve(answer.value);
          return real.invoke(command, args);
        },
      };
    },
  });
}

/**
 * Opens the main page in a fresh context of `harness`'s browser, with the clock at
 * CLOCK_START. `stored` (optional) is written to IndexedDB first. Resolves when the boot is
 * over with { page, watcher }.
 */
export const openRecordedApp = (t, harness, { stored, contextOptions } = {}) =>
  openApp(harness, t, {
    viewport: VIEWPORT,
    clockStart: CLOCK_START,
    stored,
    contextOptions,
    initScripts: [installBridgeRecorder],
  });

/**
 * As openRecordedApp, on one page shared by the tests of a file (see sharedApp): the returned
 * open(t, { stored, viewport, permissions }) starts that page over for the test `t`.
 */
export function sharedRecordedApp(harnessOf) {
  const open = sharedApp(harnessOf, { clockStart: CLOCK_START, initScripts: [installBridgeRecorder] });
  return (t, { stored, viewport = VIEWPORT, permissions } = {}) => open(t, { stored, viewport, permissions });
}

/** The host commands sent so far, as [{ command, args }]. */
export const bridgeCalls = (page) => page.evaluate(() => window.__bridge.calls);

/** Answers `command` with `value` from now on (instead of host-mock). */
export const answerCommand = (page, command, value) =>
  page.evaluate(
    ([name, answer]) => {
      window.__bridge.answers[name] = { value: answer };
    },
    [command, value],
  );

/** Refuses `command` with the error text `error` from now on. */
export const refuseCommand = (page, command, error) =>
  page.evaluate(
    ([name, text]) => {
      window.__bridge.answers[name] = { error: text };
    },
    [command, error],
  );

/** Lets `command` go to host-mock again. */
export const forgetAnswer = (page, command) =>
  page.evaluate((name) => {
    delete window.__bridge.answers[name];
  }, command);

export const storedState = readStoredState;
export const appData = (page) => page.evaluate(() => import('./js/data/state.js').then((state) => state.appData));

export async function statusBar(page) {
  return page.locator('#statusBar').evaluate((bar) => ({
    text: bar.textContent,
    visible: bar.classList.contains('visible'),
    error: bar.classList.contains('status-error'),
  }));
}

export const isOpen = (page, id) => page.locator(`#${id}`).evaluate((el) => el.style.display === 'flex');

/** Waits until the status bar shows `text`, then gives the bar as statusBar() does. */
export async function waitForStatus(page, text) {
  await page.waitForFunction((expected) => document.getElementById('statusBar').textContent === expected, text);
  return statusBar(page);
}
