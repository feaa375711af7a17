// The message after an entry is saved into another month than the one on screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { otherMonthNotice } from '../../../src/js/rules/otherMonthNotice.js';

test('where a saved entry went, when that is not the month on screen', () => {
  const cases = [
    [
      'a December bill typed while viewing January',
      'expense',
      { year: 2026, monthName: 'Dezembro' },
      { year: 2027, monthName: 'Janeiro' },
      'Despesa lançada em dezembro de 2026',
    ],
    [
      'an income of another month of the same year',
      'income',
      { year: 2027, monthName: 'Março' },
      { year: 2027, monthName: 'Janeiro' },
      'Receita lançada em março de 2027',
    ],
    [
      'the same month in another year',
      'expense',
      { year: '2028', monthName: 'Janeiro' },
      { year: 2027, monthName: 'Janeiro' },
      'Despesa lançada em janeiro de 2028',
    ],
    [
      'the month on screen: nothing to say',
      'expense',
      { year: '2027', monthName: 'Janeiro' },
      { year: 2027, monthName: 'Janeiro' },
      null,
    ],
  ];
  for (const [name, type, target, viewed, expected] of cases)
    assert.equal(otherMonthNotice(type, target, viewed), expected, name);
});
