import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  applySimpleCurrencyMask, maskCurrencyText, maskedValueToFloat, formatFloatForMaskedInput,
  formatCurrency, formatCurrencyCompact, parseDecimalText,
} from '../../src/js/ui/utils.js';

const NBSP = '\u00A0';

// Runs the mask as the page does: the field's text changes, then the input event fires.
function maskedField() {
  const field = document.createElement('input');
  field.addEventListener('input', applySimpleCurrencyMask);
  return {
    type(key) {
      field.value += key;
      field.dispatchEvent(new Event('input'));
      return field.value;
    },
    set(text) {
      field.value = text;
      field.dispatchEvent(new Event('input'));
      return field.value;
    },
  };
}

test('the currency mask, typed key by key and pasted', () => {
  const typing = [
    ['123456', ['0,1', '0,12', '1,23', '12,34', '123,45', '1.234,56']],
    ['5', ['0,5']],
    ['50', ['0,5', '0,50']],
    ['000', ['0,0', '0,00', '0,00']],
    ['001', ['0,0', '0,00', '0,01']],
    ['1234567890', ['0,1', '0,12', '1,23', '12,34', '123,45', '1.234,56', '12.345,67', '123.456,78', '1.234.567,89', '12.345.678,90']],
    ['a-1', ['', '', '0,1']],
  ];
  for (const [keys, shown] of typing) {
    const field = maskedField();
    assert.deepEqual([...keys].map((key) => field.type(key)), shown, `typing ${keys}`);
  }

  const pasted = [
    ['R$ 1.234,56', '1.234,56'],
    ['-12,34', '12,34'],
    ['12,3456', '1.234,56'],
    ['1.234,5', '123,45'], // one cent digit deleted from 1.234,56
    ['', ''],
    ['abc', ''],
    ['1 000 000', '10.000,00'],
  ];
  for (const [text, shown] of pasted) assert.equal(maskedField().set(text), shown, `pasting ${text}`);
});

test('the mask and its reading agree: two or more digits typed are read back as cents', () => {
  assert.equal(maskedValueToFloat(maskCurrencyText('7')), 0.7); // a lone digit shows 0,7
  for (const digits of ['42', '100', '99999', '123456789', '100000000']) {
    assert.equal(maskedValueToFloat(maskCurrencyText(digits)), Number(digits) / 100, digits);
  }
});

test('maskedValueToFloat reads masked text', () => {
  const cases = [
    ['', 0],
    ['1.234,56', 1234.56],
    ['0,5', 0.5],
    ['0,01', 0.01],
    ['12.345.678,90', 12345678.9],
    ['1500', 1500],
    ['-1.234,50', -1234.5],
    ['12,34 reais', 12.34],
    ['abc', NaN],
    ['R$ 12,00', NaN],
    [',', NaN],
    ['Infinity', NaN],
  ];
  for (const [text, expected] of cases) assert.equal(maskedValueToFloat(text), expected, JSON.stringify(text));
});

test('formatFloatForMaskedInput writes numbers as masked text', () => {
  const cases = [
    [1500.5, '1.500,50'],
    [0, '0,00'],
    [-1234.5, '-1.234,50'],
    [1234567.891, '1.234.567,89'],
    [999.995, '1.000,00'],
    [1.005, '1,01'],
    [-0.001, '0,00'],
    ['12', ''],
    [NaN, ''],
    [Infinity, ''],
    [null, ''],
  ];
  for (const [value, expected] of cases) assert.equal(formatFloatForMaskedInput(value), expected, String(value));
  for (const value of [0.3, 1500.5, 1234567.89, -42.1]) {
    assert.equal(maskedValueToFloat(formatFloatForMaskedInput(value)), value, `round trip of ${value}`);
  }
});

test('formatCurrency gives the Brazilian currency text with a no-break space', () => {
  const cases = [
    [0, `R$${NBSP}0,00`],
    [1234.56, `R$${NBSP}1.234,56`],
    [-1234.56, `-R$${NBSP}1.234,56`],
    [1000000, `R$${NBSP}1.000.000,00`],
    [0.1 + 0.2, `R$${NBSP}0,30`],
    [12.345, `R$${NBSP}12,35`],
    [-1e-13, `R$${NBSP}0,00`], // a float residue of zero is not shown as negative
    [NaN, `R$${NBSP}0,00`],
    ['12', `R$${NBSP}0,00`],
    [undefined, `R$${NBSP}0,00`],
  ];
  for (const [value, expected] of cases) assert.equal(formatCurrency(value), expected, String(value));
});

test('formatCurrency matches the engine\'s own pt-BR currency format', () => {
  const engine = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });
  const values = [0.01, 0.5, 1, 9.99, 12.5, 999.999, 1000, 1234.565, 98765.4321, 1e9 + 0.07, 2.675, 1.005];
  for (const value of [...values, ...values.map((v) => -v)]) assert.equal(formatCurrency(value), engine.format(value), String(value));
});

test('formatCurrencyCompact shortens large amounts', () => {
  const cases = [
    [999.999, `R$${NBSP}1.000`],
    [1000, 'R$ 1 mil'],
    [1234, 'R$ 1,2 mil'],
    [1500, 'R$ 1,5 mil'],
    [2000, 'R$ 2 mil'],
    [2500000, 'R$ 2,5 mi'],
    [3_400_000, 'R$ 3,4 mi'],
    [1_100_000_000, 'R$ 1,1 bi'],
    [12_345_678_901_234, 'R$ 12345,7 bi'],
    [-2500, '-R$ 2,5 mil'],
    [999999, 'R$ 1 mi'], // rounds up to the next unit, never "1000 mil"
    [999_950_000, 'R$ 1 bi'],
    [1000000, 'R$ 1 mi'],
    [12, `R$${NBSP}12`],
    [12.5, `R$${NBSP}12,50`],
    [-12, `-R$${NBSP}12`],
    [0, `R$${NBSP}0`],
    [NaN, 'R$ -'],
    [Infinity, 'R$ -'],
    ['1000', 'R$ -'],
  ];
  for (const [value, expected] of cases) assert.equal(formatCurrencyCompact(value), expected, String(value));
});

test('a plain number field reads the decimal comma and the point, and refuses what it cannot read', () => {
  const cases = [
    ['2,5', 2.5], ['2.5', 2.5], ['1,99', 1.99], [' -0,75 ', -0.75], [',5', 0.5], ['+3', 3],
    ['1.234,56', 1234.56], ['1,234.56', 1234.56], ['1.234.567', 1234567], ['1 234,5', 1234.5],
    ['', NaN], ['abc', NaN], ['1,2,3', NaN], ['1.23.4', NaN], ['1..2', NaN], ['1,', NaN],
    ['--3', NaN], ['10,5%', NaN], ['1e3', NaN], ['Infinity', NaN], ['12.34,5', NaN],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseDecimalText(text), expected, JSON.stringify(text));
});
