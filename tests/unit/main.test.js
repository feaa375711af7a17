// The boot module: migration, data preparation, and how the boot treats stored states that it
// cannot read. Each test runs on the real main page with an empty in-memory IndexedDB.
import { test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { loadAppData, saveAppData, readStateForBoot, SAVE_FAILED_MESSAGE } from '../../src/js/services/databaseService.js';
import { PAGE_ACTION_NAMES } from '../../src/js/core/pageActions.js';
import * as transactions from '../../src/js/data/transactions.js';
import * as debtPayments from '../../src/js/data/debtPayments.js';
import { applyLoggedAndSave, canUndo, clearChangeHistory, undoLastChange } from '../../src/js/data/savedChange.js';
import { restoreFromTrash } from '../../src/js/rules/trash.js';
import {
  buildDefaultState,
  findUnreadablePart,
  collectAllExpenses,
  DEFAULT_INCOME_CATEGORIES,
  DEFAULT_EXPENSE_CATEGORIES,
} from '../../src/js/rules/stateLayout.js';
import {
  appBoot,
  initApp,
  runDataMigration,
  processAndPrepareData,
  LOADED_STATUS,
  WELCOME_STATUS,
  UNREADABLE_STATE_STATUS,
  READ_FAILED_STATUS,
  welcomeAccountsText,
  changeYear,
} from '../../src/js/core/main.js';
// The layout older versions wrote: the whole state as one value under "mainState".
import { writeStoredState as storeSingleValueState } from '../browser/support/stored-state.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { FIXED_BY_NATURE_CATEGORIES } from '../../src/js/rules/fixedByNature.js';
import { expectConsoleErrorKinds } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';
import { emptyMonth, fullYear } from './support/month-records.js';

const CALENDAR_YEAR = new Date().getFullYear();
// The default expense categories fixed by nature, typed "fixed" in a new or prepared ledger.
const FIXED_BY_NATURE_TYPES = Object.fromEntries(FIXED_BY_NATURE_CATEGORIES.map((name) => [name, 'fixed']));

// Importing the module boots it once on the still blank document; let that finish first.
before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  document.body.className = '';
  initializeUiElements();
  state.setAppData({});
  // Status-bar and training timers stay under the test's control.
  t.mock.timers.enable({ apis: ['setTimeout'] });
});

