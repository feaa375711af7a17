// The ledger's rules hold after every change, whatever came before: generated sequences of
// user changes (fast-check) are played through the handlers the windows call, on the real
// main page (happy-dom) and a fake IndexedDB whose put is made to fail for some saves, and
// every rule of support/ledger-invariants.js is checked after each step. A failing sequence
// is shrunk to a short one; each one found is kept below as a fixed case.
//
// This run is kept short (a fixed seed, a few sequences); bench/ledger-invariants.mjs runs many
// more with a random seed.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { IDBObjectStore } from 'fake-indexeddb';
import * as state from '../../src/js/data/state.js';
import { applyLoggedAndSave } from '../../src/js/data/savedChange.js';
import { ALL_RULES, initialState, playSequence, preparePage, sequenceArbitrary, TODAY } from './support/ledger-driver.js';
import { sameData } from './support/ledger-invariants.js';
import { ui } from '../../src/js/ui/uiElements.js';
import { toggleTheme } from '../../src/js/ui/theme.js';
import { openMonth } from '../../src/js/ui/openMonth.js';
import { toggleBalanceVisibility } from '../../src/js/data/accounts.js';
import { confirmRemoveCategory, handleAddCategory, handleCategoryTypeChange } from '../../src/js/data/categories.js';
import { loadAppData, saveAppData } from '../../src/js/services/databaseService.js';
import { expectConsoleErrorKinds } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

const SEED = 20250520;
const RUNS = 6;
const LENGTH = { minLength: 20, maxLength: 40 };

let clock;
beforeEach((t) => {
  t.mock.timers.enable({ apis: ['Date'], now: TODAY.getTime() });
  clock = t.mock.timers;
  quietConsole(t, ['log', 'warn', 'info']);
});

// The sequences fail some saves on purpose; each failure is logged by the save, and by the
// year change, budget or restore it undid (when the sequence has one); nothing else may be.
const FAILED_SAVE = [/^Não foi possível salvar no IndexedDB: QuotaExceededError: Simulated: the disk is full\.$/];
const FAILED_CHANGE = [
  /^(A troca de ano não foi salva|O orçamento não foi salvo|A restauração não foi salva): Error: Erro crítico ao salvar os dados!$/,
];

const everyRuleAfterEachStep = (debts) =>
  fc.assert(
    fc.asyncProperty(sequenceArbitrary({ ...LENGTH, debts }), (actions) => playSequence(actions, clock, ALL_RULES)),
    // A failure is reported as found, without shrinking, so the suite stays quick: shrink it
    // with bench/ledger-invariants.mjs (same seed) and keep the short sequence below.
    { seed: SEED, numRuns: RUNS, endOnFailure: true },
  );

describe('generated sequences of changes', () => {
  test('entries, transfers, accounts, budgets and year changes, with failed saves: every rule holds after each step', async (t) => {
    const consoleErrorsAre = expectConsoleErrorKinds(t);
    await everyRuleAfterEachStep(false);
    consoleErrorsAre(FAILED_SAVE, FAILED_CHANGE);
  });

  test('with debts, card purchases, early payments and amortizations too: every rule holds after each step', async (t) => {
    const consoleErrorsAre = expectConsoleErrorKinds(t);
    await everyRuleAfterEachStep(true);
    consoleErrorsAre(FAILED_SAVE, FAILED_CHANGE);
  });
});

