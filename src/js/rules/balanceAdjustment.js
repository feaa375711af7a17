// The balance adjustment of an account: the entry that brings the system's balance to the real
// one the user typed.

import { ADJUSTMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { formatDateForDisplay } from '../core/dates.js';
import { RECEIVED, RECONCILED } from './entryStatus.js';
import { EXPENSE, INCOME } from './transactionRecord.js';

// A one-cent difference computed in floating point can land a hair below 0.01
// (0.30 - 0.29 = 0.00999...); it is still a cent and must be recorded.
const CENT = 0.01;
const CENT_TOLERANCE = 1e-7;

/**
 * What a balance adjustment records: null when the real balance is the system's (a
 * difference below one cent), else { type, amount } with income for a positive difference
 * and expense for a negative one, for the unrounded absolute difference.
 */
export function balanceAdjustmentFor(currentBalance, realBalance) {
  const difference = realBalance - currentBalance;
  if (!(Math.abs(difference) >= CENT - CENT_TOLERANCE)) return null;
  return { type: difference > 0 ? INCOME : EXPENSE, amount: Math.abs(difference) };
}

/** The entry of a balance adjustment, dated `today`, which moves the balance at once. */
export function buildAdjustmentEntry({ id, accountId, adjustment, notes, today }) {
  const entry = {
    id,
    description: notes || `Ajuste de Saldo - ${formatDateForDisplay(today)}`,
    amount: adjustment.amount,
    date: today,
    category: ADJUSTMENT_SYSTEM_CATEGORY,
    accountId,
    tags: ['ajuste'],
    isFromInstallment: false,
    isRecurring: false,
    type: adjustment.type,
  };
  if (adjustment.type === INCOME) entry.status = RECEIVED;
  else entry.paymentStatus = RECONCILED;
  return entry;
}
