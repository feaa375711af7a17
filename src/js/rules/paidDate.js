// The day an expense was paid. An expense records it in `paidDate` ("YYYY-MM-DD") when it
// becomes paid and loses it when it goes back to pending; expenses paid before the field
// existed have none and count as paid on their own date (the due date of an installment).
//
// Plain functions: no page, no state.

import { isPaidExpense } from './entryStatus.js';

export const PAID_DATE = 'paidDate';

/** The day a paid expense was paid: its recorded paid date, else its own date. */
export function paidDayOf(expense) {
  const recorded = expense?.[PAID_DATE];
  return typeof recorded === 'string' && recorded !== '' ? recorded : expense?.date;
}

/**
 * The paid date an expense saved through the form carries, from the stored record (null for a
 * new one) and the record about to be saved: none while it is pending; when it becomes paid,
 * the date typed in the form (the day the user says the money left), or `today` when the date
 * was locked (an installment's due date stays); an expense that stays paid keeps its paid date,
 * and follows its date when the user changed that date. Returns the date or null.
 */
export function paidDateOnSave(stored, record, { dateLocked = false, today }) {
  if (!isPaidExpense(record)) return null;
  const wasPaid = stored ? isPaidExpense(stored) : false;
  if (!wasPaid) return dateLocked ? today : record.date;
  if (!dateLocked && record.date !== stored.date) return record.date;
  return stored[PAID_DATE] ?? null;
}