function statusBar() {
  return { text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') };
}

const isShown = (modalEl) => modalEl.style.display === 'flex';
// Lets pending IndexedDB work finish: enough turns of the event loop for a wired save to land
// (the last test of the boot section shows that a real save does within them).
async function settle() {
  for (let turn = 0; turn < 50; turn += 1) await new Promise((resolve) => setImmediate(resolve));
}
// Silences the log and takes console.error over (see expectConsoleErrorKinds).
function quietConsoleExpectingErrors(t) {
  quietConsole(t);
  return expectConsoleErrorKinds(t);
}

// ---------------------------------------------------------------------------------------------
// Migration

test('runDataMigration stamps version 2 on a state without it or below it, and on nothing else', (t) => {
  const { log } = quietConsole(t, ['log']);
  const entries = { Março: { income: [{ id: 'id-1', amount: 5, date: '2024-03-02' }], expenses: [], movements: [] } };
  const cases = [
    { version: 1, changed: true },
    { version: undefined, changed: true },
    { version: 0, changed: true },
    { version: 2, changed: false },
    { version: 3, changed: false },
  ];
  for (const { version, changed } of cases) {
    const settings = { theme: 'dark' };
    if (version !== undefined) settings.dataVersion = version;
    const data = { settings, 2024: structuredClone(entries) };
    log.mock.resetCalls();

    assert.equal(runDataMigration(data), changed, `dataVersion ${version}`);
    assert.deepEqual(
      data,
      {
        settings: { theme: 'dark', dataVersion: changed ? 2 : version },
        2024: entries,
      },
      `only the stamp changes (dataVersion ${version})`,
    );
    const texts = log.mock.calls.map((call) => call.arguments[0]);
    assert.equal(texts.at(-1) === 'Estrutura de dados atualizada com sucesso.', changed, `console note (dataVersion ${version})`);
  }
});

test('runDataMigration leaves alone what has no settings record', () => {
  for (const data of [null, 'texto', {}, { settings: null }, { settings: [1] }]) {
    const before = structuredClone(data);
    assert.equal(runDataMigration(data), false);
    assert.deepEqual(data, before);
  }
});

// ---------------------------------------------------------------------------------------------
// Preparation

test('nothing loaded: the default state, the calendar year shown with its twelve months, light theme, nothing saved', async () => {
  document.body.classList.add('dark-mode', 'dark');
  processAndPrepareData(null);

  const { settings } = state.appData;
  const [wallet, checking] = settings.accounts;
  assert.match(wallet.id, /^acc-\d+-1$/);
  assert.equal(checking.id, wallet.id.replace(/-1$/, '-2'));
  assert.deepEqual(settings, {
    currentYear: CALENDAR_YEAR,
    theme: 'light',
    dataVersion: 2,
    categories: { income: [...DEFAULT_INCOME_CATEGORIES], expense: [...DEFAULT_EXPENSE_CATEGORIES] },
    categoryTypes: FIXED_BY_NATURE_TYPES,
    debts: [],
    recurringExpenses: [],
    budgets: {},
    accounts: [
      { id: wallet.id, name: 'Carteira (Dinheiro)', type: 'cash', balance: 0 },
      { id: checking.id, name: 'Conta Corrente Principal', type: 'checking', balance: 0 },
    ],
    balancesVisible: true,
    isYearSummaryVisible: true,
    creditCards: [],
    investmentParameters: [],
    cachedRates: { cdi: { value: 0, lastUpdated: null } },
    hasSeenWelcome: false,
  });
  assert.equal(DEFAULT_INCOME_CATEGORIES.length, 9);
  assert.equal(DEFAULT_EXPENSE_CATEGORIES.at(-1), 'Compras Parceladas');
  assert.deepEqual(Object.keys(state.appData).sort(), [String(CALENDAR_YEAR), 'settings']);
  assert.deepEqual(state.appData[CALENDAR_YEAR], fullYear());
  assert.equal(state.currentYear, CALENDAR_YEAR, 'the viewed year');
  assert.ok(!document.body.classList.contains('dark-mode') && !document.body.classList.contains('dark'));
  assert.equal(await loadAppData(), null);
});

test('a stored state gets its missing settings keys and months filled, keeps every stored value, and opens on its year', async () => {
  const income = [{ id: 'id-7', description: 'Salário', amount: 3000, date: '2021-03-05', status: 'Recebido' }];
  const accounts = [{ id: 'acc-1', name: 'Banco', balance: 10, type: 'checking' }];
  const stored = {
    settings: {
      currentYear: 2023,
      theme: 'dark',
      dataVersion: 2,
      accounts,
      categories: { income: ['Bolsa'] },
      hasSeenWelcome: true,
      isYearSummaryVisible: false,
      budgets: null,
    },
    2021: { Março: { income }, Abril: null },
    notes: 'kept as it is',
  };
  await saveAppData(structuredClone(stored));
  processAndPrepareData(stored);

  const { settings } = state.appData;
  assert.equal(state.appData, stored, 'the loaded object itself becomes the state');
  assert.deepEqual(settings, {
    currentYear: 2023,
    theme: 'dark',
    dataVersion: 2,
    accounts,
    categories: { income: ['Bolsa'], expense: [...DEFAULT_EXPENSE_CATEGORIES] },
    hasSeenWelcome: true,
    isYearSummaryVisible: false,
    budgets: {},
    creditCards: [],
    investmentParameters: [],
    debts: [],
    recurringExpenses: [],
    categoryTypes: FIXED_BY_NATURE_TYPES,
  });
  assert.deepEqual(Object.keys(state.appData).sort(), ['2021', '2023', 'notes', 'settings'], 'no bucket for the calendar year');
  assert.equal(state.appData.notes, 'kept as it is');
  for (const year of ['2021', '2023']) {
    assert.deepEqual(Object.keys(state.appData[year]).sort(), [...months].sort(), `months of ${year}`);
  }
  assert.deepEqual(state.appData['2021'].Março, { income, expenses: [], movements: [] });
  assert.deepEqual(state.appData['2021'].Abril, emptyMonth());
  assert.equal(state.currentYear, 2023, 'the viewed year');
  assert.ok(document.body.classList.contains('dark-mode') && document.body.classList.contains('dark'));
  assert.deepEqual((await loadAppData()).settings.budgets, null, 'the repair is not saved by the preparation');
});

test('a missing or unusable currentYear shows the calendar year and is left as it was', () => {
  for (const currentYear of [undefined, 'abc', 2024.5, '2022', 0, 1899, 10000]) {
    const settings = { dataVersion: 2, theme: 'light' };
    if (currentYear !== undefined) settings.currentYear = currentYear;
    processAndPrepareData({ settings });
    const expectedYear = currentYear === '2022' ? 2022 : CALENDAR_YEAR;
    assert.equal(state.currentYear, expectedYear, `currentYear ${currentYear}`);
    assert.deepEqual(Object.keys(state.appData).sort(), [String(expectedYear), 'settings']);
    assert.equal(state.appData.settings.currentYear, currentYear);
  }
});

test('collectAllExpenses gathers every expense of every month of every year, in calendar order', () => {
  const data = {
    settings: { expenses: [{ id: 'not-a-bucket' }] },
    2025: { Fevereiro: { expenses: [{ id: 'b' }] }, Janeiro: { expenses: [{ id: 'a' }], income: [{ id: 'x' }] } },
    2024: { Dezembro: { expenses: [{ id: 'z' }] }, Março: null },
  };
  assert.deepEqual(
    collectAllExpenses(data).map((entry) => entry.id),
    ['z', 'a', 'b'],
  );
});

// ---------------------------------------------------------------------------------------------
// States the boot cannot read

const UNREADABLE_STATES = [
  ['a text', 'estado corrompido', 'o estado salvo não é um registro'],
  ['a list', [{ settings: {} }], 'o estado salvo não é um registro'],
  ['no settings', { 2024: { Março: emptyMonth() } }, 'o estado salvo não tem "settings"'],
  ['settings is a list', { settings: ['dark'] }, '"settings" não é um registro'],
  ['settings is a text', { settings: 'dark' }, '"settings" não é um registro'],
  ['accounts is not a list', { settings: { accounts: 'Banco' } }, '"settings.accounts" não é uma lista'],
  ['budgets is not a record', { settings: { budgets: [1] } }, '"settings.budgets" não é um registro'],
  ['a year is not a record', { settings: {}, 2024: 'x' }, 'o ano 2024 não é um registro'],
  ['a month is not a record', { settings: {}, 2024: { Março: 42 } }, 'Março de 2024 não é um registro'],
  [
    'a month list is not a list',
    { settings: {}, 2024: { Maio: { income: 'x' } } },
    'a lista "income" de Maio de 2024 não é uma lista',
  ],
  [
    'a null in a month list',
    { settings: {}, 2024: { Março: { expenses: [{ id: 'a', amount: 5 }, null] } } },
    'o item 2 de "expenses" de Março de 2024 não é um registro com valor numérico',
  ],
  [
    'a transfer without an amount',
    { settings: {}, 2024: { Abril: { movements: [{ id: 'mov-1' }] } } },
    'o item 1 de "movements" de Abril de 2024 não é um registro com valor numérico',
  ],
  [
    'an amount written as text',
    { settings: {}, 2024: { Abril: { income: [{ id: 'a', amount: '10' }] } } },
    'o item 1 de "income" de Abril de 2024 não é um registro com valor numérico',
  ],
  ['an account that is not a record', { settings: { accounts: ['Banco'] } }, 'o item 1 de "settings.accounts" não é um registro'],
  ['a debt that is null', { settings: { debts: [{ id: 'd' }, null] } }, 'o item 2 de "settings.debts" não é um registro'],
  [
    'a template that is a list',
    { settings: { recurringExpenses: [[]] } },
    'o item 1 de "settings.recurringExpenses" não é um registro',
  ],
  [
    'a category that is not a text',
    { settings: { categories: { income: ['Salário', null] } } },
    'uma categoria de "settings.categories.income" não é um texto',
  ],
  ['a year before 1900', { settings: {}, 1899: {} }, 'o ano 1899 está fora do intervalo de 1900 a 9999'],
  ['a year after 9999', { settings: {}, 10000: {} }, 'o ano 10000 está fora do intervalo de 1900 a 9999'],
];

test('findUnreadablePart names the piece of the wrong kind, and accepts missing or empty pieces', () => {
  for (const [label, data, expected] of UNREADABLE_STATES) assert.equal(findUnreadablePart(data), expected, label);
  const readable = [
    buildDefaultState(),
    { settings: {} },
    {
      settings: { accounts: null, categories: {} },
      2024: null,
      2025: { Março: null, Abril: {} },
      '02024': 'not a year bucket',
      extra: 1,
    },
    // Records of kinds other features add, and keys this code does not know, are left alone.
    {
      settings: { creditCards: [{ id: 'cc-1', limit: 'x' }], budgets: { Moradia: 'qualquer' }, futureList: [null] },
      1900: { Janeiro: { expenses: [{ amount: -1, extra: [[[]]] }] } },
      9999: {},
    },
  ];
  for (const data of readable) assert.equal(findUnreadablePart(data), null);
});

test('a stored state the boot cannot read stops the boot with an error status and stays untouched, even after clicks', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  for (const [label, stored] of UNREADABLE_STATES) {
    resetDatabase();
    loadMainPageIntoDocument();
    await storeSingleValueState(structuredClone(stored));
    state.setAppData({});

    await initApp();

    assert.deepEqual(statusBar(), { text: UNREADABLE_STATE_STATUS, error: true }, label);
    assert.deepEqual(state.appData, {}, `${label}: not taken as the state`);
    assert.equal(ui.monthsGrid.children.length, 0, `${label}: page not drawn`);
    assert.ok(!isShown(ui.welcomeModalEl), `${label}: no welcome`);
    // The controls that save are not wired.
    ui.themeToggleButton.click();
    ui.nextYearButton.click();
    ui.closeWelcomeModal.click();
    await settle();
    assert.deepEqual(await loadAppData(), stored, `${label}: stored state unchanged`);
    assert.equal(ui.currentYearDisplay.textContent, '', label);
  }
  consoleErrorsAre([/^Estado salvo ilegível, mantido sem alteração: /]);
});

