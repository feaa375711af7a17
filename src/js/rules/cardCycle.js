// The statement cycle of a credit card, in both directions: which statement a purchase goes
// to (its closing date) and when that statement is due, the closing date of a statement from
// its due date, and the best day to buy, which follows from the same rule.
//
// A statement closes on the card's closing day, or on the month's last day when the month
// lacks that day. A purchase made before the closing goes to the statement closing that month;
// a purchase on the closing day itself, or after it, goes to the next one. A statement is due
// in its closing month when the due day is on or after the closing day, else in the month after
// (again on the month's last day when the month lacks the due day).

import { dateInMonthClamped, daysInMonth } from '../core/dates.js';
import { addMonths, dateInMonthAfter, parseIsoDate } from './calendarMonth.js';

/**
 * The day a statement of this month closes: the closing day, or the month's last day.
 * @param {number} closingDay
 * @param {number} year
 * @param {number} monthIndex 0 to 11
 * @returns {number}
 */
export function closingDayInMonth(closingDay, year, monthIndex) {
  return Math.min(closingDay, daysInMonth(year, monthIndex));
}

/**
 * How many months after the purchase month the purchase's statement closes: 0 when it is made
 * before that month's closing, 1 from the closing day on.
 * @param {number} purchaseDay
 * @param {number} closingDay
 * @param {number} year
 * @param {number} monthIndex 0 to 11
 * @returns {0 | 1}
 */
export function statementMonthOffset(purchaseDay, closingDay, year, monthIndex) {
  return purchaseDay < closingDayInMonth(closingDay, year, monthIndex) ? 0 : 1;
}

// A month of 31 days: in it every closing day from 1 to 31 falls on its own day.
const LONG_MONTH = { year: 2025, monthIndex: 0 };

/**
 * The best day of the month to buy with a card closing on `closingDay` (1 to 31): the first
 * day whose purchases go to the next statement, so that they are paid the latest. Null for
 * anything but a day from 1 to 31. (In a month that lacks the day, the closing falls on the
 * month's last day, and so does the best day.)
 * @param {unknown} closingDay
 * @returns {number | null}
 */
export function bestPurchaseDay(closingDay) {
  const day = Number.parseInt(String(closingDay), 10);
  if (!(day >= 1 && day <= 31)) return null;
  for (let purchaseDay = 1; purchaseDay <= 31; purchaseDay += 1) {
    if (statementMonthOffset(purchaseDay, day, LONG_MONTH.year, LONG_MONTH.monthIndex) === 1) return purchaseDay;
  }
  return null;
}

/**
 * The closing date ("YYYY-MM-DD") of the statement a purchase made on `purchaseDate` goes to,
 * or null for a date that cannot be read.
 * @param {string} purchaseDate
 * @param {number} closingDay
 * @returns {string | null}
 */
export function purchaseClosingDate(purchaseDate, closingDay) {
  const purchase = parseIsoDate(purchaseDate);
  if (!purchase) return null;
  const offset = statementMonthOffset(purchase.day, closingDay, purchase.year, purchase.monthIndex);
  return dateInMonthAfter(purchase.year, purchase.monthIndex, offset, closingDay);
}

/**
 * Due dates ("YYYY-MM-DD") of the `count` installments of a card purchase. The first is the due
 * date of the statement the purchase goes to (purchaseClosingDate); installment i is due i - 1
 * months after it. Empty for a purchase date that cannot be read.
 * @param {string} purchaseDate
 * @param {number} closingDay
 * @param {number} dueDay
 * @param {number} count
 * @returns {string[]}
 */
export function cardDueDates(purchaseDate, closingDay, dueDay, count) {
  const purchase = parseIsoDate(purchaseDate);
  if (!purchase) return [];
  const closingOffset = statementMonthOffset(purchase.day, closingDay, purchase.year, purchase.monthIndex);
  const dueOffset = closingOffset + (dueDay >= closingDay ? 0 : 1);
  return Array.from({ length: count }, (_, i) => dateInMonthAfter(purchase.year, purchase.monthIndex, dueOffset + i, dueDay));
}

/**
 * The closing date of a statement due on `dueDate`: the closing day in the due date's month
 * when the due day is not before the closing day, else in the month before. A closing day the
 * month lacks closes on its last day. A due date on a short month's last day stands for the
 * card's due day (`cardDueDay`), so February follows the same rule as the other months.
 * Null for a date that cannot be read or a closing day below 1.
 * @param {string} dueDate
 * @param {number} closingDay
 * @param {number | null} [cardDueDay]
 * @returns {string | null}
 */
export function statementClosingDate(dueDate, closingDay, cardDueDay = null) {
  const due = parseIsoDate(dueDate);
  if (!due || !(closingDay >= 1)) return null;
  const isMonthEnd = dateInMonthClamped(due.year, due.monthIndex, 31) === dueDate;
  const dueDay = isMonthEnd && cardDueDay !== null && cardDueDay > due.day ? cardDueDay : due.day;
  const month = dueDay >= closingDay ? due : addMonths(due.year, due.monthIndex, -1);
  return dateInMonthClamped(month.year, month.monthIndex, closingDay);
}
