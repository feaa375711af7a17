// What a card owes: the part of its limit taken, the total of one statement, and the
// installments already paid of the debts charged to it, all read from the ledger by one rule of
// what an entry adds to the card (cardLedgerAmount).

import { forEachMonthRecord } from './ledger.js';
import { isPendingExpense, isReceivableIncome } from './entryStatus.js';

/** The ids of the debts charged to a card. */
export function linkedDebtIds(data, cardId) {
  const debtIds = new Set();
  for (const debt of data.settings?.debts ?? []) {
    if (debt && debt.creditCardId === cardId) debtIds.add(debt.id);
  }
  return debtIds;
}

/**
 * What one ledger entry adds to a card's open amount, the one rule that both its used limit and
 * the total of the statement it is in follow: a pending installment of a debt linked to the
 * card adds its amount; a refund on the card (an income entry with `cardRefund` and the card's
 * `creditCardId`, see statementReview.js) takes its amount off while it is "A Receber",
 * that is until it is received into the account that pays the bill; anything else adds 0.
 * `debtIds` are the card's debts (linkedDebtIds).
 */
export function cardLedgerAmount(entry, cardId, debtIds) {
  if (!entry || typeof entry.amount !== 'number') return 0;
  if (entry.cardRefund === true) return entry.creditCardId === cardId && isReceivableIncome(entry) ? -entry.amount : 0;
  return debtIds.has(entry.debtId) && isPendingExpense(entry) ? entry.amount : 0;
}

/** Whether an income entry is a refund on the card still open (it lowers the card's statement). */
export const isOpenCardRefund = (entry, cardId) =>
  entry?.cardRefund === true && entry.creditCardId === cardId && isReceivableIncome(entry);

/**
 * The part of a card's limit taken: the pending installments of the debts linked to the card,
 * less its refunds still open (cardLedgerAmount), over the whole ledger. 0 for a card without
 * either.
 */
export function usedCardLimit(data, cardId) {
  const debtIds = linkedDebtIds(data, cardId);
  let used = 0;
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) used += cardLedgerAmount(expense, cardId, debtIds);
    for (const income of monthRecord.income ?? [])
      if (income?.cardRefund === true) used += cardLedgerAmount(income, cardId, debtIds);
  });
  return used;
}

/**
 * The total of a card's statement due on `dueDate`, as the statement viewer gives it: its
 * pending installments carrying the card's id, less its open refunds, with `extra` entries (not
 * stored yet) counted as if they were.
 */
export function cardStatementTotal(data, cardId, dueDate, extra = []) {
  const debtIds = linkedDebtIds(data, cardId);
  let total = 0;
  const add = (entry) => {
    if (entry?.date !== dueDate) return;
    if (entry.cardRefund === true) total += cardLedgerAmount(entry, cardId, debtIds);
    else if (entry.creditCardId === cardId && isPendingExpense(entry)) total += entry.amount;
  };
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) add(expense);
    for (const income of monthRecord.income ?? []) if (income?.cardRefund === true) add(income);
  });
  for (const entry of extra) add(entry);
  return total;
}

/** The paid installments of the debts charged to a card: { count, total }. */
export function paidCardInstallments(data, cardId) {
  const debtIds = linkedDebtIds(data, cardId);
  let count = 0;
  let total = 0;
  if (debtIds.size === 0) return { count, total };
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) {
      if (expense && debtIds.has(expense.debtId) && expense.isFromInstallment === true && !isPendingExpense(expense)) {
        count += 1;
        total += Number(expense.amount) || 0;
      }
    }
  });
  return { count, total };
}