test('a failing read of the stored state stops the boot with an error status', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  await saveAppData({ settings: { dataVersion: 2 } });
  t.mock.method(IDBObjectStore.prototype, 'get', () => {
    throw new DOMException('leitura simulada falhou', 'UnknownError');
  });

  await initApp();

  assert.deepEqual(statusBar(), { text: READ_FAILED_STATUS, error: true });
  assert.deepEqual(state.appData, {});
  assert.equal(ui.monthsGrid.children.length, 0);
  consoleErrorsAre([
    /^Não foi possível ler o estado salvo: UnknownError: leitura simulada falhou/,
    /^Erro ao carregar o modelo de IA: UnknownError: leitura simulada falhou/,
  ]);
});

test('a failing save of the migration stops the boot before the state is prepared', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  const stored = { settings: { dataVersion: 1, theme: 'light' } };
  await saveAppData(structuredClone(stored));
  t.mock.method(IDBObjectStore.prototype, 'put', () => {
    throw new DOMException('gravação simulada falhou', 'QuotaExceededError');
  });

  await initApp();

  assert.deepEqual(statusBar(), { text: SAVE_FAILED_MESSAGE, error: true });
  assert.deepEqual(state.appData, {});
  assert.equal(ui.monthsGrid.children.length, 0);
  t.mock.restoreAll();
  assert.deepEqual(await loadAppData(), stored);
  consoleErrorsAre([
    /^Não foi possível salvar no IndexedDB: QuotaExceededError: /,
    /^A inicialização parou: a atualização da estrutura de dados não foi salva\./,
  ]);
});

