// Account figures read from the stored data: the current balance of an account (its opening
// balance and the whole ledger), the result of a month, the average monthly savings of the
// last six months, whether balances are shown, and finding an account by id. Balances are
// never stored; they are recounted on every call (the main page's redraw uses the ledger
// index instead, which gives the same values in one pass for all accounts).

import { months } from '../core/config.js';
import { appData } from './state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { accountBalance } from '../rules/accountBalance.js';
import { isPaidExpense, isReceivedIncome } from '../rules/entryStatus.js';

const SAVINGS_MONTHS = 6;

/**
 * Current balance of one account: its opening balance, plus received income, minus paid
 * expenses, minus movements out and plus movements in, over every stored month of every year
 * (no date cut-off). 0 for an id that names no account. Unrounded.
 */
export function calculateAccountBalance(accountId) {
  return accountBalance(appData, accountId);
}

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
 */
export function calculateAverageMonthlySavings(today = new Date()) {
  const results = [];
  for (let back = 0; back < SAVINGS_MONTHS; back += 1) {
    const date = new Date(today.getFullYear(), today.getMonth() - back, 1);
    const monthRecord = monthRecordOf(appData, date.getFullYear(), months[date.getMonth()]);
    if (!monthRecord) continue;
    const result = monthResult(monthRecord);
    if (result !== null) results.push(result);
  }
  if (results.length === 0) return 0;
  return results.reduce((sum, result) => sum + result, 0) / results.length;
}

/** Balances are shown unless the setting says false (an absent setting reads as shown). */
export function areBalancesVisible(settings) {
  return settings?.balancesVisible !== false;
}

export function findAccount(accountId) {
  return (appData.settings?.accounts ?? []).find((account) => account.id === accountId) ?? null;
}
