// One pass over the whole ledger that gathers what the main page's figures need: the current
// balance of every account and the installments of every debt. The redraw builds it once and
// reads every balance and debt from it, so its cost grows with the data alone, not with the
// data times the number of accounts and debts.
//
// The values are exactly those of calculateAccountBalance, getAllInstallmentsForDebt and
// calculateTotalLiabilities: each account's running sum sees the same amounts in the same
// order (the ledger walk, then income, expenses and movements of each month), so the
// floating-point results are identical, not merely close.

import { forEachMonthRecord, isPaidExpense, isReceivedIncome } from './ledger.js';
import { byInstallmentNumber, sumLiabilities } from './debts.js';

export function buildLedgerIndex(data) {
  const accounts = data?.settings?.accounts ?? [];
  const debts = data?.settings?.debts ?? [];

  // Running balance per account id, starting from the first account with that id (as a lookup by id finds it).
  const balances = new Map();
  for (const account of accounts) {
    if (!balances.has(account.id)) balances.set(account.id, account.balance);
  }
  const installmentsByDebt = new Map();

  forEachMonthRecord(data ?? {}, (monthRecord) => {
    for (const income of monthRecord.income ?? []) {
      if (isReceivedIncome(income) && balances.has(income.accountId)) {
        balances.set(income.accountId, balances.get(income.accountId) + income.amount);
      }
    }
    for (const expense of monthRecord.expenses ?? []) {
      if (isPaidExpense(expense) && balances.has(expense.accountId)) {
        balances.set(expense.accountId, balances.get(expense.accountId) - expense.amount);
      }
      if (expense.isFromInstallment === true) {
        const list = installmentsByDebt.get(expense.debtId);
        if (list) list.push(expense);
        else installmentsByDebt.set(expense.debtId, [expense]);
      }
    }
    for (const movement of monthRecord.movements ?? []) {
      if (balances.has(movement.sourceAccountId)) {
        balances.set(movement.sourceAccountId, balances.get(movement.sourceAccountId) - movement.amount);
      }
      if (balances.has(movement.destinationAccountId)) {
        balances.set(movement.destinationAccountId, balances.get(movement.destinationAccountId) + movement.amount);
      }
    }
  });

  for (const list of installmentsByDebt.values()) list.sort(byInstallmentNumber);

  const installmentsForDebt = (debtId) => installmentsByDebt.get(debtId) ?? [];
  let totalLiabilities = null;

  return {
    /** Current balance of an account; 0 for an id that names no account. */
    accountBalance: (accountId) => (balances.has(accountId) ? balances.get(accountId) : 0),
    /** Installments of a debt, ordered by number (the stored entries; do not reorder the list). */
    installmentsForDebt,
    /** Total of liabilities over all debts. */
    totalLiabilities() {
      if (totalLiabilities === null) totalLiabilities = sumLiabilities(debts, installmentsForDebt);
      return totalLiabilities;
    },
  };
}
