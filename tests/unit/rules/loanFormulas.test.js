// The Price installment and the present value, against worked figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { calculatePriceInstallment, calculatePresentValue } from '../../../src/js/rules/loanFormulas.js';

const close = (actual, expected, label) => assert.ok(Math.abs(actual - expected) < 1e-9, `${label}: ${actual} ≠ ${expected}`);

test('Price installment and present value', () => {
  const CASES = [
    // [label, computed, expected]
    ['1000 at 2 % in 12', calculatePriceInstallment(1000, 2, 12), 94.55959662295137],
    ['1000 at 2 % in 12, rounded', Math.round(calculatePriceInstallment(1000, 2, 12) * 100) / 100, 94.56],
    ['1200 at 1,99 % in 1 is principal plus one month of interest', calculatePriceInstallment(1200, 1.99, 1), 1223.88],
    ['rate 0 splits evenly', calculatePriceInstallment(1200, 0, 12), 100],
    ['negative rate splits evenly', calculatePriceInstallment(1000, -1, 4), 250],
    ['count 0 gives the principal', calculatePriceInstallment(1000, 2, 0), 1000],
    ['100 one month ahead at 1 %', calculatePresentValue(100, 1, 1), 100 / 1.01],
    ['100 three months ahead at 1 %', calculatePresentValue(100, 1, 3), 100 / 1.01 ** 3],
    ['0 months: unchanged', calculatePresentValue(100, 1, 0), 100],
    ['negative months: unchanged', calculatePresentValue(100, 1, -2), 100],
    ['rate 0: unchanged', calculatePresentValue(100, 0, 5), 100],
  ];
  for (const [label, actual, expected] of CASES) close(actual, expected, label);
  // Price: the installments repay exactly the principal at the given rate.
  const installment = calculatePriceInstallment(1000, 2, 12);
  let presentValue = 0;
  for (let month = 1; month <= 12; month += 1) presentValue += calculatePresentValue(installment, 2, month);
  close(presentValue, 1000, 'the twelve installments discounted at 2 % give back the principal');
});
