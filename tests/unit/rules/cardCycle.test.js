// The card's statement cycle: the statement a purchase goes to, and the best day to buy, which
// must be the first day of a statement by the very rule that places purchases (the due dates of
// a card purchase); and, on generated cards and purchases, that the way from a purchase to its
// statement's closing and due dates and the way back from the due date to the closing agree.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import {
  bestPurchaseDay,
  cardDueDates,
  closingDayInMonth,
  purchaseClosingDate,
  statementClosingDate,
  statementMonthOffset,
} from '../../../src/js/rules/cardCycle.js';
import { daysInMonth, pad2 } from '../../../src/js/core/dates.js';

const iso = (year, monthIndex, day) => `${year}-${pad2(monthIndex + 1)}-${pad2(day)}`;

// The calendar day before (year, monthIndex, day).
function dayBefore(year, monthIndex, day) {
  if (day > 1) return [year, monthIndex, day - 1];
  const previous = monthIndex === 0 ? [year - 1, 11] : [year, monthIndex - 1];
  return [...previous, daysInMonth(...previous)];
}

describe('card statement cycle', () => {
  test("a purchase before the closing goes to this month's statement; on the closing day and after, to the next", () => {
    const CASES = [
      // [purchase day, closing day, year, monthIndex, offset]
      [4, 5, 2025, 2, 0],
      [5, 5, 2025, 2, 1],
      [6, 5, 2025, 2, 1],
      [27, 31, 2025, 1, 0], // February 2025 closes on the 28th
      [28, 31, 2025, 1, 1],
      [29, 30, 2024, 1, 1], // a leap February closes on the 29th
      [30, 31, 2025, 3, 1], // April closes on the 30th
      [30, 31, 2025, 4, 0], // May closes on the 31st
    ];
    for (const [day, closing, year, monthIndex, offset] of CASES) {
      assert.equal(
        statementMonthOffset(day, closing, year, monthIndex),
        offset,
        `day ${day}, closing ${closing}, ${iso(year, monthIndex, 1)}`,
      );
    }
    assert.equal(closingDayInMonth(31, 2025, 1), 28);
    assert.equal(closingDayInMonth(5, 2025, 1), 5);
  });

  test('the best day is the closing day; anything but a day from 1 to 31 has none', () => {
    assert.deepEqual([31, 5, '28', 1, 0, 32, '', 'x', null].map(bestPurchaseDay), [31, 5, 28, 1, null, null, null, null, null]);
  });

  test('every closing day, in months of every length: a purchase on the best day opens a statement, one on the day before is in the one before', () => {
    const MONTHS = [
      [2025, 0],
      [2025, 1],
      [2024, 1],
      [2025, 3],
      [2025, 11],
    ];
    for (let closing = 1; closing <= 31; closing += 1) {
      const best = bestPurchaseDay(closing);
      for (const [year, monthIndex] of MONTHS) {
        // In a month that lacks the best day, the best day is the month's last day.
        const day = Math.min(best, daysInMonth(year, monthIndex));
        const label = `closing ${closing}, ${iso(year, monthIndex, day)}`;
        const [bestDue] = cardDueDates(iso(year, monthIndex, day), closing, 10, 1);
        const [earlierDue] = cardDueDates(iso(...dayBefore(year, monthIndex, day)), closing, 10, 1);
        assert.notEqual(bestDue, earlierDue, `${label}: the day before is in another statement`);
        // The best day's statement is the one a purchase later in the same cycle goes to.
        const lastOfCycle = Math.min(day + 27, daysInMonth(year, monthIndex));
        if (lastOfCycle > day && statementMonthOffset(lastOfCycle, closing, year, monthIndex) === 1) {
          assert.equal(
            cardDueDates(iso(year, monthIndex, lastOfCycle), closing, 10, 1)[0],
            bestDue,
            `${label}: a later day of the cycle`,
          );
        }
      }
    }
  });
});

// Closing and due days with the month ends (28 to 31) often; months with February often, in
// common and leap years (2000 is one, 2100 is not); the purchase on the closing day, the day
// before or after it, or any day of the month.
const dayOfCard = fc.oneof(fc.integer({ min: 28, max: 31 }), fc.integer({ min: 1, max: 31 }));
const purchaseArbitrary = fc
  .record({
    closingDay: dayOfCard,
    dueDay: dayOfCard,
    year: fc.constantFrom(2023, 2024, 2025, 2000, 2100),
    monthIndex: fc.oneof(fc.constant(1), fc.integer({ min: 0, max: 11 })),
    nearClosing: fc.integer({ min: -1, max: 1 }),
    anyDay: fc.integer({ min: 1, max: 31 }),
    near: fc.boolean(),
  })
  .map(({ closingDay, dueDay, year, monthIndex, nearClosing, anyDay, near }) => {
    const last = daysInMonth(year, monthIndex);
    const wanted = near ? closingDayInMonth(closingDay, year, monthIndex) + nearClosing : anyDay;
    const day = Math.min(Math.max(wanted, 1), last);
    return { closingDay, dueDay, purchaseDate: iso(year, monthIndex, day) };
  });

describe('the directions of the card cycle agree', () => {
  test("the due date of the statement a purchase goes to leads back to that statement's closing date", () => {
    fc.assert(
      fc.property(purchaseArbitrary, ({ closingDay, dueDay, purchaseDate }) => {
        const closing = purchaseClosingDate(purchaseDate, closingDay);
        const [due] = cardDueDates(purchaseDate, closingDay, dueDay, 1);
        assert.ok(purchaseDate < closing, `${purchaseDate} closes later, on ${closing}`);
        assert.ok(closing <= due, `closing ${closing}, due ${due}`);
        assert.equal(statementClosingDate(due, closingDay, dueDay), closing, `back from ${due}`);
      }),
      { seed: 20250131, numRuns: 3000 },
    );
  });

  test('a purchase on a closing date goes to the next statement, one the day before to that one', () => {
    fc.assert(
      fc.property(purchaseArbitrary, ({ closingDay, dueDay, purchaseDate }) => {
        const closing = purchaseClosingDate(purchaseDate, closingDay);
        const [year, month, day] = closing.split('-').map(Number);
        assert.equal(purchaseClosingDate(iso(...dayBefore(year, month - 1, day)), closingDay), closing);
        const next = purchaseClosingDate(closing, closingDay);
        assert.ok(next > closing, `bought on ${closing}: ${next}`);
        assert.equal(
          cardDueDates(closing, closingDay, dueDay, 1)[0],
          cardDueDates(purchaseDate, closingDay, dueDay, 2)[1],
          'the next statement is due a month after',
        );
      }),
      { seed: 20240229, numRuns: 3000 },
    );
  });

  test('dates that cannot be read give no closing and no due dates', () => {
    for (const date of ['2025-02-29', '2025-13-01', '', null, '2025-1-05']) {
      assert.equal(purchaseClosingDate(date, 10), null, String(date));
      assert.deepEqual(cardDueDates(date, 10, 20, 1), [], String(date));
      assert.equal(statementClosingDate(date, 10, 20), null, String(date));
    }
  });
});
