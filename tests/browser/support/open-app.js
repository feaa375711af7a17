// Opening the main page for a test, and the waits every page test shares.
import { watchPage } from './browser.js';
import { emptyOriginStorage, openBlankPage, seedStoredState, writeStoredState } from './stored-state.js';

// Resolves when the main page's boot is over (main.js exports the boot as a promise).
export const bootFinished = (page) => page.evaluate(() => import('./js/core/main.js').then((main) => main.appBoot));

// Waits for running transitions and animations to end, so that a screenshot shows the settled page.
// A transition cancelled meanwhile (its property changed again, or its window closed) is over too:
// its promise rejects.
export const animationsDone = (page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => {})),
    ),
  );

/**
 * Opens the main page in a fresh context of `harness`'s browser (closed with the test) and
 * waits for its boot. The clock starts at `clockStart`. `stored` (optional) is written to
 * IndexedDB first (see seedStoredState); `initScripts` run in the page before its own
 * scripts. With `recordDialogs`, every dialog the page opens (alert and the like) is
 * dismissed and its text kept in `dialogs`.
 *
 * The page's problems are watched and checked at the test's end (see watchPage); a test that
 * provokes an error names it with watcher.expect(pattern).
 * Resolves with { page, watcher, dialogs }.
 */
export async function openApp(
  harness,
  t,
  { viewport, colorScheme = 'light', clockStart, stored, initScripts = [], contextOptions = {}, recordDialogs = false },
) {
  const context = await harness.browser.newContext({ viewport, colorScheme, locale: 'pt-BR', ...contextOptions });
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page, t);
  const dialogs = recordDialogs ? recordDialogsOf(page, t).dialogs : [];
  await page.clock.install({ time: clockStart });
  for (const script of initScripts) await page.addInitScript(script);
  if (stored !== undefined) await seedStoredState(page, harness.baseUrl, stored);
  await page.goto(`${harness.baseUrl}/index.html`);
  await bootFinished(page);
  return { page, watcher, dialogs };
}

// A new context's viewport when none is given.
const DEFAULT_VIEWPORT = { width: 1280, height: 720 };

// Keeps the dialogs the page opens while the test `t` runs (dismissed, their texts in the list).
function recordDialogsOf(page, t) {
  const dialogs = [];
  const record = (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss().catch(() => {});
  };
  page.on('dialog', record);
  const stop = () => page.off('dialog', record);
  t.after(stop);
  return { dialogs, stop };
}

/**
 * One main page for the tests of a file that need no fresh one, so that the file makes one
 * browser context instead of one a test. `harnessOf()` gives the file's harness; the options
 * fixed for the file are openApp's `clockStart`, `initScripts`, `contextOptions` and
 * `recordDialogs`.
 *
 * The returned open(t, { stored, viewport, colorScheme, permissions }) starts the shared page
 * over for the test `t`, as openApp would open a fresh one: it leaves the app for a blank page,
 * empties the origin's storage, takes back the permissions a test granted, puts the clock back
 * at `clockStart`, sets the viewport, the colour scheme and `permissions` (on top of the
 * context's), writes `stored` (optional), then loads the page and waits for its boot. The tests
 * of the file so stay independent of their order. A test that needs a fresh page (a clock or a
 * script in place before the first load, other context options, two pages at once) opens it
 * with openApp.
 * Resolves with { page, watcher, dialogs }.
 */
export function sharedApp(harnessOf, { clockStart, initScripts = [], contextOptions = {}, recordDialogs = false }) {
  let shared = null;
  // What watches the shared page for the test that opened it last; a test may open it again.
  let watching = [];
  const firstOpen = async (harness) => {
    const context = await harness.browser.newContext({ locale: 'pt-BR', ...contextOptions });
    const page = await context.newPage();
    await page.clock.install({ time: clockStart });
    for (const script of initScripts) await page.addInitScript(script);
    return page;
  };
  return async (t, { stored, viewport = DEFAULT_VIEWPORT, colorScheme = 'light', permissions = [] } = {}) => {
    const harness = harnessOf();
    shared ??= firstOpen(harness);
    const page = await shared;
    for (const stop of watching) stop();
    await openBlankPage(page, harness.baseUrl);
    await page.evaluate(emptyOriginStorage);
    await page.context().clearPermissions();
    const granted = [...(contextOptions.permissions ?? []), ...permissions];
    if (granted.length > 0) await page.context().grantPermissions(granted);
    await page.clock.resume();
    await page.clock.setSystemTime(clockStart);
    await page.setViewportSize(viewport);
    await page.emulateMedia({ colorScheme });
    const watcher = watchPage(page, t);
    const recorder = recordDialogs ? recordDialogsOf(page, t) : { dialogs: [], stop() {} };
    watching = [watcher.stop, recorder.stop];
    const { dialogs } = recorder;
    if (stored !== undefined) await page.evaluate(writeStoredState, stored);
    await page.goto(`${harness.baseUrl}/index.html`);
    await bootFinished(page);
    return { page, watcher, dialogs };
  };
}
