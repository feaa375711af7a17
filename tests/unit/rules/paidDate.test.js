// The paid date an expense saved through the form carries: set when it becomes paid (the date
// typed, or today when the date was locked), kept while it stays paid, following a changed
// date, dropped when it goes back to pending.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { paidDateOnSave, paidDayOf } from '../../../src/js/rules/paidDate.js';

const TODAY = '2027-01-04';
const expense = (paymentStatus, date, extra = {}) => ({ paymentStatus, date, ...extra });

test('the paid date a save through the form gives an expense', () => {
  const cases = [
    ['a new expense saved paid: its date', null, expense('Pago', '2027-01-02'), false, '2027-01-02'],
    ['a new expense saved pending: none', null, expense('Pendente', '2027-01-02'), false, null],
    [
      'quick pay of an installment with the date typed',
      expense('Pendente', '2027-02-10'),
      expense('Conciliado', '2027-01-03'),
      false,
      '2027-01-03',
    ],
    [
      'an installment paid in the edit form, its date locked: today',
      expense('Pendente', '2027-02-10'),
      expense('Pago', '2027-02-10'),
      true,
      TODAY,
    ],
    [
      'stays paid, date unchanged: keeps its paid date',
      expense('Pago', '2026-12-01', { paidDate: '2026-11-30' }),
      expense('Conciliado', '2026-12-01'),
      false,
      '2026-11-30',
    ],
    [
      'stays paid, paid before paid dates were kept: still none',
      expense('Pago', '2026-12-01'),
      expense('Pago', '2026-12-01'),
      false,
      null,
    ],
    [
      'stays paid, date changed: follows the date',
      expense('Pago', '2026-12-01', { paidDate: '2026-12-01' }),
      expense('Pago', '2026-12-05'),
      false,
      '2026-12-05',
    ],
    [
      'back to pending: none',
      expense('Pago', '2026-12-01', { paidDate: '2026-12-01' }),
      expense('Pendente', '2026-12-01'),
      false,
      null,
    ],
  ];
  for (const [name, stored, record, dateLocked, expected] of cases) {
    assert.equal(paidDateOnSave(stored, record, { dateLocked, today: TODAY }), expected, name);
  }
});

test('the day a paid expense was paid: its paid date, else its own date', () => {
  assert.equal(paidDayOf(expense('Pago', '2026-12-01', { paidDate: '2026-11-30' })), '2026-11-30');
  assert.equal(paidDayOf(expense('Pago', '2026-12-01')), '2026-12-01');
  assert.equal(paidDayOf(expense('Pago', '2026-12-01', { paidDate: '' })), '2026-12-01');
});
