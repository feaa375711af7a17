// Income and expense entries: the rules (finding, placement by date and month moves,
// receiving, tags, validation, the balance adjustment difference, the amortization reversal)
// and the form handlers' refusals, on the real main page with an in-memory IndexedDB.
// The clock stands on 20 May 2025.
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import {
  findTransactionById,
  placeTransaction,
  reverseAmortization,
  amortizationDeletionRefusalOf,
  openTransactionModalHandler,
  handleSaveTransaction,
  handleSaveBalanceAdjustment,
  handleCopyTransaction,
  handleQuickPay,
  confirmDeleteTransactionHandler,
  MESSAGES,
  OPEN_MONTH_LABEL,
} from '../../src/js/data/transactions.js';
import { balanceAdjustmentFor, buildAdjustmentEntry } from '../../src/js/rules/balanceAdjustment.js';
import {
  splitTags,
  buildTransactionRecord,
  validateTransactionRecord,
  isGeneratedEntry,
} from '../../src/js/rules/transactionRecord.js';
import { monthOfDate } from '../../src/js/rules/monthOfDate.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';
import { fullYear } from './support/month-records.js';

const NOW = new Date('2025-05-20T10:00:00');
const ACCOUNTS = [
  { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 0 },
  { id: 'acc-2', name: 'Banco', type: 'checking', balance: 100 },
];

function settings(extra = {}) {
  return {
    currentYear: 2025,
    accounts: structuredClone(ACCOUNTS),
    debts: [],
    categories: { income: ['Salário', 'Vendas'], expense: ['Moradia', 'Lazer'] },
    ...extra,
  };
}

// Importing main.js boots it once on the blank document; let that finish first.
before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  state.setAppData({ settings: settings() });
  // The page shows today's month, as after a boot.
  state.setCurrentYear(2025);
  state.setCurrentMonth('Maio');
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const isShown = (modalEl) => modalEl.style.display === 'flex';
const submit = () => handleSaveTransaction(new Event('submit', { cancelable: true }));

// ---------------------------------------------------------------------------------------------
// Rules

describe('finding an entry', () => {
  test('by id in its type, or in income then expenses, over the years in ascending order', () => {
    const income = { id: 'same', description: 'receita' };
    const expense = { id: 'same', description: 'despesa' };
    const later = { id: 'x', description: '2026' };
    const earlier = { id: 'x', description: '2024' };
    state.setAppData({
      settings: settings(),
      2026: fullYear({ Janeiro: { expenses: [later] } }),
      2024: fullYear({ Dezembro: { expenses: [earlier] } }),
      2025: fullYear({ Março: { income: [income] }, Abril: { expenses: [expense] } }),
    });

    assert.deepEqual(findTransactionById('same'), {
      transaction: income,
      location: { yearKey: '2025', monthName: 'Março', type: 'income' },
    });
    assert.deepEqual(findTransactionById('same', 'expense').location, { yearKey: '2025', monthName: 'Abril', type: 'expense' });
    assert.equal(findTransactionById('same', 'expense').transaction, expense, 'the stored record itself');
    assert.equal(findTransactionById('x', 'expense').transaction, earlier);
    assert.deepEqual(findTransactionById('x', 'income'), { transaction: null, location: null });
    assert.deepEqual(findTransactionById('nenhum'), { transaction: null, location: null });
  });

  test('the month of a date, and dates that are none', () => {
    assert.deepEqual(monthOfDate('2025-01-31'), { yearKey: '2025', monthName: 'Janeiro' });
    assert.deepEqual(monthOfDate('2026-12-01'), { yearKey: '2026', monthName: 'Dezembro' });
    for (const bad of ['', null, '2025-13-01', '2025-00-10', '31/01/2025', '2025-1-5'])
      assert.equal(monthOfDate(bad), null, String(bad));
  });
});

