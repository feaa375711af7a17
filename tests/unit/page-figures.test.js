// The figures and choices of the main page as plain functions: row status and badge, month
// summary, month picker pending info, reminders, the debt and recurring lists of a month,
// the year summary, and the filter and row limit of the month tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  entryStatus,
  isPayableGeneratedExpense,
  sortByDateNewestFirst,
  summarizeMonth,
  monthPendingInfo,
  pendingLabel,
  collectReminders,
  reminderKind,
  isBeforeCurrentMonth,
  debtsListedInMonth,
  recurringListedInMonth,
  recurringStatusKind,
  lastDayOfMonth,
  rowMatchesFilter,
  rowLimit,
  yearSummaryFigures,
} from '../../src/js/ui/pageFigures.js';

// Whole days from a fixed "today" (local calendar date) to a "YYYY-MM-DD" date.
function daysFrom(today) {
  const origin = Date.UTC(today.getFullYear(), today.getMonth(), today.getDate());
  return (date) => {
    const [y, m, d] = date.split('-').map(Number);
    return Math.round((Date.UTC(y, m - 1, d) - origin) / 86_400_000);
  };
}

test('row status and badge of each kind of entry', () => {
  const cases = [
    [{ status: 'A Receber' }, 'income', 0, 'status-pending', 'pending', 'A Receber'],
    [{ status: 'Recebido' }, 'income', 0, 'status-reconciled', 'reconciled', 'Recebido'],
    [{}, 'income', 0, 'status-reconciled', 'reconciled', 'Recebido'],
    [{ paymentStatus: 'Pago' }, 'expense', -9, 'status-paid', 'paid', 'Pago'],
    [{ paymentStatus: 'Conciliado' }, 'expense', -9, 'status-reconciled', 'reconciled', 'Conciliado'],
    [{ paymentStatus: 'Pendente' }, 'expense', -3, 'status-overdue', 'overdue', 'Vencido (3d)'],
    [{ paymentStatus: 'Pendente' }, 'expense', 0, 'status-due-soon', 'due-soon', 'Vence em 0d'],
    [{ paymentStatus: 'Pendente' }, 'expense', 7, 'status-due-soon', 'due-soon', 'Vence em 7d'],
    [{ paymentStatus: 'Pendente' }, 'expense', 8, null, 'pending', 'Pendente'],
  ];
  for (const [entry, type, days, rowClass, badgeKind, badgeText] of cases) {
    assert.deepEqual(entryStatus(entry, type, days), { rowClass, badgeKind, badgeText }, JSON.stringify([entry, days]));
  }
});

test('only a pending installment or recurring instance is paid from the table', () => {
  assert.equal(isPayableGeneratedExpense({ paymentStatus: 'Pendente', isFromInstallment: true }), true);
  assert.equal(isPayableGeneratedExpense({ paymentStatus: 'Pendente', isRecurring: true }), true);
  assert.equal(isPayableGeneratedExpense({ paymentStatus: 'Pago', isRecurring: true }), false);
  assert.equal(isPayableGeneratedExpense({ paymentStatus: 'Pendente', isFromInstallment: false, isRecurring: false }), false);
});

test('entries are sorted newest first and entries of the same date keep their stored order', () => {
  const entries = [
    { id: 1, date: '2025-05-02' },
    { id: 2, date: '2025-05-09' },
    { id: 3, date: '2025-05-02' },
    { id: 4, date: '2025-05-09' },
  ];
  assert.deepEqual(
    sortByDateNewestFirst(entries).map((entry) => entry.id),
    [2, 4, 1, 3],
  );
  assert.deepEqual(
    entries.map((entry) => entry.id),
    [1, 2, 3, 4],
    'the stored list is left as it is',
  );
});

