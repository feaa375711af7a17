// What the months save: the result of one month (received minus paid) and the mean of the last
// six months, which the investment lab projects with.

import { months } from '../core/config.js';
import { monthRecordOf } from './ledger.js';
import { isPaidExpense, isReceivedIncome } from './entryStatus.js';

const SAVINGS_MONTHS = 6;

/** Received minus paid of one month record (all entries, with or without an account), or null when it had neither. */
export function monthResult(monthRecord) {
  let received = 0;
  let paid = 0;
  for (const income of monthRecord.income ?? []) {
    if (isReceivedIncome(income)) received += income.amount;
  }
  for (const expense of monthRecord.expenses ?? []) {
    if (isPaidExpense(expense)) paid += expense.amount;
  }
  return received > 0 || paid > 0 ? received - paid : null;
}

/**
 * Mean monthly result (received − paid) of the current calendar month and the five before it.
 * Months without a record or without any received or paid amount are left out; 0 when none is left.
 * @param {object} data the state
 * @param {Date} [today]
 * @returns {number}
 */
export function averageMonthlySavings(data, today = new Date()) {
  const results = [];
  for (let back = 0; back < SAVINGS_MONTHS; back += 1) {
    const date = new Date(today.getFullYear(), today.getMonth() - back, 1);
    const monthRecord = monthRecordOf(data, date.getFullYear(), months[date.getMonth()]);
    if (!monthRecord) continue;
    const result = monthResult(monthRecord);
    if (result !== null) results.push(result);
  }
  if (results.length === 0) return 0;
  return results.reduce((sum, result) => sum + result, 0) / results.length;
}