describe('placement by date', () => {
  const entry = (id, date) => ({
    id,
    description: id,
    amount: 10,
    date,
    category: 'Moradia',
    accountId: 'acc-1',
    paymentStatus: 'Pago',
  });

  test('a new entry is appended to the month of its date, which is created when missing', () => {
    state.setAppData({ settings: settings(), 2025: { Março: { income: [], expenses: [entry('a', '2025-03-01')] } } });
    const location = placeTransaction(entry('b', '2025-03-15'), 'expense', null, createChangeLog());
    assert.deepEqual(location, { yearKey: '2025', monthName: 'Março', type: 'expense' });
    assert.deepEqual(
      state.appData['2025'].Março.expenses.map((e) => e.id),
      ['a', 'b'],
    );
    assert.deepEqual(state.appData['2025'].Março.movements, [], 'the month record is completed');

    placeTransaction(entry('c', '2027-07-04'), 'expense', null, createChangeLog());
    assert.deepEqual(state.appData['2027'], { Julho: { income: [], expenses: [entry('c', '2027-07-04')], movements: [] } });
  });

  const MOVES = [
    ['31/01 to 01/02 moves to Fevereiro of the same year', '2025-01-31', '2025-02-01', ['2025', 'Fevereiro']],
    ['31/12 to 01/01 moves to Janeiro of the next year, created on the way', '2025-12-31', '2026-01-01', ['2026', 'Janeiro']],
    ['01/01 back to 31/12 of the year before', '2026-01-01', '2025-12-31', ['2025', 'Dezembro']],
  ];
  for (const [label, from, to, [toYear, toMonth]] of MOVES) {
    test(`an edit from ${label}`, () => {
      const fromMonth = monthOfDate(from);
      state.setAppData({ settings: settings() });
      placeTransaction(entry('other', from), 'expense', null, createChangeLog());
      const original = entry('moved', from);
      const previous = placeTransaction(original, 'expense', null, createChangeLog());

      const edited = { ...original, date: to };
      assert.deepEqual(placeTransaction(edited, 'expense', previous, createChangeLog()), {
        yearKey: toYear,
        monthName: toMonth,
        type: 'expense',
      });
      assert.deepEqual(
        state.appData[fromMonth.yearKey][fromMonth.monthName].expenses.map((e) => e.id),
        ['other'],
      );
      assert.deepEqual(state.appData[toYear][toMonth].expenses, [edited]);
      assert.deepEqual(findTransactionById('moved', 'expense').location, {
        yearKey: toYear,
        monthName: toMonth,
        type: 'expense',
      });
    });
  }

  test('an edit within its month replaces the entry in place, keeping the order', () => {
    state.setAppData({ settings: settings() });
    for (const id of ['a', 'b', 'c']) placeTransaction(entry(id, '2025-05-02'), 'expense', null, createChangeLog());
    const previous = findTransactionById('b', 'expense').location;
    placeTransaction({ ...entry('b', '2025-05-30'), amount: 99 }, 'expense', previous, createChangeLog());
    const list = state.appData['2025'].Maio.expenses;
    assert.deepEqual(
      list.map((e) => [e.id, e.amount]),
      [
        ['a', 10],
        ['b', 99],
        ['c', 10],
      ],
    );
  });
});