test('month summary: received income, paid expenses apart from paid installments, and the balance', () => {
  const record = {
    income: [
      { amount: 3000, status: 'Recebido' },
      { amount: 0.1, status: 'Recebido' },
      { amount: 500, status: 'A Receber' },
    ],
    expenses: [
      { amount: 200, paymentStatus: 'Pago', category: 'Moradia' },
      { amount: 0.2, paymentStatus: 'Conciliado', category: 'Lazer' },
      { amount: 150, paymentStatus: 'Pago', category: 'Compras Parceladas' },
      { amount: 90, paymentStatus: 'Pendente', category: 'Moradia' },
      { amount: 60, paymentStatus: 'Pendente', category: 'Compras Parceladas' },
    ],
    movements: [{ amount: 1000, sourceAccountId: 'a', destinationAccountId: 'b' }],
  };
  const summary = summarizeMonth(record);
  assert.equal(summary.received, 3000 + 0.1);
  assert.equal(summary.paidExpenses, 200 + 0.2);
  assert.equal(summary.paidDebts, 150);
  assert.equal(summary.balance, 3000 + 0.1 - (200 + 0.2 + 150));
  // What is still pending is named apart, and the projected balance adds it.
  assert.deepEqual([summary.toReceive, summary.expensesToPay, summary.debtsToPay], [500, 90, 60]);
  assert.equal(summary.projectedBalance, summary.balance + 500 - (90 + 60));
  assert.deepEqual(summarizeMonth(undefined), {
    received: 0,
    toReceive: 0,
    paidExpenses: 0,
    paidDebts: 0,
    expensesToPay: 0,
    debtsToPay: 0,
    paid: 0,
    toPay: 0,
    balance: 0,
    projectedBalance: 0,
  });
  assert.equal(summarizeMonth({ expenses: [{ amount: 5, paymentStatus: 'Pago', category: 'X' }] }).balance, -5);
});

test('month picker: pending count, overdue wins over due soon, and the label', () => {
  const daysUntil = daysFrom(new Date(2025, 4, 20));
  const pending = (date) => ({ paymentStatus: 'Pendente', date });
  assert.deepEqual(
    monthPendingInfo(
      { expenses: [pending('2025-05-17'), pending('2025-05-21'), { paymentStatus: 'Pago', date: '2025-05-01' }] },
      daysUntil,
    ),
    { pendingCount: 2, overdue: true, dueSoon: true },
  );
  assert.deepEqual(monthPendingInfo({ expenses: [pending('2025-05-27')] }, daysUntil), {
    pendingCount: 1,
    overdue: false,
    dueSoon: true,
  });
  assert.deepEqual(monthPendingInfo({ expenses: [pending('2025-05-28')] }, daysUntil), {
    pendingCount: 1,
    overdue: false,
    dueSoon: false,
  });
  assert.deepEqual(monthPendingInfo(undefined, daysUntil), { pendingCount: 0, overdue: false, dueSoon: false });
  assert.equal(pendingLabel(1), '1 pendência');
  assert.equal(pendingLabel(3), '3 pendências');
});

test('reminders: this month and the next, due in 0 to 15 days, soonest first; December reaches January of the next year', () => {
  const today = new Date(2025, 11, 20); // 20 December 2025
  const daysUntil = daysFrom(today);
  const pending = (id, date) => ({ id, paymentStatus: 'Pendente', date });
  const data = {
    2025: {
      Novembro: { expenses: [pending('nov', '2025-11-30')] },
      Dezembro: {
        expenses: [
          pending('late', '2025-12-19'),
          pending('today', '2025-12-20'),
          pending('d31', '2025-12-31'),
          { id: 'paid', paymentStatus: 'Pago', date: '2025-12-22' },
        ],
      },
    },
    2026: {
      Janeiro: { expenses: [pending('jan4', '2026-01-04'), pending('jan5', '2026-01-05'), pending('jan6', '2026-01-06')] },
    },
  };
  const reminders = collectReminders(data, 2025, 11, today, daysUntil);
  assert.deepEqual(
    reminders.map((reminder) => [reminder.expense.id, reminder.days]),
    [
      ['today', 0],
      ['d31', 11],
      ['jan4', 15],
    ],
  );
  // Sorted by days, not by month: a pending January bill due sooner comes before a later December one.
  const early = { 2025: { Dezembro: { expenses: [pending('d30', '2025-12-30')] } }, 2026: { Janeiro: { expenses: [] } } };
  early['2025'].Dezembro.expenses.unshift(pending('d31', '2025-12-31'));
  assert.deepEqual(
    collectReminders(early, 2025, 11, today, daysUntil).map((reminder) => reminder.expense.id),
    ['d30', 'd31'],
  );
  // A past month shows nothing, even with pending expenses.
  assert.deepEqual(collectReminders(data, 2025, 10, today, daysUntil), []);
  assert.equal(isBeforeCurrentMonth(2024, 11, today), true);
  assert.equal(isBeforeCurrentMonth(2026, 0, today), false);
  assert.deepEqual([0, 1, 7, 8, 15].map(reminderKind), ['today', 'soon', 'soon', 'later', 'later']);
});

