// An account's balance, which is never stored: its opening balance, plus the income received,
// minus the expenses paid, minus the transfers out and plus the transfers in, over every stored
// month of every year. Every figure of a balance (the accounts' list and forms, the ledger
// index of the redraw, the stored month totals, the statement review) adds the same changes,
// in the same order, through forEachBalanceChange, so the floating-point sums agree exactly.

import { forEachMonthRecord } from './ledger.js';
import { isPaidExpense, isReceivedIncome } from './entryStatus.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {import('../core/stateTypes.js').MonthRecord} MonthRecord */
/** @typedef {import('../core/stateTypes.js').Movement} Movement */

/**
 * Calls visit(accountId, amount, sign, entry) for every change of a balance a month record
 * holds, in the ledger's order: each received income (+1), each paid expense (−1), then each
 * transfer out of its source (−1) and into its destination (+1). The amount is the entry's
 * own; a transfer from an account to itself changes it by nothing, as both sides come.
 * @param {Partial<MonthRecord>} monthRecord
 * @param {(accountId: unknown, amount: number, sign: 1 | -1, entry: Entry | Movement) => void} visit
 */
export function forEachBalanceChange(monthRecord, visit) {
  for (const income of monthRecord.income ?? []) {
    if (income && isReceivedIncome(income)) visit(income.accountId, income.amount, 1, income);
  }
  for (const expense of monthRecord.expenses ?? []) {
    if (expense && isPaidExpense(expense)) visit(expense.accountId, expense.amount, -1, expense);
  }
  for (const movement of monthRecord.movements ?? []) {
    if (!movement) continue;
    visit(movement.sourceAccountId, movement.amount, -1, movement);
    visit(movement.destinationAccountId, movement.amount, 1, movement);
  }
}

/**
 * A balance after one change: balance + amount or balance − amount (so the sums are those a
 * running `+=` and `-=` give).
 * @param {number} balance
 * @param {number} amount
 * @param {1 | -1} sign
 * @returns {number}
 */
export const changedBalance = (balance, amount, sign) => (sign > 0 ? balance + amount : balance - amount);

/**
 * The current balance of one account of the state (the first with that id), unrounded; 0 for
 * an id that names no account.
 * @param {AppData} data
 * @param {unknown} accountId
 * @returns {number}
 */
export function accountBalance(data, accountId) {
  const account = (data?.settings?.accounts ?? []).find((candidate) => candidate.id === accountId);
  if (!account) return 0;
  let balance = account.balance;
  forEachMonthRecord(data, (monthRecord) =>
    forEachBalanceChange(monthRecord, (changedId, amount, sign) => {
      if (changedId === accountId) balance = changedBalance(balance, amount, sign);
    }),
  );
  return balance;
}