describe('the record the form saves', () => {
  const incomeForm = (fields) => ({
    type: 'income',
    description: 'Cliente',
    amountText: '1.500,00',
    date: '2025-04-15',
    category: 'Vendas',
    accountId: 'acc-2',
    tagsText: '',
    incomeStatus: 'Recebido',
    paymentStatus: 'Pendente',
    ...fields,
  });

  test('a new entry has the fields of a form entry', () => {
    const expense = buildTransactionRecord(
      null,
      {
        type: 'expense',
        description: '  Aluguel ',
        amountText: '1.234,56',
        date: '2025-05-05',
        category: 'Moradia',
        accountId: 'acc-1',
        tagsText: 'casa, ,fixo',
        incomeStatus: 'Recebido',
        paymentStatus: 'Pago',
      },
      'id-novo',
    );
    assert.deepEqual(expense, {
      id: 'id-novo',
      isFromInstallment: false,
      isRecurring: false,
      date: '2025-05-05',
      paymentStatus: 'Pago',
      type: 'expense',
      description: '  Aluguel ',
      amount: 1234.56,
      category: 'Moradia',
      accountId: 'acc-1',
      tags: ['casa', 'fixo'],
      paidDate: '2025-05-05',
    });
    const income = buildTransactionRecord(null, incomeForm({ incomeStatus: 'A Receber' }), 'id-r');
    assert.equal(income.status, 'A Receber');
    assert.equal('paymentStatus' in income || 'originalDueDate' in income, false);
  });

  const RECEIVING = [
    {
      label: 'receiving an "A Receber" due 10/03 on 15/04 keeps the due date and moves it to Abril',
      stored: { status: 'A Receber', date: '2025-03-10' },
      form: { incomeStatus: 'Recebido', date: '2025-04-15' },
      expected: { status: 'Recebido', date: '2025-04-15', originalDueDate: '2025-03-10' },
      month: 'Abril',
    },
    {
      label: 'saving the receipt form of a receivable without receiving keeps its due date (not the payment date shown)',
      stored: { status: 'A Receber', date: '2025-03-10' },
      form: { incomeStatus: 'A Receber', date: '2025-05-20', dateIsPaymentDate: true },
      expected: { status: 'A Receber', date: '2025-03-10' },
      month: 'Março',
    },
    {
      label: 'a receivable whose due date is shown and changed in the form takes the new due date',
      stored: { status: 'A Receber', date: '2025-03-10' },
      form: { incomeStatus: 'A Receber', date: '2025-03-25', dateIsPaymentDate: false },
      expected: { status: 'A Receber', date: '2025-03-25' },
      month: 'Março',
    },
    {
      label: 'editing a received income that has an original due date removes that field',
      stored: { status: 'Recebido', date: '2025-04-15', originalDueDate: '2025-03-10' },
      form: { incomeStatus: 'Recebido', date: '2025-04-16' },
      expected: { status: 'Recebido', date: '2025-04-16' },
      month: 'Abril',
    },
    {
      label: 'a received income set back to receivable gets no original due date',
      stored: { status: 'Recebido', date: '2025-04-15' },
      form: { incomeStatus: 'A Receber', date: '2025-06-01' },
      expected: { status: 'A Receber', date: '2025-06-01' },
      month: 'Junho',
    },
  ];
  for (const { label, stored, form, expected, month } of RECEIVING) {
    test(label, () => {
      const original = {
        id: 'id-r',
        description: 'Cliente',
        amount: 1500,
        category: 'Vendas',
        accountId: 'acc-2',
        tags: [],
        ...stored,
      };
      state.setAppData({ settings: settings() });
      const previous = placeTransaction(original, 'income', null, createChangeLog());
      const record = buildTransactionRecord(original, incomeForm(form), 'unused');
      assert.deepEqual(record, {
        id: 'id-r',
        description: 'Cliente',
        amount: 1500,
        category: 'Vendas',
        accountId: 'acc-2',
        tags: [],
        type: 'income',
        ...expected,
      });
      assert.equal(original.date, stored.date, 'the stored record is not changed before the save');
      assert.equal(placeTransaction(record, 'income', previous, createChangeLog()).monthName, month);
    });
  }

  test('locked controls keep the stored amount, category and (expense) date; payment mode takes the date', () => {
    const instance = {
      id: 'id-rec',
      recurringExpenseId: 'tpl',
      isRecurring: true,
      isFromInstallment: false,
      description: 'Internet',
      amount: 99.9,
      date: '2025-05-10',
      category: 'Internet',
      paymentStatus: 'Pendente',
    };
    const form = {
      type: 'expense',
      description: 'Internet',
      amountText: '1,00',
      date: '2025-06-02',
      category: 'Lazer',
      accountId: 'acc-2',
      tagsText: 'casa',
      paymentStatus: 'Pago',
      amountLocked: true,
      categoryLocked: true,
      today: '2025-06-20',
    };
    const paid = buildTransactionRecord(instance, { ...form, dateLocked: false }, 'unused');
    assert.deepEqual(paid, {
      ...instance,
      type: 'expense',
      date: '2025-06-02',
      recurringDueDate: '2025-05-10',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
      tags: ['casa'],
      paidDate: '2025-06-02',
    });
    const locked = buildTransactionRecord(instance, { ...form, dateLocked: true }, 'unused');
    assert.deepEqual([locked.date, locked.paidDate], ['2025-05-10', '2025-06-20'], 'a locked date stays; it was paid today');
    const unpaid = buildTransactionRecord(paid, { ...form, paymentStatus: 'Pendente' }, 'unused');
    assert.equal('paidDate' in unpaid, false, 'pending again: no paid date');
  });

  test('an amortization keeps its amount and cannot become pending again; its other fields follow the form', () => {
    const amortization = {
      id: 'am-1',
      debtId: 'd',
      isAmortization: true,
      description: 'Amortização: "Moto"',
      amount: 30,
      date: '2025-05-02',
      category: 'Compras Parceladas',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
    };
    const form = {
      type: 'expense',
      description: 'Amortização da moto',
      amountText: '0,02',
      date: '2025-05-03',
      category: 'Compras Parceladas',
      accountId: 'acc-1',
      tagsText: '',
      paymentStatus: 'Conciliado',
      amountLocked: false,
    };
    const reconciled = buildTransactionRecord(amortization, form, 'unused');
    assert.deepEqual(
      [reconciled.amount, reconciled.description, reconciled.date, reconciled.accountId, reconciled.paymentStatus],
      [30, 'Amortização da moto', '2025-05-03', 'acc-1', 'Conciliado'],
    );
    assert.equal(validateTransactionRecord(reconciled), null);
    const pending = buildTransactionRecord(amortization, { ...form, paymentStatus: 'Pendente' }, 'unused');
    assert.equal(validateTransactionRecord(pending), MESSAGES.amortizationStaysPaid);
    // A copy is a new, ordinary expense: it takes the amount typed.
    assert.equal(buildTransactionRecord(null, { ...form, paymentStatus: 'Pendente' }, 'id-copy').amount, 0.02);
  });

  test('tags: split at commas, trimmed, empty parts dropped', () => {
    const CASES = [
      [' a , , b ', ['a', 'b']],
      ['', []],
      [',, ,', []],
      ['viagem-rj', ['viagem-rj']],
      ['x,y , z', ['x', 'y', 'z']],
    ];
    for (const [text, tags] of CASES) assert.deepEqual(splitTags(text), tags, JSON.stringify(text));
  });

  test('refusals: no account, an amount not above 0 or not a number, a date that is none', () => {
    const valid = { accountId: 'acc-1', amount: 0.01, date: '2025-05-20' };
    const CASES = [
      [{}, null],
      [{ accountId: '' }, MESSAGES.noAccount],
      [{ accountId: '', amount: Number.NaN }, MESSAGES.noAccount],
      [{ amount: 0 }, MESSAGES.invalidAmount],
      [{ amount: -5 }, MESSAGES.invalidAmount],
      [{ amount: Number.NaN }, MESSAGES.invalidAmount],
      [{ date: '' }, MESSAGES.invalidDate],
    ];
    for (const [change, message] of CASES) {
      assert.equal(validateTransactionRecord({ ...valid, ...change }), message, JSON.stringify(change));
    }
  });

  test('generated entries are installments and recurring instances', () => {
    const CASES = [
      [{ isFromInstallment: true }, true],
      [{ isRecurring: true }, true],
      [{ isFromInstallment: false, isRecurring: false }, false],
      [{ isAmortization: true }, false],
      [{}, false],
    ];
    for (const [entry, generated] of CASES) assert.equal(isGeneratedEntry(entry), generated, JSON.stringify(entry));
  });
});

