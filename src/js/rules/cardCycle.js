// The statement cycle of a credit card: which statement a purchase goes to, and the best day
// to buy, which follows from the same rule.
//
// A statement closes on the card's closing day, or on the month's last day when the month
// lacks that day. A purchase made before the closing goes to the statement closing that month;
// a purchase on the closing day itself, or after it, goes to the next one.

import { daysInMonth } from '../core/dates.js';

/** The day a statement of this month closes: the closing day, or the month's last day. */
export function closingDayInMonth(closingDay, year, monthIndex) {
  return Math.min(closingDay, daysInMonth(year, monthIndex));
}

/**
 * How many months after the purchase month the purchase's statement closes: 0 when it is made
 * before that month's closing, 1 from the closing day on.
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
 */
export function bestPurchaseDay(closingDay) {
  const day = Number.parseInt(closingDay, 10);
  if (!(day >= 1 && day <= 31)) return null;
  for (let purchaseDay = 1; purchaseDay <= 31; purchaseDay += 1) {
    if (statementMonthOffset(purchaseDay, day, LONG_MONTH.year, LONG_MONTH.monthIndex) === 1) return purchaseDay;
  }
  return null;
}
