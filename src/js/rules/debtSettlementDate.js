// The day a debt is settled ("Data Quitação"): the last day one of its installments was or will
// be paid. A paid installment counts on the day it was paid (its paid date, or its own date
// when it was paid before paid dates were kept), a pending one on its due date. So a debt whose
// last installments were paid early shows the day that happened, and one still running the due
// date of its last pending installment. Plain function: no page, no state.

import { PENDING } from './entryStatus.js';
import { paidDayOf } from './paidDate.js';

const READABLE_DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The settlement day of a debt from its installments, "YYYY-MM-DD", or null without any readable one. */
export function debtSettlementDate(installments) {
  let latest = null;
  for (const installment of installments ?? []) {
    const day = installment?.paymentStatus === PENDING ? installment.date : paidDayOf(installment);
    const readable = READABLE_DATE.test(String(day ?? '')) ? day : installment?.date;
    if (!READABLE_DATE.test(String(readable ?? ''))) continue;
    if (latest === null || readable > latest) latest = readable;
  }
  return latest;
}
