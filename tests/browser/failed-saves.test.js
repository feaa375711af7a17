// When IndexedDB refuses a save, page, memory and database must still agree: the change is
// undone in memory, the form stays open with what the user typed, the error shows, and a
// second "Salvar" once the fault is gone stores the record once. The same for deletes and
// the year change. Also a stored state with a null entry, which the boot must refuse clearly.
// The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { readStoredState } from './support/stored-state.js';
import { sharedApp } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const SAVE_FAILED = 'Erro crítico ao salvar os dados!';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const WALLET = { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 0 };
const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };
const RENT = {
  id: 'rent',
  type: 'expense',
  description: 'Aluguel',
  amount: 900,
  date: '2025-05-05',
  category: 'Moradia',
  accountId: BANK.id,
  tags: [],
  paymentStatus: 'Pago',
  isFromInstallment: false,
  isRecurring: false,
};
const TRANSFER = {
  id: 'mov-1',
  sourceAccountId: BANK.id,
  destinationAccountId: WALLET.id,
  amount: 50,
  date: '2025-05-06',
  description: 'Saque',
};

function storedState() {
  const year = fullYear();
  year.Maio = { income: [], expenses: [RENT], movements: [TRANSFER] };
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Supermercado'] },
      categoryTypes: {},
      accounts: [WALLET, BANK],
      debts: [],
      recurringExpenses: [],
      budgets: {},
      creditCards: [],
      investmentParameters: [],
    },
    2025: year,
  };
}

// Any dialog the page opens is dismissed.
// What the page logs when a write is refused, and when the action or year change it served fails.
const REFUSED_WRITE = /^console error: Não foi possível salvar no IndexedDB: QuotaExceededError: O disco está cheio\./;
const FAILED_ACTION = /^console error: Erro ao executar a ação: Error: Erro crítico ao salvar os dados!/;
const FAILED_YEAR_CHANGE = /^console error: A troca de ano não foi salva: Error: Erro crítico ao salvar os dados!/;

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START, recordDialogs: true });
const openApp = (t, stored = storedState()) => openShared(t, { stored, viewport: { width: 1280, height: 800 } });

// Makes IndexedDB refuse every write of the page (as a full disk does), or accept them again.
function refuseWrites(page, refuse) {
  return page.evaluate((on) => {
    const store = IDBObjectStore.prototype;
    store.__realPut ??= store.put;
    store.put = on
      ? function refused() {
          throw new DOMException('O disco está cheio.', 'QuotaExceededError');
        }
      : store.__realPut;
  }, refuse);
}

// What memory holds, from the page's own state module.
const memory = (page) =>
  page.evaluate(() => import('./js/data/state.js').then(({ appData }) => JSON.parse(JSON.stringify(appData))));
const statusText = (page) => page.locator('#statusBar').textContent();
const isOpen = (page, id) => page.locator(`#${id}`).evaluate((el) => el.style.display === 'flex');

// Each form: how to open it, fill it, submit it, and where its record lands.
const FORMS = [
  {
    name: 'a new expense',
    modal: 'transactionModal',
    open: (page) => page.evaluate(() => window.openTransactionModalHandler('expense', 'Maio', 2025)),
    fill: async (page) => {
      await page.fill('#description', 'Mercado do mês');
      await page.fill('#amount', '123,45');
      await page.selectOption('#category', 'Supermercado');
    },
    typed: (page) => page.evaluate(() => [document.getElementById('description').value, document.getElementById('amount').value]),
    expectTyped: ['Mercado do mês', '123,45'],
    submit: (page) => page.click('#saveTransactionButton'),
    records: (state) => state['2025'].Maio.expenses.filter((entry) => entry.description === 'Mercado do mês'),
  },
  {
    name: 'a new account',
    modal: 'manageAccountsModal',
    open: (page) => page.click('#manageAccountsButton'),
    fill: async (page) => {
      await page.fill('#accountName', 'Poupança Nova');
      await page.fill('#accountBalance', '10,00');
    },
    typed: (page) => page.evaluate(() => [document.getElementById('accountName').value]),
    expectTyped: ['Poupança Nova'],
    submit: (page) => page.click('#saveAccountButton'),
    records: (state) => state.settings.accounts.filter((account) => account.name === 'Poupança Nova'),
  },
  {
    name: 'a new transfer',
    modal: 'movementModal',
    open: (page) => page.click('#newMovementButton'),
    fill: async (page) => {
      await page.fill('#movementAmount', '77,00');
      await page.fill('#movementDescription', 'Transferência nova');
    },
    typed: (page) =>
      page.evaluate(() => [
        document.getElementById('movementAmount').value,
        document.getElementById('movementDescription').value,
      ]),
    expectTyped: ['77,00', 'Transferência nova'],
    submit: (page) => page.click('#movementForm button[type="submit"]'),
    records: (state) => state['2025'].Maio.movements.filter((movement) => movement.description === 'Transferência nova'),
  },
  {
    name: 'a new recurring bill',
    modal: 'recurringExpenseModal',
    open: (page) => page.click('#manageRecurringExpensesButton'),
    fill: async (page) => {
      await page.fill('#recurringExpenseDescription', 'Internet Fibra');
      await page.fill('#recurringExpenseAmount', '99,90');
      await page.fill('#recurringExpenseDueDay', '10');
    },
    typed: (page) => page.evaluate(() => [document.getElementById('recurringExpenseDescription').value]),
    expectTyped: ['Internet Fibra'],
    submit: (page) => page.click('#recurringExpenseForm button[type="submit"]'),
    records: (state) => state.settings.recurringExpenses.filter((template) => template.description === 'Internet Fibra'),
  },
];

