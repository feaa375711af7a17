// The figures behind the month charts: the month's expenses by category, income against
// expenses, fixed against variable, checked by hand on small fixtures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dateMonthOrdinal } from '../../../src/js/rules/ledger.js';
import { expensesByCategory, fixedVariableTotals } from '../../../src/js/rules/chartSeries.js';

const expense = (amount, category, extra = {}) => ({ amount, category, paymentStatus: 'Pago', date: '2025-05-10', ...extra });

test('readable entry dates become month numbers; anything else is not a month', () => {
  const cases = [
    ['2025-01-31', 2025 * 12],
    ['2025-12-01', 2025 * 12 + 11],
    ['2024-02-29', 2024 * 12 + 1],
    ['0999-03-05', 999 * 12 + 2],
    ['2025-02-29', NaN],
    ['2025-13-01', NaN],
    ['2025-00-10', NaN],
    ['2025-04-31', NaN],
    ['2025-04-00', NaN],
    ['31/03/2025', NaN],
    ['2025-3-05', NaN],
    ['2025-03-05T10:00', NaN],
    ['', NaN],
    [null, NaN],
    [20250305, NaN],
    ['abcd-ef-gh', NaN],
  ];
  for (const [date, ordinal] of cases)
    assert.ok(Object.is(dateMonthOrdinal(date), ordinal), `${date}: ${dateMonthOrdinal(date)}`);
});

test('expenses by category: largest first, ties in order of first appearance, only positive slices', () => {
  const expenses = [
    expense(100, 'Lazer'),
    expense(300, 'Moradia'),
    expense(50, 'Saúde'),
    expense(50, 'Lazer'),
    expense(150, 'Transporte'),
    expense('abc', 'Moradia'),
    expense(undefined, 'Moradia'),
    expense(20, undefined),
    expense(-80, 'Estorno'),
    expense(0, 'Nada'),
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

test('fixed against variable: fixed only when the category is typed "fixed"', () => {
  const types = { Moradia: 'fixed', Internet: 'fixed', Lazer: 'variable' };
  const expenses = [
    expense(1000, 'Moradia'),
    expense(100, 'Internet'),
    expense(300, 'Lazer'),
    expense(50, 'Sem tipo'),
    expense(7, 'constructor'),
    expense(5, undefined),
  ];
  assert.deepEqual(fixedVariableTotals(expenses, types), { fixed: 1100, variable: 362 });
  assert.deepEqual(fixedVariableTotals(expenses, undefined), { fixed: 0, variable: 1462 });
  // A bill from a recurring template is fixed whatever its category's type (rent typed by hand
  // under a variable category is not; the template's instance is).
  const recurring = [
    expense(1200, 'Outras Despesas', { isRecurring: true, recurringExpenseId: 'tpl-1' }),
    expense(80, 'Lazer', { recurringExpenseId: 'tpl-2' }),
    expense(1200, 'Outras Despesas'),
  ];
  assert.deepEqual(fixedVariableTotals(recurring, types), { fixed: 1280, variable: 1200 });
});
