// The figures of a debt paid in installments, from the installments stored in the ledger: the
// installment order, what remains to be paid, the total of liabilities and what the debt list
// shows of one debt. Plain functions of the data they are given.

import { forEachMonthRecord } from './ledger.js';
import { PENDING } from './entryStatus.js';
import { roundToCents, toCents } from './cents.js';
import { debtSettlementDate } from './debtSettlementDate.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Debt} Debt */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */

/**
 * Installment order; Array#sort is stable, so equal numbers keep their ledger order.
 * @param {Entry} a
 * @param {Entry} b
 * @returns {number}
 */
export const byInstallmentNumber = (a, b) => Number(a.installmentNumber) - Number(b.installmentNumber);

/**
 * The stored installment entries of a debt (the entries themselves), ordered by installment
 * number: every expense of the ledger with this debtId that is marked as an installment.
 * @param {AppData} data
 * @param {string} debtId
 * @returns {Entry[]}
 */
export function installmentsOfDebt(data, debtId) {
  const installments = [];
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) {
      if (expense.debtId === debtId && expense.isFromInstallment === true) installments.push(expense);
    }
  });
  return installments.sort(byInstallmentNumber);
}

/**
 * An installment counts as paid when its status is anything but "Pendente".
 * @param {Entry[]} installments
 */
function countPaidInstallments(installments) {
  let paid = 0;
  for (const installment of installments) {
    if (installment.paymentStatus !== PENDING) paid += 1;
  }
  return paid;
}

/**
 * What remains to be paid on a debt: the sum of its pending installments as stored (each may
 * differ by the cents the last one absorbs, or be lowered by an amortization), to the cent.
 * @param {Entry[]} installments
 * @returns {number}
 */
export function pendingAmount(installments) {
  let total = 0;
  for (const installment of installments) {
    if (installment.paymentStatus === PENDING) total += Number(installment.amount) || 0;
  }
  return roundToCents(total);
}

/**
 * Sum of the remaining balances of the debts, in list order: each debt adds the amounts of its
 * pending installments.
 * @param {Debt[]} debts
 * @param {(debtId: string) => Entry[]} installmentsOf a debt's installments
 * @returns {number}
 */
export function sumLiabilities(debts, installmentsOf) {
  let cents = 0;
  for (const debt of debts) cents += toCents(pendingAmount(installmentsOf(debt.id)));
  return cents / 100;
}

/**
 * What the debt list shows of one debt, from its installments (ordered by number): paid and
 * remaining counts, remaining amount, progress in percent, the next due date and the day the
 * debt is or was settled (null when there is none).
 * @param {Debt} debt
 * @param {Entry[]} installments
 */
export function summarizeDebt(debt, installments) {
  const paid = countPaidInstallments(installments);
  const remaining = debt.totalInstallments - paid;
  const firstPending = installments.find((installment) => installment.paymentStatus === PENDING);
  return {
    paid,
    remaining,
    remainingAmount: pendingAmount(installments),
    progressPercent: debt.totalInstallments > 0 ? (paid / debt.totalInstallments) * 100 : 0,
    nextDueDate: firstPending ? firstPending.date : null,
    settlementDate: debtSettlementDate(installments),
  };
}
