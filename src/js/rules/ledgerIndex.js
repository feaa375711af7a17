// One pass over the whole ledger that gathers what the main page's figures need: the current
// balance of every account, the installments of every debt, the income still to receive, and
// the money that came in and went out in each calendar month (for the net-worth line of the
// year). The redraw builds it once and reads every balance, debt and receivable from it, so its
// cost grows with the data alone, not with the data times the number of accounts and debts.
//
// The values are exactly those of accountBalance, installmentsOfDebt and sumLiabilities: each
// account's running sum sees the same changes in the same order (the ledger walk, then
// forEachBalanceChange of each month), so the floating-point results are identical, not
// merely close.

import { dateMonthOrdinal, forEachMonthRecord, isCountableAmount } from './ledger.js';
import { isReceivableIncome } from './entryStatus.js';
import { changedBalance, forEachBalanceChange } from './accountBalance.js';
import { byInstallmentNumber, sumLiabilities } from './debtFigures.js';
import { debtOwing } from './netWorthSeries.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */

/**
 * The figures the main page's year summary, account balances, net-worth line and receivables
 * cards read: the ledger index gives them, and so do the month totals for the first picture
 * (figuresFromTotals).
 * @typedef {Object} LedgerFigures
 * @property {(accountId: unknown) => number} accountBalance
 * @property {() => number} totalLiabilities
 * @property {() => { openingBalances: number, flowByMonth: Map<number, number> }} cashFlows
 * @property {(debtId: unknown) => { amount: number, settledMonth: number }[]} debtOwings
 * @property {() => Pick<Entry, 'date' | 'amount' | 'status'>[]} receivables
 */

/**
 * The ledger index: the figures, and the installments of every debt.
 * @typedef {LedgerFigures & { installmentsForDebt: (debtId: unknown) => Entry[] }} LedgerIndex
 */

/**
 * @param {AppData | null | undefined} data
 * @returns {LedgerIndex}
 */
export function buildLedgerIndex(data) {
  const accounts = data?.settings?.accounts ?? [];
  const debts = data?.settings?.debts ?? [];

  // Running balance per account id, starting from the first account with that id (as a lookup
  // by id finds it). One slot per id, so each entry costs one lookup.
  const slotOf = new Map();
  const balances = [];
  for (const account of accounts) {
    if (slotOf.has(account.id)) continue;
    slotOf.set(account.id, balances.length);
    balances.push(account.balance);
  }
  const installmentsByDebt = new Map();
  const receivables = [];

  // What the listed accounts gained by the month of the entries' and transfers' own dates
  // (received income, paid expenses, transfers), for entries with a readable date and amount.
  // Entries of one month record nearly always share its month, so the running month is kept
  // aside and written to the map on a change.
  const flowByMonth = new Map();
  let flowMonth = NaN;
  let flowSum = 0;
  const addFlow = (date, amount, sign) => {
    if (!isCountableAmount(amount)) return;
    const month = dateMonthOrdinal(date);
    if (Number.isNaN(month)) return;
    if (month !== flowMonth) {
      if (!Number.isNaN(flowMonth)) flowByMonth.set(flowMonth, (flowByMonth.get(flowMonth) ?? 0) + flowSum);
      flowMonth = month;
      flowSum = 0;
    }
    flowSum += sign * amount;
  };

  const owingsByDebt = new Map();

  // One change of a listed account's balance (forEachBalanceChange), and of its month's flow.
  const addChange = (accountId, amount, sign, entry) => {
    const slot = slotOf.get(accountId);
    if (slot === undefined) return;
    balances[slot] = changedBalance(balances[slot], amount, sign);
    addFlow(entry.date, amount, sign);
  };

  forEachMonthRecord(data ?? {}, (monthRecord) => {
    forEachBalanceChange(monthRecord, addChange);
    for (const income of monthRecord.income ?? []) {
      if (isReceivableIncome(income)) receivables.push(income);
    }
    for (const expense of monthRecord.expenses ?? []) {
      const owing = debtOwing(expense);
      if (owing) {
        const list = owingsByDebt.get(owing.debtId);
        if (list) list.push(owing);
        else owingsByDebt.set(owing.debtId, [owing]);
      }
      if (expense.isFromInstallment === true) {
        const list = installmentsByDebt.get(expense.debtId);
        if (list) list.push(expense);
        else installmentsByDebt.set(expense.debtId, [expense]);
      }
    }
  });

  for (const list of installmentsByDebt.values()) list.sort(byInstallmentNumber);
  if (!Number.isNaN(flowMonth)) flowByMonth.set(flowMonth, (flowByMonth.get(flowMonth) ?? 0) + flowSum);

  // Every account's opening balance, duplicates included (each record holds money).
  let openingBalances = 0;
  for (const account of accounts) if (isCountableAmount(account.balance)) openingBalances += account.balance;

  const installmentsForDebt = (debtId) => installmentsByDebt.get(debtId) ?? [];
  /** @type {number | null} */
  let totalLiabilities = null;

  return {
    /** Current balance of an account; 0 for an id that names no account. */
    accountBalance: (accountId) => (slotOf.has(accountId) ? balances[slotOf.get(accountId)] : 0),
    /** Installments of a debt, ordered by number (the stored entries; do not reorder the list). */
    installmentsForDebt,
    /**
     * Money flows for the net worth through time: the sum of the opening balances and, by
     * month (year × 12 + month index), what the listed accounts gained in it.
     */
    cashFlows: () => ({ openingBalances, flowByMonth }),
    /** When a debt owed what (debtOwing of its installments and amortizations, in ledger order). */
    debtOwings: (debtId) => owingsByDebt.get(debtId) ?? [],
    /** Income entries still "A Receber", in ledger order (the stored entries; do not reorder the list). */
    receivables: () => receivables,
    /** Total of liabilities over all debts. */
    totalLiabilities() {
      if (totalLiabilities === null) totalLiabilities = sumLiabilities(debts, installmentsForDebt);
      return totalLiabilities;
    },
  };
}