describe('balance adjustment', () => {
  test('the difference: below one cent records nothing, a cent computed a hair below 0.01 still counts', () => {
    const CASES = [
      [100.004, 100, null],
      [100, 100.004, null],
      [100, 100, null],
      [0.29, 0.3, { type: 'income', amount: 0.3 - 0.29 }],
      [100, 100.01, { type: 'income', amount: 100.01 - 100 }],
      [100, 50, { type: 'expense', amount: 50 }],
      [-20, 0, { type: 'income', amount: 20 }],
    ];
    for (const [system, real, expected] of CASES)
      assert.deepEqual(balanceAdjustmentFor(system, real), expected, `${system} -> ${real}`);
  });

  test('the entry: adjustment category and tag, received or reconciled, described by the notes or the date', () => {
    const base = { id: 'id-aj', accountId: 'acc-1', today: '2025-05-20' };
    assert.deepEqual(buildAdjustmentEntry({ ...base, adjustment: { type: 'income', amount: 5 }, notes: '' }), {
      id: 'id-aj',
      description: 'Ajuste de Saldo - 20/05/2025',
      amount: 5,
      date: '2025-05-20',
      category: 'Ajuste de Saldo',
      accountId: 'acc-1',
      tags: ['ajuste'],
      isFromInstallment: false,
      isRecurring: false,
      type: 'income',
      status: 'Recebido',
    });
    const expense = buildAdjustmentEntry({ ...base, adjustment: { type: 'expense', amount: 7 }, notes: 'Tarifa' });
    assert.equal(expense.description, 'Tarifa');
    assert.equal(expense.paymentStatus, 'Conciliado');
    assert.equal('status' in expense, false);
  });
});

describe('amortization reversal', () => {
  // A debt of 6 installments of 100, amortized by 300 (installments to 50), then by 60 (to 40).
  function amortizedDebt() {
    const installments = [1, 2, 3, 4, 5, 6].map((n) => ({
      id: `inst-${n}`,
      debtId: 'debt-1',
      isFromInstallment: true,
      installmentNumber: n,
      amount: 40,
      date: `2025-0${n + 1}-10`,
      paymentStatus: 'Pendente',
    }));
    const first = {
      id: 'am-1',
      debtId: 'debt-1',
      isAmortization: true,
      amount: 300,
      date: '2025-05-02',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
    };
    const second = {
      id: 'am-2',
      debtId: 'debt-1',
      isAmortization: true,
      amount: 60,
      date: '2025-05-03',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
    };
    const history = [
      {
        expenseId: 'am-1',
        amount: 300,
        date: '2025-05-02',
        previousInstallmentAmount: 100,
        affectedInstallments: installments.map(({ id }) => ({ id, amount: 100 })),
      },
      {
        expenseId: 'am-2',
        amount: 60,
        date: '2025-05-03',
        previousInstallmentAmount: 50,
        affectedInstallments: installments.map(({ id }) => ({ id, amount: 50 })),
      },
    ];
    const byMonth = {};
    for (const installment of installments)
      (byMonth[monthOfDate(installment.date).monthName] ??= { expenses: [] }).expenses.push(installment);
    byMonth.Maio.expenses.push(first, second);
    state.setAppData({
      settings: settings({
        debts: [
          { id: 'debt-1', description: 'Celular', installmentAmount: 40, totalInstallments: 6, amortizationHistory: history },
        ],
      }),
      2025: fullYear(byMonth),
    });
    return { first, second };
  }
  const amounts = () => [1, 2, 3, 4, 5, 6].map((n) => findTransactionById(`inst-${n}`, 'expense').transaction.amount);
  const debt = () => state.appData.settings.debts[0];

  test('only the latest amortization can be reversed; reversing it restores the amounts from before it', () => {
    const { first, second } = amortizedDebt();
    const before = structuredClone(state.appData);
    assert.equal(reverseAmortization(first, createChangeLog()), 'refused');
    assert.deepEqual(state.appData, before, 'a refusal changes nothing');

    assert.equal(reverseAmortization(second, createChangeLog()), 'reversed');
    assert.deepEqual(amounts(), [50, 50, 50, 50, 50, 50]);
    assert.equal(debt().installmentAmount, 50);
    assert.deepEqual(
      debt().amortizationHistory.map((h) => h.expenseId),
      ['am-1'],
    );

    assert.equal(reverseAmortization(first, createChangeLog()), 'reversed', 'the older one is now the latest');
    assert.deepEqual(amounts(), [100, 100, 100, 100, 100, 100]);
    assert.equal(debt().installmentAmount, 100);
    assert.deepEqual(debt().amortizationHistory, []);
  });

  test('an installment paid since it was lowered keeps its amount: the reversal is refused; a vanished one is skipped', () => {
    const { second } = amortizedDebt();
    findTransactionById('inst-1', 'expense').transaction.paymentStatus = 'Pago';
    const before = structuredClone(state.appData);
    assert.equal(reverseAmortization(second, createChangeLog()), 'refused');
    assert.deepEqual(state.appData, before);
    findTransactionById('inst-1', 'expense').transaction.paymentStatus = 'Pendente';
    const junho = state.appData['2025'].Junho.expenses;
    junho.splice(
      junho.findIndex((e) => e.id === 'inst-5'),
      1,
    );
    assert.equal(reverseAmortization(second, createChangeLog()), 'reversed');
    assert.deepEqual(
      [1, 2, 3, 4, 6].map((n) => findTransactionById(`inst-${n}`, 'expense').transaction.amount),
      [50, 50, 50, 50, 50],
    );
  });

  test('an amortization the debt no longer lists (its schedule was generated again since) cannot be deleted', () => {
    const { first, second } = amortizedDebt();
    debt().amortizationHistory = [];
    const incorporated =
      'Esta amortização já faz parte do parcelamento, que foi alterado depois dela, e não pode mais ser excluída.';
    assert.deepEqual([first, second].map(amortizationDeletionRefusalOf), [incorporated, incorporated]);
    state.appData.settings.debts = [];
    assert.deepEqual([first, second].map(amortizationDeletionRefusalOf), [null, null], 'the debt is gone: an ordinary expense');
  });

  test('no reversal when the debt is gone or has no history', () => {
    const { second } = amortizedDebt();
    debt().amortizationHistory = [];
    assert.equal(reverseAmortization(second, createChangeLog()), 'none');
    state.appData.settings.debts = [];
    assert.equal(reverseAmortization(second, createChangeLog()), 'none');
    assert.deepEqual(amounts(), [40, 40, 40, 40, 40, 40]);
  });
});