// Sequences the generated runs broke a rule with, shrunk by fast-check; each is played again
// and must keep every rule.
const FIXED_CASES = {
  // R$ 0,01 in two installments: each is stored as half a cent and shown as R$ 0,01, so the
  // remaining balance (R$ 0,01) is not the sum of the pending installments shown (R$ 0,02).
  'a debt of one cent in two installments: its remaining balance is the sum of its pending installments': [
    { kind: 'addDebt', card: false, cents: 1, count: 2, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'anticipate', pick: 0, count: 1, rate: '1', account: 0, failSave: false },
  ],
  // An amortization paid from an account, then an edit of the debt: the edit generates the
  // schedule again and the amortization's expense is gone, giving the money back.
  'editing a debt keeps the amortization already paid': [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
    { kind: 'editDebt', pick: 0, cents: 1, count: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
  ],
  // The amortization's expense edited through the transaction form with another amount: the
  // installments stay lowered by the old one.
  "editing an amortization's expense keeps its amount": [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
    { kind: 'editEntry', pick: 0, cents: 2, monthOffset: 0, day: 1, account: 0, settled: true, failSave: false },
  ],
  // R$ 2.077,50 at 1 % in one installment costs 2.098,275: half a cent, rounded up by the app
  // and, before, down by the rule (the product is 2098,27499… in binary).
  // A paid installment the debt's deletion left as an ordinary expense, given another amount,
  // then the debt restored from the trash: tied to it again, the installments cost more.
  'restoring a debt whose kept paid installment changed its amount is refused': [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'payExpense', pick: 0, account: 0, status: 'Pago', monthOffset: 0, day: 1, failSave: false },
    { kind: 'deleteDebt', pick: 0, failSave: false },
    { kind: 'editEntry', pick: 0, cents: 2, monthOffset: 0, day: 1, account: 0, settled: true, failSave: false },
    { kind: 'restoreFromTrash', pick: 0, failSave: false },
  ],
  // The same paid installment deleted into the trash too, and the debt restored before it.
  'restoring a debt whose kept paid installment is in the trash waits for that installment': [
    { kind: 'addDebt', card: false, cents: 100, count: 2, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'payExpense', pick: 0, account: 0, status: 'Pago', monthOffset: 0, day: 1, failSave: false },
    { kind: 'deleteDebt', pick: 0, failSave: false },
    { kind: 'deleteEntry', pick: 0, failSave: false },
    { kind: 'restoreFromTrash', pick: 1, failSave: false },
  ],
  'a Price total that ends in half a cent is rounded up alike by the schedule and the rule': [
    { kind: 'addDebt', card: false, cents: 207750, count: 1, rate: '1', monthOffset: 0, day: 1, failSave: false },
  ],
};

describe('fixed cases found by the generated runs', () => {
  for (const [name, actions] of Object.entries(FIXED_CASES)) {
    test(name, async () => {
      await playSequence(actions, clock, ALL_RULES);
    });
  }
});

// Every kind of change the user makes, each once with its save failing, after the steps that
// give it something to act on: memory must be back to a deep copy taken before it and equal
// what is stored. Every failing step must really have tried its save (one failure logged per
// step), or the check would hold for nothing.
const ok = (kind, fields = {}) => ({ kind, ...fields, failSave: false });
const failing = (kind, fields = {}) => ({ kind, ...fields, failSave: true });
const at = { monthOffset: 0, day: 10 };
const EVERY_KIND_FAILING = [
  failing('addEntry', { type: 'expense', cents: 1000, ...at, account: 0, settled: true }),
  ok('addEntry', { type: 'expense', cents: 1000, ...at, account: 0, settled: false }),
  ok('addEntry', { type: 'income', cents: 5000, ...at, account: 1, settled: true }),
  failing('editEntry', { pick: 0, cents: 2000, monthOffset: 1, day: 3, account: 1, settled: true }),
  failing('payExpense', { pick: 0, account: 0, status: 'Pago', monthOffset: 0, day: 5 }),
  failing('deleteEntry', { pick: 0 }),
  failing('transfer', { from: 0, to: 1, cents: 700, ...at }),
  ok('transfer', { from: 0, to: 1, cents: 700, ...at }),
  failing('editTransfer', { pick: 0, cents: 900, monthOffset: 2, day: 1 }),
  failing('deleteTransfer', { pick: 0 }),
  failing('adjustBalance', { account: 0, cents: 12345 }),
  failing('addAccount', { cents: 100 }),
  ok('addAccount', { cents: 100 }),
  failing('deleteAccount', { account: 1 }), // with entries and a transfer on it
  failing('budget', { category: 0, cents: 50000 }),
  failing('changeYear', { direction: 1 }),
  failing('addRecurring', { cents: 9000, dueDay: 31, startOffset: -2, months: 6 }),
  ok('addRecurring', { cents: 9000, dueDay: 31, startOffset: -2, months: 6 }),
  failing('editRecurring', { pick: 0, cents: 9500, dueDay: 5 }),
  failing('deleteRecurring', { pick: 0 }),
  failing('addDebt', { card: false, cents: 120000, count: 6, rate: '1.99', ...at }),
  ok('addDebt', { card: false, cents: 120000, count: 6, rate: '1.99', ...at }),
  ok('addDebt', { card: true, cents: 60000, count: 3, rate: '', ...at }),
  failing('editDebt', { pick: 0, cents: 130000, count: 8 }),
  ok('payExpense', { pick: 5, account: 0, status: 'Pago', monthOffset: 0, day: 10 }), // the first installment
  failing('unpayInstallment', { pick: 0 }),
  failing('anticipate', { pick: 0, count: 2, rate: '1', account: 0 }),
  failing('amortize', { pick: 0, share: 30, account: 0 }),
  ok('amortize', { pick: 0, share: 30, account: 0 }),
  failing('deleteAmortization', { pick: 0 }),
  failing('addCard', { closingDay: 3, dueDay: 10, cents: 200000 }),
  failing('deleteCard', { pick: 0 }),
  failing('deleteDebt', { pick: 0 }),
  ok('deleteEntry', { pick: 0 }),
  failing('restoreFromTrash', { pick: 0 }),
  failing('undo'),
  ok('undo'),
  failing('redo'),
];

