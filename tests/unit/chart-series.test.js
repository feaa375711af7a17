// The figures behind the charts: the month's expenses by category, income against expenses,
// fixed against variable, and the net worth at each month's end (from the ledger index),
// checked by hand on small fixtures and against the rule written out on generated ledgers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dateMonthOrdinal } from '../../src/js/data/ledger.js';
import { buildLedgerIndex } from '../../src/js/data/ledgerIndex.js';
import {
  expensesByCategory, fixedVariableTotals, incomeExpenseTotals, netWorthSeries,
} from '../../src/js/features/chartSeries.js';
import { generateLedgerState } from './support/generated-ledger.js';

const MONTHS = ['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho',
  'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'];

const expense = (amount, category, extra = {}) => ({ amount, category, paymentStatus: 'Pago', date: '2025-05-10', ...extra });

test('readable entry dates become month numbers; anything else is not a month', () => {
  const cases = [
    ['2025-01-31', 2025 * 12], ['2025-12-01', 2025 * 12 + 11], ['2024-02-29', 2024 * 12 + 1], ['0999-03-05', 999 * 12 + 2],
    ['2025-02-29', NaN], ['2025-13-01', NaN], ['2025-00-10', NaN], ['2025-04-31', NaN], ['2025-04-00', NaN],
    ['31/03/2025', NaN], ['2025-3-05', NaN], ['2025-03-05T10:00', NaN], ['', NaN], [null, NaN], [20250305, NaN], ['abcd-ef-gh', NaN],
  ];
  for (const [date, ordinal] of cases) assert.ok(Object.is(dateMonthOrdinal(date), ordinal), `${date}: ${dateMonthOrdinal(date)}`);
});

test('expenses by category: largest first, ties in order of first appearance, only positive slices', () => {
  const expenses = [
    expense(100, 'Lazer'), expense(300, 'Moradia'), expense(50, 'Saúde'), expense(50, 'Lazer'),
    expense(150, 'Transporte'), expense('abc', 'Moradia'), expense(undefined, 'Moradia'),
    expense(20, undefined), expense(-80, 'Estorno'), expense(0, 'Nada'),
  ];
  const { slices, total } = expensesByCategory(expenses);
  assert.deepEqual(slices, [
    { category: 'Moradia', total: 300 },
    { category: 'Lazer', total: 150 },
    { category: 'Transporte', total: 150 },
    { category: 'Saúde', total: 50 },
    { category: 'Sem categoria', total: 20 },
  ]);
  assert.equal(total, 670);
  assert.deepEqual(expensesByCategory([expense(0, 'A'), expense(0, 'B')]), { slices: [], total: 0 });
  assert.deepEqual(expensesByCategory([expense(10, '<b>x</b>')]).slices, [{ category: '<b>x</b>', total: 10 }]);
});

test('income against expenses sums every entry whatever its status, skipping unreadable amounts', () => {
  const record = {
    income: [{ amount: 5000, status: 'Recebido' }, { amount: 1200, status: 'A Receber' }, { amount: '99' }],
    expenses: [expense(3000), expense(200, 'X', { paymentStatus: 'Pendente' }), expense(NaN)],
  };
  assert.deepEqual(incomeExpenseTotals(record), { income: 6200, expenses: 3200 });
  assert.deepEqual(incomeExpenseTotals({}), { income: 0, expenses: 0 });
  assert.deepEqual(incomeExpenseTotals(null), { income: 0, expenses: 0 });
});

test('fixed against variable: fixed only when the category is typed "fixed"', () => {
  const types = { Moradia: 'fixed', Internet: 'fixed', Lazer: 'variable' };
  const expenses = [expense(1000, 'Moradia'), expense(100, 'Internet'), expense(300, 'Lazer'), expense(50, 'Sem tipo'),
    expense(7, 'constructor'), expense(5, undefined)];
  assert.deepEqual(fixedVariableTotals(expenses, types), { fixed: 1100, variable: 362 });
  assert.deepEqual(fixedVariableTotals(expenses, undefined), { fixed: 0, variable: 1462 });
});

// ---------------------------------------------------------------------------------------------
// Net worth at the end of each month

function emptyYear() {
  return Object.fromEntries(MONTHS.map((name) => [name, { income: [], expenses: [], movements: [] }]));
}