test('debts listed in a month: purchased on or before its last day, newest purchase first', () => {
  const debts = [
    { id: 'old', purchaseDate: '2024-07-01' },
    { id: 'march31', purchaseDate: '2025-03-31' },
    { id: 'april', purchaseDate: '2025-04-01' },
    { id: 'none' },
  ];
  assert.deepEqual(
    debtsListedInMonth(debts, 2025, 2).map((debt) => debt.id),
    ['march31', 'old'],
  );
  assert.deepEqual(
    debtsListedInMonth(debts, 2025, 1).map((debt) => debt.id),
    ['old'],
  );
  assert.deepEqual(
    debts.map((debt) => debt.id),
    ['old', 'march31', 'april', 'none'],
    'the stored list keeps its order',
  );
  assert.deepEqual(
    [
      [2024, 1],
      [2025, 1],
      [2025, 3],
      [2025, 11],
    ].map(([y, m]) => lastDayOfMonth(y, m)),
    ['2024-02-29', '2025-02-28', '2025-04-30', '2025-12-31'],
  );
});

test('recurring bills listed in a month: started by its last day, smallest due day first; status by end date', () => {
  const templates = [
    { id: 'd20', dueDay: 20, startDate: '2025-01-10' },
    { id: 'd5', dueDay: 5, startDate: '2025-05-31' },
    { id: 'later', dueDay: 1, startDate: '2025-06-01' },
    { id: 'nostart', dueDay: 2 },
  ];
  assert.deepEqual(
    recurringListedInMonth(templates, 2025, 4).map((template) => template.id),
    ['d5', 'd20'],
  );
  const today = '2025-05-20';
  assert.equal(recurringStatusKind({ endDate: null }, today), 'active');
  assert.equal(recurringStatusKind({ endDate: '2025-05-19' }, today), 'ended');
  assert.equal(recurringStatusKind({ endDate: '2025-05-20' }, today), 'ending');
});

test('year summary: assets are the balances added in account order, net worth is assets minus liabilities', () => {
  const balances = { a: 0.1, b: 0.2, c: -5 };
  const figures = yearSummaryFigures([{ id: 'a' }, { id: 'b' }, { id: 'c' }], (id) => balances[id], 100);
  assert.equal(figures.assets, 0.1 + 0.2 - 5);
  assert.equal(figures.liabilities, 100);
  assert.equal(figures.netWorth, 0.1 + 0.2 - 5 - 100);
  assert.deepEqual(
    yearSummaryFigures([], () => 1, 0),
    { assets: 0, liabilities: 0, netWorth: 0 },
  );
});

test('filter matching ignores case; the row limit keeps five rows unless a filter is typed', () => {
  assert.equal(rowMatchesFilter(['Aluguel Pago', 'Moradia'], 'moRA'), true);
  assert.equal(rowMatchesFilter(['Aluguel', 'Moradia', '#Viagem'], 'viagem'), true);
  assert.equal(rowMatchesFilter(['Aluguel', 'Moradia'], 'mercado'), false);
  assert.equal(rowMatchesFilter(['x'], ''), true);
  assert.deepEqual(rowLimit(6, ''), { keepShown: 5, hiddenByLimit: 1 });
  assert.deepEqual(rowLimit(5, ''), { keepShown: 5, hiddenByLimit: 0 });
  assert.deepEqual(rowLimit(12, 'a'), { keepShown: 12, hiddenByLimit: 0 });
  assert.deepEqual(rowLimit(0, ''), { keepShown: 0, hiddenByLimit: 0 });
});
