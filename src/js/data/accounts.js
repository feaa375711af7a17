// Accounts: the current balance of an account, derived from its opening balance and the whole
// stored ledger, and the average monthly savings of the last six months. Balances are never
// stored; they are recounted from the data on every call.

import { months } from '../core/config.js';
import { appData } from './state.js';
import { yearBucketKeys } from './stateLayout.js';

const isPaidExpense = (expense) => expense.paymentStatus === 'Pago' || expense.paymentStatus === 'Conciliado';
const isReceivedIncome = (income) => income.status === 'Recebido';

/**
 * Current balance of one account: its opening balance, plus received income, minus paid
 * expenses, minus movements out and plus movements in, over every stored month of every year
 * (no date cut-off). 0 for an id that names no account. Unrounded.
 */
export function calculateAccountBalance(accountId) {
  const account = (appData.settings?.accounts ?? []).find((candidate) => candidate.id === accountId);
  if (!account) return 0;
  let balance = account.balance;
  for (const yearKey of yearBucketKeys(appData)) {
    for (const monthName of months) {
      const monthRecord = appData[yearKey]?.[monthName];
      if (!monthRecord) continue;
      for (const income of monthRecord.income ?? []) {
        if (income.accountId === accountId && isReceivedIncome(income)) balance += income.amount;
      }
      for (const expense of monthRecord.expenses ?? []) {
        if (expense.accountId === accountId && isPaidExpense(expense)) balance -= expense.amount;
      }
      for (const movement of monthRecord.movements ?? []) {
        // Both sides are tested, so a movement from an account to itself changes nothing.
        if (movement.sourceAccountId === accountId) balance -= movement.amount;
        if (movement.destinationAccountId === accountId) balance += movement.amount;
      }
    }
  }
  return balance;
}

/** Received minus paid of one month record, or null when the month had neither. */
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
  for (let back = 0; back < 6; back += 1) {
    const date = new Date(today.getFullYear(), today.getMonth() - back, 1);
    const monthRecord = appData[String(date.getFullYear())]?.[months[date.getMonth()]];
    if (!monthRecord) continue;
    const result = monthResult(monthRecord);
    if (result !== null) results.push(result);
  }
  if (results.length === 0) return 0;
  return results.reduce((sum, result) => sum + result, 0) / results.length;
}
