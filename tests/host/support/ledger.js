// A stored ledger for start-ups with data: a small deterministic state (cut from the
// benchmarks' generator) put into the main page's IndexedDB as the page's own store would
// hold it.
import { generateDataset } from '../../../bench/ledger-dataset.mjs';

// This year's accounts, cards, budgets and transfers, a few income entries and one typed
// expense a month: fewer expenses than the category classifier needs, so no training runs
// in the background after the boot.
export function smallLedger() {
  const today = new Date().toISOString().slice(0, 10);
  const year = today.slice(0, 4);
  const full = generateDataset({ entries: 1800, years: 1, today });
  const data = { settings: { ...full.settings, debts: [], recurringExpenses: [], hasSeenWelcome: true } };
  data[year] = Object.fromEntries(
    Object.entries(full[year]).map(([month, record]) => [
      month,
      {
        income: record.income.slice(0, 4),
        expenses: record.expenses.filter((entry) => !entry.isRecurring && !entry.debtId).slice(0, 1),
        movements: record.movements,
      },
    ]),
  );
  return data;
}

// Stores `data` through the running driver's main page (after its boot, so the boot's own
// work cannot overwrite it). The next start of the same profile shows it.
export async function storeLedger(app, data) {
  await app.waitForPage('main', '/index.html');
  await app.run(
    'main',
    async (text) => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      const { DB_VERSION } = await import('./js/core/config.js');
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('QuilaraDB', DB_VERSION);
        open.onupgradeneeded = () => {
          for (const name of ['appDataStore', 'ai_model_store', 'di_rate_cache_store']) {
            if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
          }
        };
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(String(open.error));
      });
      await new Promise((resolve, reject) => {
        const tx = db.transaction('appDataStore', 'readwrite');
        tx.objectStore('appDataStore').put(JSON.parse(text), 'mainState');
        tx.oncomplete = resolve;
        tx.onerror = () => reject(String(tx.error));
      });
      db.close();
      return true;
    },
    JSON.stringify(data),
  );
}

// Waits for the main page's boot to settle and for the frame after it to be drawn; resolves
// with what the page shows of the data.
export async function waitForDataShown(app) {
  await app.waitForPage('main', '/index.html');
  return app.run('main', async () => {
    const { appBoot } = await import('./js/core/main.js');
    await appBoot;
    await new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
      setTimeout(resolve, 1000); // a page that is not drawn gets no frames
    });
    return {
      year: document.getElementById('currentYearDisplay').textContent.trim(),
      status: document.getElementById('statusBar').textContent,
    };
  });
}
