// Opening the main page for a test, and the waits every page test shares.
import { watchPage } from './browser.js';
import { seedStoredState } from './stored-state.js';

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
  const dialogs = [];
  if (recordDialogs)
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss().catch(() => {});
    });
  await page.clock.install({ time: clockStart });
  for (const script of initScripts) await page.addInitScript(script);
  if (stored !== undefined) await seedStoredState(page, harness.baseUrl, stored);
  await page.goto(`${harness.baseUrl}/index.html`);
  await bootFinished(page);
  return { page, watcher, dialogs };
}