describe('a form whose save fails keeps its text, changes nothing, and saves once on the next try', () => {
  for (const form of FORMS) {
    test(form.name, async (t) => {
      const { page, watcher } = await openApp(t);
      watcher.expect(REFUSED_WRITE);
      watcher.expect(FAILED_ACTION);
      const before = await memory(page);
      await form.open(page);
      await form.fill(page);
      await refuseWrites(page, true);
      await form.submit(page);
      await page.waitForFunction((text) => document.getElementById('statusBar').textContent === text, SAVE_FAILED);

      assert.equal(await isOpen(page, form.modal), true, 'the form stays open');
      assert.deepEqual(await form.typed(page), form.expectTyped, 'with what the user typed');
      assert.deepEqual(await memory(page), before, 'memory is as the database holds it');
      assert.deepEqual(form.records(await readStoredState(page)), []);

      await refuseWrites(page, false);
      await form.submit(page);
      await page.waitForFunction((text) => document.getElementById('statusBar').textContent !== text, SAVE_FAILED);
      const stored = await readStoredState(page);
      assert.equal(form.records(stored).length, 1, 'stored once');
      assert.equal(form.records(await memory(page)).length, 1, 'held once in memory');
    });
  }
});

describe('a delete or a year change whose save fails leaves page, memory and database as they were', () => {
  test('deleting an expense and a transfer', async (t) => {
    const { page, watcher } = await openApp(t);
    watcher.expect(REFUSED_WRITE);
    watcher.expect(FAILED_ACTION);
    for (const { action, id, rows } of [
      {
        action: (p) =>
          p.locator('#expensesTable tbody tr', { hasText: 'Aluguel' }).locator('button[data-action="delete"]').click(),
        id: 'rent',
        rows: (p) => p.locator('#expensesTable tbody tr', { hasText: 'Aluguel' }),
      },
      {
        action: (p) => p.evaluate(() => window.confirmDeleteMovementHandler('mov-1')),
        id: 'mov-1',
        rows: (p) => p.locator('#movementsListContainer tbody tr', { hasText: 'Saque' }),
      },
    ]) {
      assert.equal(await rows(page).count(), 1, `${id} is on screen`);
      await refuseWrites(page, true);
      await action(page);
      await page.click('#confirmActionButton');
      await page.waitForFunction((text) => document.getElementById('statusBar').textContent === text, SAVE_FAILED);
      const held = await memory(page);
      const month = held['2025'].Maio;
      assert.ok(
        [...month.expenses, ...month.movements].some((record) => record.id === id),
        `${id} is still in memory`,
      );
      assert.equal(await rows(page).count(), 1, `${id} is still on screen`);
      await refuseWrites(page, false);
      await page.evaluate(() => (document.getElementById('statusBar').textContent = ''));
    }
    const stored = await readStoredState(page);
    assert.deepEqual(
      stored['2025'].Maio.expenses.map((entry) => entry.id),
      ['rent'],
    );
    assert.deepEqual(
      stored['2025'].Maio.movements.map((movement) => movement.id),
      ['mov-1'],
    );
  });

  test('going to the next year', async (t) => {
    const { page, watcher } = await openApp(t);
    watcher.expect(REFUSED_WRITE);
    watcher.expect(FAILED_YEAR_CHANGE);
    await refuseWrites(page, true);
    await page.click('#nextYearButton');
    await page.waitForFunction((text) => document.getElementById('statusBar').textContent === text, SAVE_FAILED);
    assert.equal(await page.locator('#currentYearDisplay').textContent(), '2025');
    assert.equal((await memory(page)).settings.currentYear, 2025);

    await refuseWrites(page, false);
    await page.click('#nextYearButton');
    await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    assert.equal((await readStoredState(page)).settings.currentYear, 2026);
  });
});

