import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  getTodayLocalISOString,
  formatDateForInput,
  formatDateForDisplay,
  getDaysUntil,
  generateId,
  debounce,
  dateInMonthClamped,
} from '../../src/js/ui/utils.js';

// Node reads TZ again whenever it changes, so each case can pick its own time zone.
const originalTimeZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTimeZone;
  if (originalTimeZone === undefined) delete process.env.TZ;
});

function atInstant(t, isoInstant, timeZone) {
  process.env.TZ = timeZone;
  t.mock.timers.enable({ apis: ['Date', 'setTimeout'], now: Date.parse(isoInstant) });
}

test('today is the local calendar date, not the UTC one', (t) => {
  const cases = [
    ['2025-03-10T01:30:00Z', 'America/Sao_Paulo', '2025-03-09'], // 22:30 of the 9th in Brazil
    ['2025-03-09T20:00:00Z', 'Asia/Tokyo', '2025-03-10'], // 05:00 of the 10th in Japan
    ['2025-12-31T23:59:59Z', 'UTC', '2025-12-31'],
    ['2026-01-01T02:00:00Z', 'America/Manaus', '2025-12-31'],
  ];
  for (const [instant, timeZone, today] of cases) {
    atInstant(t, instant, timeZone);
    assert.equal(getTodayLocalISOString(), today, `${instant} in ${timeZone}`);
    t.mock.timers.reset();
  }
});

test('getDaysUntil counts calendar days from the local today at every hour of the day', (t) => {
  for (const timeZone of ['America/Sao_Paulo', 'Asia/Tokyo', 'America/New_York', 'UTC']) {
    for (let hour = 0; hour < 24; hour += 1) {
      // Local 2025-03-09 at `hour` (the day clocks go forward in New York).
      process.env.TZ = timeZone;
      const localInstant = new Date(2025, 2, 9, hour, 30).getTime();
      t.mock.timers.enable({ apis: ['Date'], now: localInstant });
      const label = `${timeZone} ${hour}h`;
      assert.equal(getTodayLocalISOString(), '2025-03-09', label);
      assert.equal(getDaysUntil('2025-03-09'), 0, label);
      assert.equal(getDaysUntil('2025-03-10'), 1, label);
      assert.equal(getDaysUntil('2025-03-08'), -1, label);
      assert.equal(getDaysUntil('2025-04-08'), 30, label);
      assert.equal(getDaysUntil('2024-03-09'), -365, label);
      assert.equal(getDaysUntil(''), 0, label);
      t.mock.timers.reset();
    }
  }
});

test('formatDateForInput keeps the UTC calendar date of a date-time', () => {
  process.env.TZ = 'America/Sao_Paulo'; // UTC midnight is still the previous day here
  const cases = [
    [new Date(Date.UTC(2025, 0, 31)), '2025-01-31'],
    [new Date(Date.UTC(2024, 1, 29, 12)), '2024-02-29'],
    [new Date(Date.UTC(2025, 11, 31, 23, 59)), '2025-12-31'],
    [new Date('nonsense'), ''],
    ['2025-01-31', ''],
    [null, ''],
  ];
  for (const [date, expected] of cases) assert.equal(formatDateForInput(date), expected, String(date));
});

test('formatDateForDisplay turns YYYY-MM-DD into DD/MM/YYYY', () => {
  const cases = [
    ['2025-03-07', '07/03/2025'],
    ['1999-12-31', '31/12/1999'],
    ['', 'N/A'],
    [undefined, 'N/A'],
    [null, 'N/A'],
  ];
  for (const [text, expected] of cases) assert.equal(formatDateForDisplay(text), expected, String(text));
});

test('generateId is "id-", the time in ms, "-" and up to nine base-36 characters', (t) => {
  t.mock.timers.enable({ apis: ['Date'], now: 1741600000123 });
  const ids = Array.from({ length: 50 }, generateId);
  for (const id of ids) assert.match(id, /^id-1741600000123-[0-9a-z]{1,9}$/);
  assert.equal(new Set(ids).size, ids.length);
});

test('debounce runs only the last call of a burst, after the delay, with its arguments and receiver', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const calls = [];
  const target = {
    name: 'filtro',
    run: debounce(function run(...args) {
      calls.push([this.name, ...args]);
    }, 300),
  };

  target.run('a');
  t.mock.timers.tick(200);
  target.run('b');
  t.mock.timers.tick(200);
  target.run('c', 3);
  t.mock.timers.tick(299);
  assert.deepEqual(calls, []);
  t.mock.timers.tick(1);
  assert.deepEqual(calls, [['filtro', 'c', 3]]);

  target.run('d');
  t.mock.timers.tick(300);
  assert.deepEqual(calls, [
    ['filtro', 'c', 3],
    ['filtro', 'd'],
  ]);
});

test('dateInMonthClamped puts a day the month lacks on its last day', () => {
  const cases = [
    [2026, 0, 31, '2026-01-31'],
    [2026, 1, 31, '2026-02-28'],
    [2028, 1, 30, '2028-02-29'],
    [2026, 3, 31, '2026-04-30'],
    [2026, 11, 5, '2026-12-05'],
  ];
  for (const [year, monthIndex, day, expected] of cases) {
    assert.equal(dateInMonthClamped(year, monthIndex, day), expected, `${year}-${monthIndex + 1} day ${day}`);
  }
});
