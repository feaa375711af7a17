// The main page boots inside the real web view as it does in Chromium, and its state
// reaches IndexedDB with the first change.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { screenshot, waitForWindow } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

// The stored state as the page's own storage code reads it, or null.
const readStoredState = async () => (await import('./js/services/databaseService.js')).loadAppData();

test('the main page boots in the web view and stores its state after the first change', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await app.waitForPage('main', '/index.html');

  // Booted: the year of the clock, twelve month cards, the welcome window, the status.
  const frame = await waitFor('the main page to finish its boot', () =>
    app.run('main', async () => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      return {
        year: document.getElementById('currentYearDisplay').textContent.trim(),
        months: document.querySelectorAll('#monthSelectorGrid .month-card, #accordionContent .month-card').length,
        welcome: getComputedStyle(document.getElementById('welcomeModal')).display,
        status: document.getElementById('statusBar').textContent,
      };
    }),
  );
  assert.equal(frame.year, String(new Date().getFullYear()));
  assert.equal(frame.months, 12);
  assert.equal(frame.welcome, 'flex');
  assert.match(frame.status, /Bem-vindo! Planilha pronta\./);
  assert.equal(await app.run('main', readStoredState), null, 'nothing is saved before a change');

  await screenshot(display, await waitForWindow(display, MAIN_TITLE), 'host-main-first-start');

  // The first change: "Vamos Começar!" stores the state with the welcome seen.
  await app.run('main', () => {
    document.getElementById('closeWelcomeModal').click();
    return true;
  });
  const stored = await waitFor('the state to reach IndexedDB', () => app.run('main', readStoredState));
  assert.equal(stored.settings.hasSeenWelcome, true);
  assert.equal(stored.settings.dataVersion, 2);
  assert.equal(Object.keys(stored[String(new Date().getFullYear())]).length, 12);
});

test("a help topic opens inside the help window under the pages' security policy, with its picture", async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await app.waitForPage('main', '/index.html');
  await waitFor('the main page to finish its boot', () =>
    app.run('main', async () => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      return true;
    }),
  );

  const topic = await waitFor('the help topic to be shown', () =>
    app.run('main', async () => {
      document.getElementById('openHelpCenterButton').click();
      const link = document.querySelector('#helpTopicList a[data-help-topic="5-1"]');
      link.click();
      const shown = await new Promise((resolve) => {
        const started = Date.now();
        const poll = () => {
          const page = document.querySelector('#helpTopicContent .help-page');
          if (page || Date.now() - started > 5000) resolve(page);
          else setTimeout(poll, 50);
        };
        poll();
      });
      if (!shown) return null;
      const image = shown.querySelector('img');
      await image.decode().catch(() => {});
      return { title: shown.querySelector('h1').textContent, link: link.textContent.trim(), loaded: image.naturalWidth > 0 };
    }),
  );
  assert.equal(topic.title, topic.link);
  assert.equal(topic.loaded, true);
});
