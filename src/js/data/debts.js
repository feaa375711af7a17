// Debts paid in installments: the installments of a debt as stored in the ledger and the
// figures derived from them (paid count, remaining balance, total of liabilities). The
// figures are recomputed from the ledger on every call; the main page's redraw uses the ledger
// index, which gives the same installment lists in one pass for all debts.

import { appData } from './state.js';
import { forEachMonthRecord, PENDING } from './ledger.js';
import { roundToCents, toCents } from './debtSchedule.js';
import { debtSettlementDate } from './debtSettlementDate.js';

/** The debt record of settings.debts with this id, or null. */
export const findDebt = (debtId) => (appData.settings?.debts ?? []).find((debt) => debt?.id === debtId) ?? null;

/** Installment order; Array#sort is stable, so equal numbers keep their ledger order. */
export const byInstallmentNumber = (a, b) => a.installmentNumber - b.installmentNumber;

/**
 * The stored installment entries of a debt (the entries themselves), ordered by installment
 * number: every expense of the ledger with this debtId that is marked as an installment.
 */
export function getAllInstallmentsForDebt(debtId) {
  const installments = [];
  forEachMonthRecord(appData, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) {
      if (expense.debtId === debtId && expense.isFromInstallment === true) installments.push(expense);
    }
  });
  return installments.sort(byInstallmentNumber);
}

/** An installment counts as paid when its status is anything but "Pendente". */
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
 * pending installments. `installmentsOf(debtId)` gives a debt's installments.
 */
export function sumLiabilities(debts, installmentsOf) {
  let cents = 0;
  for (const debt of debts) cents += toCents(pendingAmount(installmentsOf(debt.id)));
  return cents / 100;
}

/** Total of liabilities: what remains to be paid on all debts. */
export function calculateTotalLiabilities() {
  return sumLiabilities(appData.settings?.debts ?? [], getAllInstallmentsForDebt);
}

/**
 * What the debt list shows of one debt, from its installments (ordered by number): paid and
 * remaining counts, remaining amount, progress in percent, the next due date and the day the
 * debt is or was settled (null when there is none).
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
