// The cents rule: every half cent rounds up, as the amount is written, whatever residue the
// floating-point product × 100 leaves. Rounding inline with Math.round(x * 100) gets 9,173 of
// the 200,000 half-cent amounts below R$ 2.000,00 one cent low; the CSV report, the
// installment manager and the statement review now share the rule.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { roundToCents, splitInCents, toCents } from '../../../src/js/rules/cents.js';
import { formatCsvAmount } from '../../../src/js/rules/monthCsv.js';

const inlineCents = (amount) => Math.round(amount * 100);

test('half-cent amounts the inline rounding got one cent low now round up', () => {
  const cases = [
    [0.145, 15, '0,15'],
    [0.285, 29, '0,29'],
    [1.005, 101, '1,01'],
    [1.255, 126, '1,26'],
    [2.135, 214, '2,14'],
  ];
  for (const [amount, cents, csv] of cases) {
    assert.equal(inlineCents(amount), cents - 1, `the inline rounding of ${amount} was low`);
    assert.equal(toCents(amount), cents, `toCents(${amount})`);
    assert.equal(toCents(-amount), -cents + 1, `toCents(-${amount}) rounds towards +∞ like Math.round`);
    assert.equal(roundToCents(amount), cents / 100, `roundToCents(${amount})`);
    assert.equal(formatCsvAmount(amount), csv, `formatCsvAmount(${amount})`);
    assert.equal(formatCsvAmount(-amount), `-${csv}`, `formatCsvAmount(-${amount})`);
  }
});

test('every half cent below R$ 2.000,00 rounds up to the next cent', () => {
  let inlineLow = 0;
  for (let cents = 0; cents < 200_000; cents += 1) {
    const amount = (2 * cents + 1) / 200;
    assert.equal(toCents(amount), cents + 1, `toCents(${amount})`);
    if (inlineCents(amount) !== cents + 1) inlineLow += 1;
  }
  assert.equal(inlineLow, 9173, 'the inline rounding disagreed on as many amounts as before');
});

test('a split to the cent adds up to the rounded total, the last part taking the rest', () => {
  const cases = [
    { total: 100, count: 3, parts: [33.33, 33.33, 33.34] },
    { total: 1.005, count: 2, parts: [0.5, 0.51] },
    { total: 0.02, count: 3, share: 0.01, parts: [0.01, 0.01, 0] },
    { total: 10, count: 0, parts: [] },
  ];
  for (const { total, count, share, parts } of cases) {
    const split = splitInCents(total, count, share);
    assert.deepEqual(split, parts, `${total} in ${count}`);
    if (count > 0)
      assert.equal(
        split.reduce((sum, part) => sum + toCents(part), 0),
        toCents(total),
      );
  }
});