// Worked out by hand below.
function netWorthFixture() {
  const installment = (n, date, paymentStatus, debtId = 'd1') =>
    ({ id: `i${n}-${debtId}`, debtId, isFromInstallment: true, installmentNumber: n, amount: 200, date, paymentStatus, category: 'Compras Parceladas' });
  const data = {
    settings: {
      accounts: [{ id: 'a', balance: 1000 }, { id: 'b', balance: 500 }, { id: 'c', balance: 'abc' }],
      debts: [{ id: 'd1', totalInstallments: 4, installmentAmount: 200 }],
    },
    2024: emptyYear(), 2025: emptyYear(), 2026: emptyYear(),
  };
  const month = (year, name) => data[year][name];
  month(2024, 'Dezembro').income.push({ amount: 200, status: 'Recebido', date: '2024-12-10' });
  month(2024, 'Dezembro').expenses.push(expense(50, 'X', { date: '2024-12-15' }));
  month(2025, 'Janeiro').income.push(
    { amount: 3000, status: 'Recebido', date: '2025-01-05', accountId: 'nowhere' },
    { amount: 999, status: 'A Receber', date: '2025-01-06' });
  month(2025, 'Janeiro').expenses.push(
    expense(1000, 'X', { date: '2025-01-10' }),
    expense(400, 'X', { date: '2025-01-11', paymentStatus: 'Pendente' }),
    expense(100, 'X', { date: '2025-06-15' })); // stored in the wrong month: its date rules
  month(2025, 'Fevereiro').expenses.push(installment(1, '2025-02-10', 'Pago'));
  month(2025, 'Março').expenses.push(installment(2, '2025-03-10', 'Pendente'), expense(300, 'X', { date: '2025-03-31', paymentStatus: 'Conciliado' }));
  month(2025, 'Março').income.push(
    { amount: 777, status: 'Recebido', date: '31/03/2025' },
    { amount: '500', status: 'Recebido', date: '2025-03-01' });
  // Paid early, still owed until its own date; and an installment of a debt that is gone.
  month(2025, 'Dezembro').expenses.push(installment(3, '2025-12-10', 'Pago'), installment(1, '2025-12-10', 'Pendente', 'gone'));
  month(2026, 'Janeiro').expenses.push(installment(4, '2026-01-10', 'Pendente'));
  month(2026, 'Janeiro').income.push({ amount: 10000, status: 'Recebido', date: '2026-01-05' });
  return data;
}

test('net worth of a small ledger at each month end, worked out by hand', () => {
  const data = netWorthFixture();
  const index = buildLedgerIndex(data);
  // Assets: 1500 opening + 200 − 50 before 2025 = 1650; January +3000 −1000; February −200
  // (the installment paid); March −300; June −100 (dated in June); December −200 (paid early).
  // Liabilities: installments of d1 dated after each month end: 800 after January, 600 after
  // February, 400 from March to November (December's and January 2026's), 200 after December.
  assert.deepEqual(netWorthSeries(2025, index.cashFlows(), data.settings.debts, index.installmentsForDebt),
    [2850, 2850, 2750, 2750, 2750, 2650, 2650, 2650, 2650, 2650, 2650, 2650]);
  // The year before: nothing of 2025 has happened, everything of d1 is owed.
  assert.deepEqual(netWorthSeries(2024, index.cashFlows(), data.settings.debts, index.installmentsForDebt),
    [...Array(11).fill(1500 - 800), 1650 - 800]);
  // Without accounts or debts, and with an empty ledger.
  assert.deepEqual(netWorthSeries(2025, buildLedgerIndex({ settings: {} }).cashFlows(), [], () => []), Array(12).fill(0));
});

test('net worth can run negative all year', () => {
  const data = { settings: { accounts: [{ id: 'a', balance: 100 }], debts: [] }, 2025: emptyYear() };
  data[2025].Março.expenses.push(expense(5000, 'X', { date: '2025-03-01' }));
  const index = buildLedgerIndex(data);
  assert.deepEqual(netWorthSeries(2025, index.cashFlows(), [], index.installmentsForDebt), [100, 100, ...Array(10).fill(-4900)]);
});

// The rule written out: for each month end, every entry and installment of the ledger again.
function referenceNetWorth(data, year) {
  const records = [];
  for (const key of Object.keys(data).filter((k) => /^\d+$/.test(k)).sort()) {
    for (const name of MONTHS) if (data[key][name]) records.push(data[key][name]);
  }
  return MONTHS.map((_, monthIndex) => {
    const cutoff = Date.UTC(year, monthIndex + 1, 0, 23, 59, 59);
    const at = (date) => Date.parse(`${date}T12:00:00Z`);
    let assets = data.settings.accounts.reduce((sum, account) => sum + account.balance, 0);
    for (const record of records) {
      for (const income of record.income) if (income.status === 'Recebido' && at(income.date) <= cutoff) assets += income.amount;
      for (const entry of record.expenses) {
        if (['Pago', 'Conciliado'].includes(entry.paymentStatus) && at(entry.date) <= cutoff) assets -= entry.amount;
      }
    }
    let liabilities = 0;
    for (const debt of data.settings.debts) {
      for (const record of records) {
        for (const entry of record.expenses) {
          if (entry.debtId === debt.id && entry.isFromInstallment === true && at(entry.date) > cutoff) liabilities += entry.amount;
        }
      }
    }
    return assets - liabilities;
  });
}

test('on generated ledgers the series follows the rule written out, for years inside, before and after the data', () => {
  for (const seed of [1, 7]) {
    const data = generateLedgerState({ seed });
    const index = buildLedgerIndex(data);
    for (const year of [2020, 2021, 2022, 2023, 2024]) {
      const series = netWorthSeries(year, index.cashFlows(), data.settings.debts, index.installmentsForDebt);
      const expected = referenceNetWorth(data, year);
      series.forEach((value, m) => assert.ok(Math.abs(value - expected[m]) < 1e-6, `seed ${seed}, ${year}-${m + 1}: ${value} vs ${expected[m]}`));
    }
  }
});