test('two changes made while a save is under way: the failed one never comes back, the saved one stays', async (t) => {
  const { page, watcher } = await openApp(t);
  watcher.expect(REFUSED_WRITE);
  watcher.expect(FAILED_YEAR_CHANGE);
  // Only the year change's write fails; both clicks come before it settles. The refusal waits
  // for that very write (the head naming the next year): on a loaded machine the classifier's
  // model or a save the boot began may still reach the stores after the page is shown.
  await page.evaluate((ledgerStore) => {
    const store = IDBObjectStore.prototype;
    const realPut = store.put;
    let refused = false;
    store.put = function put(...args) {
      const [value, key] = args;
      if (!refused && this.name === ledgerStore && key === 'head' && value?.rest?.settings?.currentYear === 2026) {
        refused = true;
        throw new DOMException('O disco está cheio.', 'QuotaExceededError');
      }
      return realPut.apply(this, args);
    };
    document.getElementById('nextYearButton').click();
    document.getElementById('toggleYearSummaryButton').click();
  }, 'appDataStore');
  await page.waitForFunction(() => document.getElementById('yearSummaryEyeIcon').className.includes('fa-eye-slash'));
  assert.equal(await page.locator('#currentYearDisplay').textContent(), '2025');
  const expected = { currentYear: 2025, isYearSummaryVisible: false };
  const pick = ({ settings }) => ({ currentYear: settings.currentYear, isYearSummaryVisible: settings.isYearSummaryVisible });
  assert.deepEqual(pick(await memory(page)), expected);
  assert.deepEqual(pick(await readStoredState(page)), expected);

  // The next good save stores neither the failed year change nor anything else taken back.
  await page.click('#themeToggleButton');
  await page.waitForFunction(() => document.body.classList.contains('dark'));
  assert.deepEqual(pick(await readStoredState(page)), expected);
  assert.equal((await readStoredState(page)).settings.theme, 'dark');
});

test('a year change whose save fails after a redraw drew the next year shows the kept year again', async (t) => {
  const { page, watcher } = await openApp(t);
  watcher.expect(REFUSED_WRITE);
  watcher.expect(FAILED_YEAR_CHANGE);
  // The page is redrawn while the year change's save is under way (as when the CDI rate
  // arrives then), and that save is refused.
  await page.evaluate(async (ledgerStore) => {
    const state = await import('./js/data/state.js');
    const store = IDBObjectStore.prototype;
    const realPut = store.put;
    let refused = false;
    store.put = function put(...args) {
      const [value, key] = args;
      if (!refused && this.name === ledgerStore && key === 'head' && value?.rest?.settings?.currentYear === 2026) {
        refused = true;
        state.notifySubscribers();
        throw new DOMException('O disco está cheio.', 'QuotaExceededError');
      }
      return realPut.apply(this, args);
    };
  }, 'appDataStore');
  await page.click('#nextYearButton');
  await page.waitForFunction((text) => document.getElementById('statusBar').textContent === text, SAVE_FAILED);
  assert.equal((await memory(page)).settings.currentYear, 2025);
  assert.equal(await page.evaluate(() => import('./js/data/state.js').then((state) => state.currentYear)), 2025);
  assert.equal(await page.locator('#currentYearDisplay').textContent(), '2025');
  assert.match(await page.locator('#globalDashboardYear').textContent(), /2025/);
});

test('a stored state with a null entry stops the boot with a clear message and stays untouched', async (t) => {
  const stored = storedState();
  stored['2025'].Maio.expenses.push(null);
  const { page, watcher } = await openApp(t, stored);
  watcher.expect(
    /^console error: Estado salvo ilegível, mantido sem alteração: o item 2 de "expenses" de Maio de 2025 não é um registro/,
  );
  assert.match(await statusText(page), /os dados salvos não puderam ser lidos/);
  assert.deepEqual(await readStoredState(page), stored);
});
