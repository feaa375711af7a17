// The figures the page's charts draw, computed from the ledger without touching the page:
// the month's expenses by category, its income and expense totals, its fixed and variable
// expenses, and the net worth at the end of each month of a year.
//
// Only amounts that are finite numbers are added up; an entry with an unreadable amount (a
// text, a missing value) counts as nothing rather than turning a whole sum into garbage.

import { dateMonthOrdinal, isCountableAmount } from '../data/ledger.js';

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

/** Income and expense totals of a month, whatever their status. */
export function incomeExpenseTotals(monthRecord) {
  const sum = (entries) => (entries ?? []).reduce((total, entry) => total + amountOf(entry), 0);
  return { income: sum(monthRecord?.income), expenses: sum(monthRecord?.expenses) };
}

/** Fixed and variable expenses: fixed when its category is typed "fixed", variable otherwise. */
export function fixedVariableTotals(expenses, categoryTypes = {}) {
  let fixed = 0;
  let variable = 0;
  for (const expense of expenses) {
    const category = expense?.category;
    const isFixed = typeof category === 'string' && Object.hasOwn(categoryTypes ?? {}, category) && categoryTypes[category] === 'fixed';
    if (isFixed) fixed += amountOf(expense);
    else variable += amountOf(expense);
  }
  return { fixed, variable };
}

/**
 * Net worth at the end of each month of `year` (12 values, January first): assets minus
 * liabilities at the last moment of the month.
 * - Assets: the opening balances plus received income minus paid expenses dated in that
 *   month or before (`cashFlows` of the ledger index: { openingBalances, flowByMonth }).
 * - Liabilities: every installment of every debt dated after that month, paid or not.
 * `installmentsOf(debtId)` gives a debt's installments. Installments with an unreadable date
 * or amount are left out.
 */
export function netWorthSeries(year, cashFlows, debts, installmentsOf) {
  const firstMonth = year * 12;
  const lastMonth = firstMonth + 11;

  let before = cashFlows.openingBalances;
  const flowInMonth = new Array(12).fill(0);
  for (const [month, flow] of cashFlows.flowByMonth) {
    if (month < firstMonth) before += flow;
    else if (month <= lastMonth) flowInMonth[month - firstMonth] += flow;
  }

  let dueAfterYear = 0;
  const dueInMonth = new Array(12).fill(0);
  for (const debt of debts ?? []) {
    for (const installment of installmentsOf(debt?.id)) {
      if (!isCountableAmount(installment.amount)) continue;
      const month = dateMonthOrdinal(installment.date);
      if (Number.isNaN(month) || month < firstMonth) continue;
      if (month > lastMonth) dueAfterYear += installment.amount;
      else dueInMonth[month - firstMonth] += installment.amount;
    }
  }

  // Liabilities at the end of month m: what falls due after it.
  const liabilities = new Array(12);
  let dueLater = dueAfterYear;
  for (let m = 11; m >= 0; m -= 1) {
    liabilities[m] = dueLater;
    dueLater += dueInMonth[m];
  }

  const series = new Array(12);
  let assets = before;
  for (let m = 0; m < 12; m += 1) {
    assets += flowInMonth[m];
    series[m] = assets - liabilities[m];
  }
  return series;
}
