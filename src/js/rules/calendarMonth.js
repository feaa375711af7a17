// Calendar months as numbers: a date read into year, month index and day, a month some months
// after another, and a day in such a month (its last day when the month lacks the day).

import { dateInMonthClamped, daysInMonth } from '../core/dates.js';

/** { year, monthIndex, day } of a valid "YYYY-MM-DD" calendar date, or null. */
export function parseIsoDate(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!match) return null;
  const [year, monthIndex, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > daysInMonth(year, monthIndex)) return null;
  return { year, monthIndex, day };
}

/** The month `offset` months after (year, monthIndex), as { year, monthIndex }. */
export function addMonths(year, monthIndex, offset) {
  const total = year * 12 + monthIndex + offset;
  return { year: Math.floor(total / 12), monthIndex: ((total % 12) + 12) % 12 };
}

/** `day` in the month `offset` months after (year, monthIndex), or that month's last day. */
export function dateInMonthAfter(year, monthIndex, offset, day) {
  const month = addMonths(year, monthIndex, offset);
  return dateInMonthClamped(month.year, month.monthIndex, day);
}
