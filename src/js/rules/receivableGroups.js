// Which receivables the cards of a viewed month hold: those late (dated before today, of any
// month) and those still to come (from today or the viewed month's first day on), their totals and
// the window's rows.

import { pad2 } from '../core/dates.js';

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Whether a value is a "YYYY-MM-DD" text with a month 01-12 and a day 01-31. */
export function isCalendarDate(value) {
  const match = typeof value === 'string' ? CALENDAR_DATE.exec(value) : null;
  if (!match) return false;
  const month = Number(match[2]);
  const day = Number(match[3]);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

/**
 * The late and the future receivables for a viewed month (year, monthIndex 0-11) on the day
 * `todayIso`. `receivables` are the income entries still "A Receber", in ledger order; both
 * lists keep that order.
 */
export function classifyReceivables(receivables, { year, monthIndex, todayIso }) {
  const late = [];
  const future = [];
  const [todayYear, todayMonth] = todayIso.split('-').map(Number);
  if (year * 12 + monthIndex < todayYear * 12 + (todayMonth - 1)) return { late, future };

  const viewedMonthStart = `${String(year).padStart(4, '0')}-${pad2(monthIndex + 1)}-01`;
  const futureFrom = viewedMonthStart > todayIso ? viewedMonthStart : todayIso;
  for (const entry of receivables) {
    if (!isCalendarDate(entry?.date)) continue;
    if (entry.date < todayIso) late.push(entry);
    else if (entry.date >= futureFrom) future.push(entry);
  }
  return { late, future };
}

/** Sum of the amounts (amounts that are no number count as nothing) and count of a list. */
export function receivablesTotal(entries) {
  let total = 0;
  for (const entry of entries) {
    if (typeof entry.amount === 'number' && Number.isFinite(entry.amount)) total += entry.amount;
  }
  return { total, count: entries.length };
}

/** The window's rows: late and future together, earliest date first (same dates keep their order). */
export function managerRows(late, future) {
  const rows = [...late.map((entry) => ({ entry, late: true })), ...future.map((entry) => ({ entry, late: false }))];
  return rows.sort((a, b) => (a.entry.date < b.entry.date ? -1 : a.entry.date > b.entry.date ? 1 : 0));
}
