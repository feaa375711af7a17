// Clicks and typing on the main window of a test driver, as a person does: the element is
// found in the page, brought into view, and clicked or typed into through the X display.
import { waitFor } from './wait.js';
import { launchDriver, mainBooted } from './app.js';
import { MAIN_TITLE } from './windows.js';
import { clickAt, focusWindow, typeText, waitForWindow } from './x11.js';

// Clicks the centre of the element matched by `selector`, brought into view, once it is visible.
export async function clickInMain(display, app, mainWindow, selector) {
  const point = await waitFor(`${selector} on the main page`, () =>
    app.run(
      'main',
      (sel) => {
        const element = document.querySelector(sel);
        element?.scrollIntoView({ block: 'center' });
        const box = element?.getBoundingClientRect();
        if (!box || box.width === 0 || getComputedStyle(element).visibility === 'hidden') return undefined;
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      },
      selector,
    ),
  );
  await focusWindow(display, mainWindow);
  await clickAt(display, mainWindow, point.x, point.y);
}

// First start: the welcome window covers the page until "Vamos Começar!". On a loaded machine
// a click can come before the window takes it, so it is clicked again while it stays open.
export async function dismissWelcome(display, app, mainWindow) {
  const welcomeOpen = () => app.run('main', () => document.getElementById('welcomeModal').style.display === 'flex');
  let clickedAt = 0;
  await waitFor('the welcome window to close', async () => {
    if (!(await welcomeOpen())) return true;
    if (Date.now() - clickedAt > 5000) {
      clickedAt = Date.now();
      await clickInMain(display, app, mainWindow, '#closeWelcomeModal');
    }
    return false;
  });
}

// Types `text` into the field and waits until it reads `shown` (what the field makes of it).
export async function typeInto(display, app, mainWindow, selector, text, shown = text) {
  await clickInMain(display, app, mainWindow, selector);
  await waitFor(`${selector} to take the focus`, () =>
    app.run('main', (sel) => document.activeElement === document.querySelector(sel), selector),
  );
  await typeText(display, text);
  await waitFor(
    `${selector} to read "${shown}"`,
    async () => {
      const value = await app.run('main', (sel) => document.querySelector(sel).value, selector);
      if (value !== shown) throw new Error(`it reads "${value}"`);
      return true;
    },
    { timeout: 60000 },
  );
}

// Starts the test driver on `profile` (no PIN), waits for the main page's boot and closes the
// welcome window; the driver is stopped through `defer`. Gives { app, mainWindow }.
export async function startOnMainPage(display, profile, defer) {
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  const mainWindow = await waitForWindow(display, MAIN_TITLE);
  await mainBooted(app);
  await dismissWelcome(display, app, mainWindow);
  return { app, mainWindow };
}