test('every kind of change, its save failing, is taken back whole: memory equals a copy from before and the store', async (t) => {
  const error = t.mock.method(console, 'error', () => {});
  await playSequence(EVERY_KIND_FAILING, clock, ALL_RULES);
  const lines = error.mock.calls
    .map((call) => call.arguments.map(String).join(' '))
    .filter((line) => !/^\(node:\d+\) \w*Warning:/.test(line));
  const unknown = lines.filter((line) => ![...FAILED_SAVE, ...FAILED_CHANGE].some((pattern) => pattern.test(line)));
  assert.deepEqual(unknown, []);
  const failedSaves = lines.filter((line) => FAILED_SAVE[0].test(line)).length;
  assert.equal(failedSaves, EVERY_KIND_FAILING.filter((step) => step.failSave).length, 'each failing step tried its save');
});

test('the check catches a change that alters a list or record outside its log', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  await preparePage(clock);
  const failingPut = () =>
    t.mock.method(IDBObjectStore.prototype, 'put', () => {
      throw new DOMException('Simulated: the disk is full.', 'QuotaExceededError');
    });
  // Each alters the state as a change might by mistake, beside one step it logs.
  const CHANGES = [
    ['a list sorted in place', (data) => data[2025].Maio.expenses.sort((a, b) => a.amount - b.amount)],
    ['fields assigned at once', (data) => Object.assign(data.settings.accounts[0], { name: 'Outro', balance: 0 })],
    ['a list emptied', (data) => (data[2025].Maio.expenses.length = 0)],
    ['a field set', (data) => (data[2025].Maio.expenses[0].paymentStatus = 'Pago')],
  ];
  for (const [name, stray] of CHANGES) {
    const data = initialState();
    data[2025].Maio.expenses.push(
      { id: 'e1', description: 'Aluguel', amount: 900, date: '2025-05-05', category: 'Moradia', paymentStatus: 'Pendente' },
      { id: 'e2', description: 'Feira', amount: 80, date: '2025-05-06', category: 'Mercado', paymentStatus: 'Pendente' },
    );
    state.setAppData(data);
    const before = structuredClone(data);
    const put = failingPut();
    const change = (alterOutside) =>
      applyLoggedAndSave((log) => {
        log.set(data.settings, 'currentYear', 2026);
        if (alterOutside) stray(data);
      }).catch(() => {});
    await change(false);
    assert.deepEqual(sameData(name, before, state.appData), [], `${name}: nothing outside the log`);
    await change(true);
    assert.equal(sameData(name, before, state.appData).length, 1, `${name}: caught`);
    put.mock.restore();
  }
  consoleErrorsAre([FAILED_SAVE[0]]);
});

test('the settings changes, their save failing, are taken back whole too', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const CHANGES = [
    ['the theme', () => toggleTheme()],
    ['the balances shown or masked', () => toggleBalanceVisibility()],
    [
      'a category added',
      () => {
        ui.newExpenseCategory.value = 'Presentes';
        return handleAddCategory('expense');
      },
    ],
    ['a category made fixed', () => handleCategoryTypeChange('Mercado', 'fixed')],
    [
      'a category removed',
      () => {
        confirmRemoveCategory('expense', 'Mercado');
        return state.currentConfirmAction();
      },
    ],
    ['a month of another year opened', () => openMonth(2027, 'Março')],
  ];
  for (const [name, run] of CHANGES) {
    await preparePage(clock);
    state.appData.settings.categoryTypes = { Mercado: 'variable' };
    await saveAppData(state.appData);
    const before = structuredClone(state.appData);
    let failed = 0;
    const put = t.mock.method(IDBObjectStore.prototype, 'put', () => {
      failed += 1;
      throw new DOMException('Simulated: the disk is full.', 'QuotaExceededError');
    });
    await run().catch(() => {});
    put.mock.restore();
    assert.equal(failed, 1, `${name}: its save was tried`);
    assert.deepEqual(sameData(name, before, state.appData), [], `${name}: memory as before`);
    assert.deepEqual(sameData(name, await loadAppData(), state.appData), [], `${name}: memory as stored`);
  }
  consoleErrorsAre(FAILED_SAVE, [/^O ano exibido não foi salvo: /, /^Erro ao salvar a categoria: /]);
});
