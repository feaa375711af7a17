// The net worth at the end of each month of a year, counting only what existed then:
// - assets: the accounts' opening balances plus what their entries and transfers moved up to
//   that month (received income, paid expenses, transfers, by the month of their own dates;
//   an entry without a listed account moves no account, as in the balances);
// - liabilities: what the debts contracted by then still owed then: each installment not yet
//   paid at that month's end (pending now, or paid in a later month), and each amortization
//   made in a later month (before it the debt owed that much more).
// Month granularity: a month is year × 12 + month index, and "by then" means in that month or
// before. Plain functions: no page, no state.

import { dateMonthOrdinal, isCountableAmount } from './ledger.js';
import { PENDING } from './entryStatus.js';
import { paidDayOf } from './paidDate.js';

/**
 * What one expense of a debt says about when the debt owed it: { debtId, amount, settledMonth },
 * `settledMonth` the month it stopped being owed (Infinity while pending), or null for an
 * expense that is no installment or amortization of a debt, or cannot be read.
 */
export function debtOwing(expense) {
  if (!expense || expense.debtId === undefined || expense.debtId === null) return null;
  if (!isCountableAmount(expense.amount)) return null;
  let settledMonth;
  if (expense.isFromInstallment === true) {
    if (expense.paymentStatus === PENDING) settledMonth = Infinity;
    else {
      settledMonth = dateMonthOrdinal(paidDayOf(expense));
      if (Number.isNaN(settledMonth)) settledMonth = dateMonthOrdinal(expense.date);
    }
  } else if (expense.isAmortization === true) {
    settledMonth = dateMonthOrdinal(expense.date);
  } else {
    return null;
  }
  if (Number.isNaN(settledMonth)) return null;
  return { debtId: expense.debtId, amount: expense.amount, settledMonth };
}

/**
 * Net worth at the end of each month of `year` (12 values, January first).
 * `cashFlows` is { openingBalances, flowByMonth } (month ordinal -> what the accounts gained in
 * it); `owingsOf(debtId)` gives a debt's owings as debtOwing makes them ({ amount, settledMonth }).
 * A debt counts from the month of its purchase date (from always when that cannot be read).
 */
export function netWorthSeries(year, cashFlows, debts, owingsOf) {
  const firstMonth = year * 12;
  const lastMonth = firstMonth + 11;

  let before = cashFlows.openingBalances;
  const flowInMonth = new Array(12).fill(0);
  for (const [month, flow] of cashFlows.flowByMonth) {
    if (month < firstMonth) before += flow;
    else if (month <= lastMonth) flowInMonth[month - firstMonth] += flow;
  }

  // owedFrom[m]: owed from the end of month m on (a debt contracted in it); settledIn[m]:
  // no longer owed at the end of month m. Debts older than the year enter at month 0, and
  // what was settled before the year, or before the debt existed, never counts.
  const owedFrom = new Array(12).fill(0);
  const settledIn = new Array(13).fill(0);
  for (const debt of debts ?? []) {
    const purchase = dateMonthOrdinal(debt?.purchaseDate);
    if (!Number.isNaN(purchase) && purchase > lastMonth) continue;
    const start = Number.isNaN(purchase) || purchase < firstMonth ? 0 : purchase - firstMonth;
    for (const { amount, settledMonth } of owingsOf(debt?.id)) {
      const end = settledMonth - firstMonth; // the first month index at whose end it is not owed
      if (end <= start) continue;
      owedFrom[start] += amount;
      if (end < 12) settledIn[end] += amount;
    }
  }

  const series = new Array(12);
  let assets = before;
  let owed = 0;
  for (let m = 0; m < 12; m += 1) {
    assets += flowInMonth[m];
    owed += owedFrom[m] - settledIn[m];
    series[m] = assets - owed;
  }
  return series;
}