test('a state kept as one value opens and is moved to records by the boot; a failed move keeps it and still opens', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  const stored = { settings: { dataVersion: 2, currentYear: 2023, hasSeenWelcome: true }, 2023: { Junho: emptyMonth() } };
  for (const moveFails of [true, false]) {
    resetDatabase();
    loadMainPageIntoDocument();
    await storeSingleValueState(structuredClone(stored));
    if (moveFails) {
      t.mock.method(IDBObjectStore.prototype, 'put', () => {
        throw new DOMException('gravação simulada falhou', 'QuotaExceededError');
      });
    }

    await initApp();
    t.mock.restoreAll();

    assert.equal(ui.currentYearDisplay.textContent, '2023', `move fails: ${moveFails}`);
    assert.equal(ui.monthsGrid.querySelectorAll('.month-card').length, 12);
    assert.deepEqual(await loadAppData(), stored, 'the same state, whichever layout holds it');
    const { layout } = await readStateForBoot();
    assert.equal(layout, moveFails ? 'single' : 'records');
  }
  consoleErrorsAre([
    /^Não foi possível salvar no IndexedDB: QuotaExceededError: /,
    /^Os dados continuam no formato anterior: a mudança de formato não foi salva\./,
  ]);
});

test('records that miss a year stop the boot with the unreadable-state status and stay untouched', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  await saveAppData({ settings: { dataVersion: 2 }, 2023: { Junho: emptyMonth() }, 2024: { Julho: emptyMonth() } });
  const db = await new Promise((resolve) => {
    indexedDB.open('QuilaraDB').onsuccess = (event) => resolve(event.target.result);
  });
  await new Promise((resolve) => {
    const transaction = db.transaction('appDataStore', 'readwrite');
    transaction.objectStore('appDataStore').delete('year:2024');
    transaction.oncomplete = resolve;
  });
  db.close();
  loadMainPageIntoDocument();
  state.setAppData({});

  await initApp();

  assert.deepEqual(statusBar(), { text: UNREADABLE_STATE_STATUS, error: true });
  assert.deepEqual(state.appData, {});
  assert.equal(ui.monthsGrid.children.length, 0);
  consoleErrorsAre([/^Estado salvo ilegível, mantido sem alteração: o registro do ano 2024 está faltando$/]);
});

