// Ctrl+Z inside a text field of the real executable takes back what was typed there (as the
// help says), in a field of the page and in a window's field, and leaves the ledger alone;
// Ctrl+Shift+Z types it again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { createProfile } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { pressKeys } from './support/x11.js';
import { startOnMainPage, typeInto } from './support/main-window.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

const valueOf = (app, selector) => app.run('main', (sel) => document.querySelector(sel).value, selector);

test('Ctrl+Z in a text field undoes the typing there, and Ctrl+Shift+Z redoes it', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const { app, mainWindow } = await startOnMainPage(display, profile, defer);

  // The month's expense filter, on the page.
  await typeInto(display, app, mainWindow, '#expenseFilter', 'Farmacia');
  await pressKeys(display, 'ctrl+z');
  await waitFor('the filter to lose what was typed', async () => (await valueOf(app, '#expenseFilter')) === '');
  await pressKeys(display, 'ctrl+shift+z');
  await waitFor('the filter to get it back', async () => (await valueOf(app, '#expenseFilter')) === 'Farmacia');

  // The description of the new-expense window.
  await app.run('main', async () => {
    const { appData, currentMonth } = await import('./js/data/state.js');
    window.openTransactionModalHandler('expense', currentMonth, appData.settings.currentYear);
  });
  await typeInto(display, app, mainWindow, '#description', 'Padaria');
  await pressKeys(display, 'ctrl+z');
  await waitFor('the description to lose what was typed', async () => (await valueOf(app, '#description')) === '');

  // Nothing of the ledger was undone: the page says nothing and its history had nothing anyway.
  const status = await app.run('main', () => document.getElementById('statusBar').textContent);
  assert.doesNotMatch(status, /desfazer|desfeita/i);
});