// ---------------------------------------------------------------------------------------------
// Handlers on the page

describe('form handlers', () => {
  function fillForm({ description = 'Mercado', amount = '45,90', date = '2025-05-20', tags = '' } = {}) {
    ui.descriptionInputEl.value = description;
    ui.amountInputEl.value = amount;
    ui.dateInputEl.value = date;
    ui.tagsInputEl.value = tags;
  }

  test('a new expense is placed, saved and announced; a double submit stores it once', async () => {
    openTransactionModalHandler('expense', 'Março', 2025);
    assert.equal(ui.modalTitle.textContent, 'Adicionar Despesa');
    assert.equal(ui.dateInputEl.value, '2025-05-20', 'the default date is today, not the viewed month');
    assert.deepEqual(
      [...ui.transactionAccount.options].map((o) => o.textContent),
      ['Carteira (Saldo: R$\u00A00,00)', 'Banco (Saldo: R$\u00A0100,00)'],
    );
    fillForm({ tags: 'a, , b' });

    await Promise.all([submit(), submit()]);
    const saved = (await loadAppData())['2025'].Maio.expenses;
    assert.equal(saved.length, 1);
    assert.deepEqual(
      { ...saved[0], id: 'id' },
      {
        id: 'id',
        isFromInstallment: false,
        isRecurring: false,
        date: '2025-05-20',
        paymentStatus: 'Pendente',
        type: 'expense',
        description: 'Mercado',
        amount: 45.9,
        category: 'Moradia',
        accountId: 'acc-1',
        tags: ['a', 'b'],
      },
    );
    assert.deepEqual(statusBar(), { text: MESSAGES.added, error: false });
    assert.equal(isShown(ui.transactionModalEl), false);
  });

  test('an entry saved into another month says where it went, and its button opens that month', async () => {
    state.setCurrentMonth('Janeiro');
    state.setCurrentYear(2026);
    openTransactionModalHandler('expense', 'Janeiro', 2026);
    fillForm({ date: '2025-12-10' });
    await submit();
    assert.equal((await loadAppData())['2025'].Dezembro.expenses.length, 1, 'stored in its own month');
    assert.deepEqual(statusBar(), { text: 'Despesa lançada em dezembro de 2025.', error: false });
    assert.deepEqual([state.currentYear, state.currentMonth], [2026, 'Janeiro'], 'the view stays until asked');
    const buttons = [...ui.statusBar.shadowRoot.querySelectorAll('button')].map((button) => button.textContent);
    assert.deepEqual(buttons, [OPEN_MONTH_LABEL, 'Desfazer'], 'both buttons: the month and the undo');
    ui.statusBar.shadowRoot.querySelector('button').click();
    // The year's preference is saved in the background; wait for it, within bounds.
    for (let i = 0; i < 200 && (await loadAppData()).settings.currentYear !== 2025; i += 1)
      await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual([state.currentYear, state.currentMonth], [2025, 'Dezembro']);
    assert.equal((await loadAppData()).settings.currentYear, 2025, 'the year shown is the one the page reopens on');

    // An income into another month of the year on screen.
    openTransactionModalHandler('income', 'Dezembro', 2025);
    fillForm({ description: 'Bônus', date: '2025-03-02' });
    await submit();
    assert.deepEqual(statusBar(), { text: 'Receita lançada em março de 2025.', error: false });
  });

  test('refusals leave the data and the window as they were', async () => {
    const entry = {
      id: 'id-1',
      description: 'Luz',
      amount: 80,
      date: '2025-05-03',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Maio: { expenses: [entry] } }) });
    const CASES = [
      [
        'zero amount',
        () => {
          openTransactionModalHandler('expense', 'Maio', 2025);
          fillForm({ amount: '0,00' });
        },
        'Valor inválido.',
      ],
      [
        'no account',
        () => {
          openTransactionModalHandler('expense', 'Maio', 2025);
          fillForm();
          ui.transactionAccount.replaceChildren();
        },
        'Por favor, selecione uma conta.',
      ],
      [
        'edited entry gone',
        () => {
          openTransactionModalHandler('expense', 'Maio', 2025, 'id-1');
          state.appData['2025'].Maio.expenses = [];
        },
        'Erro: Transação original não encontrada.',
      ],
    ];
    for (const [label, prepare, message] of CASES) {
      prepare();
      const before = structuredClone(state.appData);
      await submit();
      assert.deepEqual(statusBar(), { text: message, error: true }, label);
      assert.deepEqual(state.appData, before, label);
      assert.equal(isShown(ui.transactionModalEl), true, label);
      assert.equal(await loadAppData(), null, `${label}: nothing saved`);
    }
  });

  test('an edit of an entry whose category is no longer offered keeps the category', async () => {
    const entry = {
      id: 'id-aj',
      description: 'Ajuste',
      amount: 5,
      date: '2025-05-03',
      category: 'Ajuste de Saldo',
      accountId: 'acc-1',
      tags: ['ajuste'],
      status: 'Recebido',
      type: 'income',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Maio: { income: [entry] } }) });
    openTransactionModalHandler('income', 'Maio', 2025, 'id-aj');
    assert.equal(ui.modalTitle.textContent, 'Editar Receita');
    ui.descriptionInputEl.value = 'Ajuste do caixa';
    await submit();
    assert.deepEqual(state.appData['2025'].Maio.income[0], { ...entry, description: 'Ajuste do caixa' });
  });

  test('the receipt form: saved unreceived keeps the due date; "A Receber" shows the due date, "Recebido" the payment date', async () => {
    const receivable = {
      id: 'id-ar',
      type: 'income',
      description: 'Projeto',
      amount: 800,
      date: '2025-03-10',
      category: 'Vendas',
      accountId: 'acc-2',
      tags: [],
      status: 'A Receber',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Março: { income: [receivable] } }) });
    const open = () => openTransactionModalHandler('income', 'Março', 2025, 'id-ar');
    const choose = (status) => {
      ui.incomeStatus.value = status;
      ui.incomeStatus.dispatchEvent(new Event('change'));
    };

    open();
    assert.deepEqual(
      [ui.modalTitle.textContent, ui.dateInputEl.value, ui.incomeStatus.value],
      ['Registrar Recebimento', '2025-05-20', 'A Receber'],
    );
    await submit();
    assert.deepEqual(
      (await loadAppData())['2025'].Março.income.map(({ date, status }) => [date, status]),
      [['2025-03-10', 'A Receber']],
    );

    open();
    choose('Recebido');
    assert.equal(ui.dateInputEl.value, '2025-05-20');
    ui.dateInputEl.value = '2025-05-18';
    choose('A Receber');
    assert.deepEqual([ui.dateInputLabelText.textContent, ui.dateInputEl.value], ['Data de Vencimento', '2025-03-10']);
    choose('Recebido');
    assert.deepEqual([ui.dateInputLabelText.textContent, ui.dateInputEl.value], ['Data do Recebimento', '2025-05-18']);
    choose('A Receber');
    ui.dateInputEl.value = '2025-04-02';
    await submit();
    const saved = await loadAppData();
    assert.deepEqual(saved['2025'].Março.income, []);
    assert.deepEqual(
      saved['2025'].Abril.income.map(({ date, status }) => [date, status]),
      [['2025-04-02', 'A Receber']],
      'a new due date typed where the due date is shown',
    );
  });

  test('copy, quick pay and delete refuse what they cannot do', () => {
    const instance = {
      id: 'id-rec',
      isRecurring: true,
      isFromInstallment: false,
      description: 'Internet',
      amount: 100,
      date: '2025-05-10',
      category: 'Internet',
      paymentStatus: 'Pendente',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Maio: { expenses: [instance] } }) });
    const CASES = [
      [() => handleCopyTransaction('expense', 2025, 'Maio', 'id-rec'), MESSAGES.copyRefused],
      [() => handleCopyTransaction('expense', 2025, 'Maio', 'nenhum'), MESSAGES.copyFailed],
      [() => handleQuickPay('nenhum'), MESSAGES.expenseNotFound],
      [() => confirmDeleteTransactionHandler('expense', 'Maio', 2025, 'id-rec'), MESSAGES.deleteRefused],
    ];
    for (const [run, message] of CASES) {
      run();
      assert.deepEqual(statusBar(), { text: message, error: true });
      assert.equal(isShown(ui.transactionModalEl) || isShown(ui.confirmationModalEl), false, message);
    }
  });

  test('quick pay opens the payment form with description, amount and category locked', () => {
    const instance = {
      id: 'id-rec',
      isRecurring: true,
      isFromInstallment: false,
      description: 'Internet',
      amount: 100,
      date: '2025-06-10',
      category: 'Internet',
      paymentStatus: 'Pendente',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Junho: { expenses: [instance] } }) });
    handleQuickPay('id-rec');
    assert.equal(ui.modalTitle.textContent, 'Registrar Pagamento de Despesa');
    assert.equal(ui.saveTransactionButton.textContent, 'Confirmar Pagamento');
    assert.deepEqual(
      [ui.descriptionInputEl.readOnly, ui.amountInputEl.readOnly, ui.dateInputEl.readOnly, ui.categorySelectEl.disabled],
      [true, true, false, true],
    );
    assert.deepEqual(
      [
        ui.descriptionInputEl.value,
        ui.amountInputEl.value,
        ui.dateInputEl.value,
        ui.categorySelectEl.value,
        ui.paymentStatus.value,
      ],
      ['Internet', '100,00', '2025-06-10', 'Internet', 'Pendente'],
    );
    assert.equal(ui.installmentInfo.classList.contains('hidden'), true);
    assert.deepEqual([ui.transactionYearInternal.value, ui.transactionMonthInternal.value], ['2025', 'Junho']);
  });

  test('the delete question shows the description as text', () => {
    const entry = {
      id: 'id-x',
      description: '<img src=x onerror=alert(1)>',
      amount: 1,
      date: '2025-05-03',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
    };
    state.setAppData({ settings: settings(), 2025: fullYear({ Maio: { expenses: [entry] } }) });
    confirmDeleteTransactionHandler('expense', 'Maio', 2025, 'id-x');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir a transação "<img src=x onerror=alert(1)>"?',
    );
    assert.equal(ui.confirmationMessage.querySelector('img'), null);
    assert.equal(ui.confirmationTitle.textContent, 'Confirmar Exclusão');
  });

  test('the edit form of an amortization locks its amount and says why; a pending status is refused and nothing changes', async () => {
    const installment = {
      id: 'inst-1',
      debtId: 'd',
      isFromInstallment: true,
      installmentNumber: 1,
      amount: 70,
      date: '2025-06-10',
      paymentStatus: 'Pendente',
    };
    const amortization = {
      id: 'am-1',
      debtId: 'd',
      isAmortization: true,
      description: 'Amortização: "Moto"',
      amount: 30,
      date: '2025-05-02',
      category: 'Outras Despesas',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
      tags: [],
    };
    state.setAppData({
      settings: settings({
        debts: [
          {
            id: 'd',
            description: 'Moto',
            installmentAmount: 70,
            amortizationHistory: [
              {
                expenseId: 'am-1',
                amount: 30,
                previousInstallmentAmount: 100,
                affectedInstallments: [{ id: 'inst-1', amount: 100 }],
              },
            ],
          },
        ],
      }),
      2025: fullYear({ Maio: { expenses: [amortization] }, Junho: { expenses: [installment] } }),
    });
    openTransactionModalHandler('expense', 'Maio', 2025, 'am-1');
    assert.equal(ui.amountInputEl.readOnly, true);
    assert.equal(ui.descriptionInputEl.readOnly, false);
    assert.ok(!ui.amortizationInfo.classList.contains('hidden'));
    assert.ok(ui.installmentInfo.classList.contains('hidden'));

    ui.paymentStatus.value = 'Pendente';
    await submit();
    assert.deepEqual(statusBar(), { text: MESSAGES.amortizationStaysPaid, error: true });
    assert.deepEqual(state.appData['2025'].Maio.expenses, [amortization]);

    ui.paymentStatus.value = 'Conciliado';
    ui.descriptionInputEl.value = 'Amortização da moto';
    await submit();
    assert.deepEqual(statusBar(), { text: MESSAGES.updated, error: false });
    const saved = (await loadAppData())['2025'].Maio.expenses[0];
    assert.deepEqual([saved.amount, saved.description, saved.paymentStatus], [30, 'Amortização da moto', 'Conciliado']);

    // Any other entry opens with its amount free and the note hidden.
    openTransactionModalHandler('expense', 'Maio', 2025);
    assert.equal(ui.amountInputEl.readOnly, false);
    assert.ok(ui.amortizationInfo.classList.contains('hidden'));
  });

  test('deleting the latest amortization reverses it; an older one is refused and stays', async () => {
    const installment = {
      id: 'inst-1',
      debtId: 'd',
      isFromInstallment: true,
      installmentNumber: 1,
      amount: 50,
      date: '2025-06-10',
      paymentStatus: 'Pendente',
    };
    const older = {
      id: 'am-1',
      debtId: 'd',
      isAmortization: true,
      description: 'Amortização: "Moto"',
      amount: 30,
      date: '2025-05-02',
      paymentStatus: 'Pago',
      accountId: 'acc-2',
    };
    const newer = { ...older, id: 'am-2', amount: 20 };
    const history = [
      { expenseId: 'am-1', amount: 30, previousInstallmentAmount: 100, affectedInstallments: [{ id: 'inst-1', amount: 100 }] },
      { expenseId: 'am-2', amount: 20, previousInstallmentAmount: 70, affectedInstallments: [{ id: 'inst-1', amount: 70 }] },
    ];
    state.setAppData({
      settings: settings({ debts: [{ id: 'd', description: 'Moto', installmentAmount: 50, amortizationHistory: history }] }),
      2025: fullYear({ Maio: { expenses: [older, newer] }, Junho: { expenses: [installment] } }),
    });

    confirmDeleteTransactionHandler('expense', 'Maio', 2025, 'am-1');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir esta amortização?Atenção: Isso irá estornar o valor e recalcular as parcelas da dívida associada.',
    );
    assert.deepEqual(
      [...ui.confirmationMessage.querySelectorAll('strong')].map((b) => b.textContent),
      ['Atenção:', 'estornar', 'recalcular'],
    );
    await state.currentConfirmAction();
    assert.deepEqual(statusBar(), { text: MESSAGES.onlyLastAmortization, error: true });
    assert.equal(state.appData['2025'].Maio.expenses.length, 2);

    confirmDeleteTransactionHandler('expense', 'Maio', 2025, 'am-2');
    await state.currentConfirmAction();
    assert.deepEqual(statusBar(), { text: MESSAGES.amortizationReversed, error: false });
    const saved = await loadAppData();
    assert.deepEqual(
      saved['2025'].Maio.expenses.map((e) => e.id),
      ['am-1'],
    );
    assert.equal(saved['2025'].Junho.expenses[0].amount, 70);
    assert.equal(saved.settings.debts[0].installmentAmount, 70);
  });
});