test('without IndexedDB the boot starts from the default state and welcomes the user', async (t) => {
  const consoleErrorsAre = quietConsoleExpectingErrors(t);
  const factory = globalThis.indexedDB;
  globalThis.indexedDB = undefined;
  t.after(() => {
    globalThis.indexedDB = factory;
  });

  await initApp();

  assert.deepEqual(statusBar(), { text: WELCOME_STATUS, error: false });
  assert.equal(state.appData.settings.hasSeenWelcome, false);
  assert.equal(ui.currentYearDisplay.textContent, String(CALENDAR_YEAR));
  assert.equal(ui.monthsGrid.querySelectorAll('.month-card').length, 12);
  assert.ok(isShown(ui.welcomeModalEl));
  await settle();
  consoleErrorsAre([
    /^Erro no IndexedDB: Error$/,
    /^Não foi possível ler do IndexedDB\. Error: IndexedDB indisponível\.$/,
    /^Não foi possível carregar o modelo de IA: Error: IndexedDB indisponível\.$/,
    /^Não foi possível carregar a taxa DI do cache: Error: IndexedDB indisponível\.$/,
  ]);
});

test('a readable stored state with missing pieces boots repaired in memory and is saved only at the next change', async () => {
  const stored = { settings: { dataVersion: 2, currentYear: 2023, hasSeenWelcome: true }, 2023: { Junho: { expenses: [] } } };
  await saveAppData(structuredClone(stored));

  await initApp();

  assert.deepEqual(statusBar(), { text: LOADED_STATUS, error: false });
  assert.deepEqual(state.appData['2023'].Junho, emptyMonth());
  assert.deepEqual(state.appData.settings.accounts, []);
  assert.ok(!isShown(ui.welcomeModalEl));
  assert.deepEqual(await loadAppData(), stored, 'not saved by the boot');

  ui.themeToggleButton.click();
  await settle();
  const saved = await loadAppData();
  assert.equal(saved.settings.theme, 'dark');
  assert.deepEqual(saved['2023'].Junho, emptyMonth());
});

// ---------------------------------------------------------------------------------------------
// Page-global names and the month picker frame

