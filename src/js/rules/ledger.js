// How the stored ledger is walked and read. Every figure that adds up entries walks the
// year buckets in ascending order and, in each, the twelve months in calendar order, so that
// sums are always taken in the same order and give the same floating-point values.

import { months } from '../core/config.js';
import { yearBucketKeys } from './stateLayout.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').MonthRecord} MonthRecord */

/**
 * The year bucket keys of a state, oldest year first.
 * @param {object} data
 * @returns {string[]}
 */
export function yearKeysAscending(data) {
  return yearBucketKeys(data).sort((a, b) => Number(a) - Number(b));
}

/**
 * Calls visit(monthRecord, yearKey, monthName) for every stored month record, in ledger order.
 * @param {Partial<AppData>} data
 * @param {(monthRecord: MonthRecord, yearKey: string, monthName: string) => void} visit
 */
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

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const HYPHEN = 45;
const DIGIT_ZERO = 48;

// The number written in `length` digits from `start`, or NaN when one is not a digit.
function digitsAt(text, start, length) {
  let value = 0;
  for (let i = start; i < start + length; i += 1) {
    const digit = text.charCodeAt(i) - DIGIT_ZERO;
    if (digit < 0 || digit > 9) return NaN;
    value = value * 10 + digit;
  }
  return value;
}

/**
 * The month of a readable entry date ("YYYY-MM-DD", a real calendar day) as one number,
 * year × 12 + month index (0-11), so months compare and subtract as numbers; NaN for a date
 * that cannot be read. Reads the characters directly: it runs once per entry of the ledger.
 */
export function dateMonthOrdinal(date) {
  if (typeof date !== 'string' || date.length !== 10 || date.charCodeAt(4) !== HYPHEN || date.charCodeAt(7) !== HYPHEN)
    return NaN;
  const year = digitsAt(date, 0, 4);
  const month = digitsAt(date, 5, 2);
  const day = digitsAt(date, 8, 2);
  if (!(month >= 1 && month <= 12) || !(day >= 1)) return NaN;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  const lastDay = month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
  if (day > lastDay || Number.isNaN(year)) return NaN;
  return year * 12 + month - 1;
}

/** An amount that can be added up: a finite number. */
export const isCountableAmount = (amount) => typeof amount === 'number' && Number.isFinite(amount);