describe('balance adjustment handler', () => {
  function adjust(accountId, realText, notes = '') {
    ui.adjustmentAccountId.value = accountId;
    ui.newAccountBalance.value = realText;
    ui.adjustmentNotes.value = notes;
    ui.balanceAdjustmentModalEl.style.display = 'flex';
    return handleSaveBalanceAdjustment(new Event('submit', { cancelable: true }));
  }

  test("records the difference in today's month so that the balance becomes the real one", async () => {
    await adjust('acc-2', '80,00', '  ');
    const saved = await loadAppData();
    const [entry] = saved['2025'].Maio.expenses;
    assert.deepEqual(
      { ...entry, id: 'id' },
      {
        id: 'id',
        description: 'Ajuste de Saldo - 20/05/2025',
        amount: 20,
        date: '2025-05-20',
        category: 'Ajuste de Saldo',
        accountId: 'acc-2',
        tags: ['ajuste'],
        isFromInstallment: false,
        isRecurring: false,
        type: 'expense',
        paymentStatus: 'Conciliado',
      },
    );
    assert.deepEqual(statusBar(), { text: 'Saldo ajustado com sucesso com um lançamento de R$\u00A020,00.', error: false });
    assert.equal(isShown(ui.balanceAdjustmentModalEl), false);

    await adjust('acc-1', '0,01', 'Moeda');
    assert.deepEqual(
      state.appData['2025'].Maio.income.map((e) => [e.description, e.amount, e.status]),
      [['Moeda', 0.01, 'Recebido']],
    );
  });

  test('no entry when nothing differs; refusals for a balance that is no number and an account that is gone', async () => {
    state.appData.settings.accounts[1].balance = 100.004;
    await adjust('acc-2', '100,00');
    assert.deepEqual(statusBar(), { text: MESSAGES.noAdjustmentNeeded, error: false });
    assert.equal(isShown(ui.balanceAdjustmentModalEl), false, 'the window closes');

    for (const [accountId, text, message] of [
      ['acc-2', 'abc', MESSAGES.invalidRealBalance],
      ['acc-9', '10,00', MESSAGES.accountNotFound],
    ]) {
      await adjust(accountId, text);
      assert.deepEqual(statusBar(), { text: message, error: true });
      assert.equal(isShown(ui.balanceAdjustmentModalEl), true, 'a refused form stays open');
    }
    assert.equal(await loadAppData(), null, 'nothing was saved');
    assert.deepEqual(Object.keys(state.appData), ['settings']);
  });
});