test('the boot publishes every page action as its operation, and no other handler by name', async () => {
  await initApp();
  for (const name of PAGE_ACTION_NAMES) assert.equal(typeof window[name], 'function', name);
  assert.equal(window.openTransactionModalHandler, transactions.openTransactionModalHandler);
  assert.equal(window.markAsReceivedHandler, transactions.markAsReceivedHandler);
  assert.equal(window.openAmortizationModal, debtPayments.openAmortizationModal);
  // Handlers the drawn page never called by name are no longer published.
  for (const name of ['closeModal', 'toggleShowAll', 'debouncedFilter', 'editAccountHandler', 'toggleInstallmentPayment']) {
    assert.equal(window[name], undefined, name);
  }
});

test('monthPickerCards marks the current calendar month only in the calendar year, and the viewed month', () => {
  const today = new Date(2025, 4, 20); // 20 May 2025
  const cards = renderer.monthPickerCards(2025, 'Agosto', today);
  assert.deepEqual(
    cards.map((card) => card.name),
    months,
  );
  assert.deepEqual(
    cards.map((card) => card.index),
    [...months.keys()],
  );
  assert.deepEqual(
    cards.filter((card) => card.isCurrentCalendarMonth).map((card) => card.name),
    ['Maio'],
  );
  assert.deepEqual(
    cards.filter((card) => card.isSelected).map((card) => card.name),
    ['Agosto'],
  );
  assert.deepEqual(
    renderer.monthPickerCards(2024, 'Maio', today).filter((card) => card.isCurrentCalendarMonth),
    [],
  );
});

test('the welcome names the accounts the ledger has', () => {
  const CASES = [
    [
      [{ name: 'Carteira (Dinheiro)' }, { name: 'Conta Corrente Principal' }],
      'as contas “Carteira (Dinheiro)” e “Conta Corrente Principal”',
    ],
    [[{ name: 'Nubank' }, { name: 'Itaú' }, { name: 'Cofre' }], 'as contas “Nubank”, “Itaú” e “Cofre”'],
    [[{ name: ' Banco ' }], 'a conta “Banco”'],
    [[], 'nenhuma conta ainda'],
    [undefined, 'nenhuma conta ainda'],
  ];
  for (const [accounts, expected] of CASES) assert.equal(welcomeAccountsText(accounts), expected);
});

test("a year change is out of the history; an undo that takes away the viewed year's months prepares them again", async (t) => {
  quietConsole(t, ['log']);
  clearChangeHistory();
  const entry = {
    id: 'e-1',
    type: 'expense',
    description: 'Seguro',
    amount: 90,
    date: '2026-03-05',
    category: 'Moradia',
    accountId: 'acc-1',
    paymentStatus: 'Pago',
  };
  state.setAppData({
    settings: {
      currentYear: 2025,
      accounts: [{ id: 'acc-1', name: 'Banco', type: 'checking', balance: 0 }],
      recurringExpenses: [],
    },
    2025: fullYear(),
    trash: [
      {
        id: 't-1',
        kind: 'entry',
        deletedAt: new Date().toISOString(),
        list: 'expenses',
        yearKey: '2026',
        monthName: 'Março',
        index: 0,
        entry,
      },
    ],
  });
  state.setCurrentYear(2025);
  await saveAppData(state.appData);

  // The restore brings its year back (2026 was not stored); then the user goes to that year.
  await applyLoggedAndSave((log) => restoreFromTrash(state.appData, 't-1', log));
  await changeYear(1);
  assert.equal(state.currentYear, 2026);
  assert.equal((await loadAppData()).settings.currentYear, 2026, 'the viewed year is saved');

  // Undo takes back the restore, not the move, and with it the year the restore had created.
  assert.ok(await undoLastChange());
  assert.equal(canUndo(), false, 'the year change is not in the history');
  assert.equal(state.currentYear, 2026, 'the page stays on the year');
  assert.deepEqual(Object.keys(state.appData['2026']), months, 'the viewed year has its twelve months again');
  assert.equal(state.appData['2026'].Março.expenses.length, 0);
  const stored = await loadAppData();
  assert.equal(stored.settings.currentYear, 2026);
  assert.equal((stored['2026']?.Março?.expenses ?? []).length, 0, 'the restored entry is gone from the store too');
});
