// The figures the page's month charts draw, computed from the ledger without touching the
// page: the month's expenses by category and its fixed and variable expenses. (The month's
// income and expense totals are monthStatusTotals.js, the net worth through the year
// netWorthSeries.js.)
//
// Only amounts that are finite numbers are added up; an entry with an unreadable amount (a
// text, a missing value) counts as nothing rather than turning a whole sum into garbage.

import { isCountableAmount } from './ledger.js';

/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {import('../core/stateTypes.js').Settings} Settings */

const amountOf = (entry) => (isCountableAmount(entry?.amount) ? entry.amount : 0);

/** The category an expense is drawn under. */
const categoryLabel = (expense) => {
  const category = expense?.category;
  return category === undefined || category === null || category === '' ? 'Sem categoria' : String(category);
};

/**
 * The month's expenses by category for the pie: [{ category, total }], largest first, equal
 * totals in the order their categories first occur. Only categories that add up to more than
 * 0 get a slice (a pie cannot draw a negative part), and `total` is the sum of those slices.
 * @param {Entry[]} expenses
 */
export function expensesByCategory(expenses) {
  const totals = new Map();
  for (const expense of expenses) {
    const category = categoryLabel(expense);
    totals.set(category, (totals.get(category) ?? 0) + amountOf(expense));
  }
  const slices = [...totals]
    .map(([category, total]) => ({ category, total }))
    .filter((slice) => slice.total > 0)
    .sort((a, b) => b.total - a.total);
  const total = slices.reduce((sum, slice) => sum + slice.total, 0);
  return { slices, total };
}

/**
 * Fixed and variable expenses: an expense is fixed when it comes from a recurring bill or its
 * category is typed "fixed", variable otherwise.
 * @param {Entry[]} expenses
 * @param {Settings['categoryTypes']} [categoryTypes]
 */
export function fixedVariableTotals(expenses, categoryTypes = {}) {
  let fixed = 0;
  let variable = 0;
  for (const expense of expenses) {
    if (isFixedExpense(expense, categoryTypes)) fixed += amountOf(expense);
    else variable += amountOf(expense);
  }
  return { fixed, variable };
}

function isFixedExpense(expense, categoryTypes) {
  if (expense?.isRecurring === true || (expense?.recurringExpenseId !== undefined && expense?.recurringExpenseId !== null))
    return true;
  const category = expense?.category;
  return typeof category === 'string' && Object.hasOwn(categoryTypes ?? {}, category) && categoryTypes[category] === 'fixed';
}
