// Undo in the real executable: after a saved change the status message offers "Desfazer",
// drawn styled under the pages' security policy (which refuses inline style elements), and
// Ctrl+Z pressed on the X display takes the change back in memory and in the stored state.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { createProfile } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { focusWindow, pressKeys, screenshot } from './support/x11.js';
import { clickInMain, startOnMainPage } from './support/main-window.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

// The viewed month's expenses and the trash, as stored and as in memory.
const ledgerNow = (app) =>
  app.run('main', async () => {
    const { loadAppData } = await import('./js/services/databaseService.js');
    const { appData, currentMonth } = await import('./js/data/state.js');
    const view = (data) => ({
      expenses: data[data.settings.currentYear][currentMonth].expenses.map((entry) => entry.description),
      trash: (data.trash ?? []).length,
    });
    return { stored: view(await loadAppData()), memory: view(appData) };
  });

test('a deletion offers a styled "Desfazer" and Ctrl+Z on the display brings the entry back, in memory and stored', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const { app, mainWindow } = await startOnMainPage(display, profile, defer);

  // An expense in the viewed month, stored as the transaction form stores it.
  await app.run('main', async () => {
    const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
    const { appData, currentMonth } = await import('./js/data/state.js');
    const year = appData.settings.currentYear;
    const expenses = appData[year][currentMonth].expenses;
    const date = `${year}-${String(new Date().getMonth() + 1).padStart(2, '0')}-01`;
    await applyLoggedAndSave((log) =>
      log.push(expenses, {
        id: 'e-undo',
        type: 'expense',
        description: 'Farmacia',
        amount: 42,
        date,
        category: 'Saúde',
        accountId: appData.settings.accounts[0].id,
        tags: [],
        paymentStatus: 'Pago',
      }),
    );
  });
  const before = await ledgerNow(app);
  assert.deepEqual(before.stored, { expenses: ['Farmacia'], trash: 0 });

  // Deleted as from the table's button: the question, then its confirm button clicked on the display.
  await app.run('main', async () => {
    const { appData, currentMonth } = await import('./js/data/state.js');
    window.confirmDeleteTransactionHandler('expense', currentMonth, appData.settings.currentYear, 'e-undo');
  });
  await clickInMain(display, app, mainWindow, '#confirmActionButton');
  await waitFor('the deletion to be saved', async () => (await ledgerNow(app)).stored.expenses.length === 0);
  assert.deepEqual(await ledgerNow(app), { stored: { expenses: [], trash: 1 }, memory: { expenses: [], trash: 1 } });

  const offer = await waitFor('the status message to offer "Desfazer"', () =>
    app.run('main', () => {
      const button = document.getElementById('statusBar').shadowRoot?.querySelector('button');
      if (!button || button.hidden) return undefined;
      const style = getComputedStyle(button);
      return {
        label: button.textContent,
        radius: style.borderTopLeftRadius,
        marginLeft: style.marginLeft,
        violations: window.__driverCspViolations,
      };
    }),
  );
  assert.deepEqual(offer, { label: 'Desfazer', radius: '6px', marginLeft: '12px', violations: [] });
  await screenshot(display, mainWindow, 'host-undo-offer');

  await focusWindow(display, mainWindow);
  await pressKeys(display, 'ctrl+z');
  await waitFor('the entry to come back', async () => (await ledgerNow(app)).stored.expenses.length === 1);
  assert.deepEqual(await ledgerNow(app), before);
});
