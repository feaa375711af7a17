// Which month record an entry of a given date belongs to.

import { months } from '../core/config.js';

/**
 * The year bucket key and month name of a "YYYY-MM-DD" date, or null for anything else.
 * @param {string} dateString
 * @returns {{ yearKey: string, monthName: string } | null}
 */
export function monthOfDate(dateString) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(dateString ?? ''));
  if (!match) return null;
  const monthIndex = Number(match[2]) - 1;
  const day = Number(match[3]);
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > 31) return null;
  return { yearKey: String(Number(match[1])), monthName: months[monthIndex] };
}

/**
 * monthOfDate of a date already checked (a form's, a schedule's): an entry is never filed
 * under no month, so anything else throws.
 * @param {string} dateString
 * @returns {{ yearKey: string, monthName: string }}
 */
export function monthOfCheckedDate(dateString) {
  const month = monthOfDate(dateString);
  if (!month) throw new Error(`Data inválida: ${dateString}`);
  return month;
}
