// Opens the main page on a stored state in a fresh browser context (closed with the test) and
// waits for its boot: the clock starts at `clockStart`, the page's problems are watched.
import { watchPage } from './browser.js';
import { seedStoredState } from './stored-state.js';

export async function openSeededApp(harness, t, stored, { viewport, colorScheme = 'light', clockStart }) {
  const context = await harness.browser.newContext({ viewport, colorScheme, locale: 'pt-BR' });
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page);
  await page.clock.install({ time: clockStart });
  await seedStoredState(page, harness.baseUrl, stored);
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.evaluate(() => import('./js/core/main.js').then((main) => main.appBoot));
  return { page, watcher };
}
