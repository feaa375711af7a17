// How the stored ledger is walked and read. Every figure that adds up entries walks the
// year buckets in ascending order and, in each, the twelve months in calendar order, so that
// sums are always taken in the same order and give the same floating-point values.

import { months } from '../core/config.js';
import { yearBucketKeys } from './stateLayout.js';

export const isReceivedIncome = (income) => income.status === 'Recebido';
export const isReceivableIncome = (income) => income.status === 'A Receber';
export const isPaidExpense = (expense) => expense.paymentStatus === 'Pago' || expense.paymentStatus === 'Conciliado';
export const isPendingExpense = (expense) => expense.paymentStatus === 'Pendente';

/** The year bucket keys of a state, oldest year first. */
export function yearKeysAscending(data) {
  return yearBucketKeys(data).sort((a, b) => Number(a) - Number(b));
}

/** Calls visit(monthRecord, yearKey, monthName) for every stored month record, in ledger order. */
export function forEachMonthRecord(data, visit) {
  for (const yearKey of yearKeysAscending(data)) {
    const bucket = data[yearKey];
    if (!bucket) continue;
    for (const monthName of months) {
      const monthRecord = bucket[monthName];
      if (monthRecord) visit(monthRecord, yearKey, monthName);
    }
  }
}

/** The month record of a year and month name, or null when it is not stored. */
export function monthRecordOf(data, year, monthName) {
  return data?.[String(year)]?.[monthName] ?? null;
}
