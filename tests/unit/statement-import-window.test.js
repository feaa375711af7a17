// The statement import window on the real main page, with an in-memory IndexedDB and a host
// that answers one OFX file: an import whose window is closed while it is still being saved is
// stored and reported like any other.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBFactory } from 'fake-indexeddb';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { openStatementImport, setupStatementImportListeners } from '../../src/js/features/statementImport.js';
import { loadMainPageIntoDocument } from './support/main-page.js';

const OFX = {
  format: 'ofx',
  fileName: 'extrato.ofx',
  statements: [
    {
      bankId: '0341',
      branchId: '1234',
      accountNumber: '56789-0',
      accountType: 'checking',
      currency: 'BRL',
      entries: [{ fitId: 'F1', date: '2025-05-04', amount: -25, name: 'PADARIA', memo: '' }],
    },
  ],
};

beforeEach((t) => {
  globalThis.indexedDB = new IDBFactory();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupStatementImportListeners();
  state.setAppData({
    settings: {
      currentYear: 2025,
      accounts: [{ id: 'acc-A', name: 'Banco', type: 'checking', balance: 0 }],
      creditCards: [],
      debts: [],
      recurringExpenses: [],
      categories: { income: ['Salário'], expense: ['Outras Despesas'] },
    },
  });
  window.hostBridge = { invoke: async (command) => (command === 'open_statement_file' ? structuredClone(OFX) : null) };
  t.after(() => delete window.hostBridge);
  t.mock.method(console, 'log', () => {});
});

async function until(condition, what) {
  for (let tries = 0; tries < 500 && !condition(); tries += 1) await new Promise((resolve) => setTimeout(resolve, 10));
  assert.ok(condition(), what);
}

test('closing the window while the import is saved still stores it and says so', async () => {
  await openStatementImport();
  const target = document.getElementById('statementImportAccount');
  target.value = 'acc-A';
  target.dispatchEvent(new Event('change', { bubbles: true }));
  const confirm = document.getElementById('confirmStatementImportButton');
  assert.equal(confirm.textContent, 'Importar 1 lançamento');

  confirm.click();
  document.getElementById('closeStatementImportModal').click();

  await until(() => ui.statusBar.textContent === '1 lançamento importado.', 'the import is reported');
  const stored = await loadAppData();
  assert.deepEqual(
    stored['2025'].Maio.expenses.map((entry) => [entry.description, entry.amount, entry.bankTransactionId]),
    [['PADARIA', 25, 'F1']],
  );
  assert.equal(ui.statementImportModalEl.style.display, 'none');
});
