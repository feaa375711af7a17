import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readMoneyText,
  moneyTextProblem,
  maskedValueToFloat,
  formatFloatForMaskedInput,
  formatCurrency,
  formatCurrencyCompact,
  parseDecimalText,
  MONEY_LIMIT_MESSAGE,
} from '../../src/js/ui/utils.js';

const NBSP = '\u00A0';

// What a money field's text is read as: the number of reais every form stores, or NaN (refused).
test('a money field reads what a Brazilian types: the comma for the cents, the dot for the thousands', () => {
  const cases = [
    ['150', 150],
    ['89,9', 89.9],
    ['89,90', 89.9],
    ['1.234,56', 1234.56],
    ['1234,56', 1234.56],
    ['1.234,5', 1234.5],
    ['0,5', 0.5],
    [',5', 0.5],
    ['5,', 5],
    ['0,01', 0.01],
    ['0', 0],
    ['600,00', 600],
    ['1.234', 1234], // a dot followed by three digits groups thousands
    ['1.234.567', 1234567],
    ['12.345.678,90', 12345678.9],
    ['0150', 150],
    ['  42,10 ', 42.1],
    ['R$ 1.234,56', 1234.56], // pasted, as the page writes it or typed
    [`R$${NBSP}1.234,56`, 1234.56],
    ['R$1.234,56', 1234.56],
    ['r$ 10', 10],
    ['-1.234,50', -1234.5], // the sign is read; each field says whether it takes one
    [`-R$${NBSP}1.234,56`, -1234.56],
    ['R$ -12,34', -12.34],
    ['+5', 5],
    ['', 0],
    ['   ', 0],
  ];
  for (const [text, expected] of cases) assert.equal(maskedValueToFloat(text), expected, JSON.stringify(text));
});

test('a text that is no amount is refused, never read as another amount, and says why', () => {
  const cases = [
    ['1,2,3', 'commas'],
    ['1.234,56,7', 'commas'],
    ['12,345', 'decimals'],
    ['12,3456', 'decimals'],
    ['12.5', 'dots'], // a dot not followed by three digits: no guess between decimal and thousands
    ['1234.56', 'dots'],
    ['1.23', 'dots'],
    ['1.2345', 'dots'],
    ['1234.567', 'dots'],
    ['0.500', 'dots'],
    ['.5', 'dots'],
    ['1..234', 'dots'],
    ['1,234.56', 'dots'],
    ['1.234.56', 'dots'],
    ['abc', 'characters'],
    ['12a', 'characters'],
    ['12,34 reais', 'characters'],
    ['1 234,56', 'characters'],
    ['1e3', 'characters'],
    ['Infinity', 'characters'],
    ['R$', 'characters'],
    [',', 'characters'],
    ['--5', 'characters'],
    ['-R$ -5', 'characters'],
    ['5-', 'characters'],
    ['US$ 5', 'characters'],
  ];
  for (const [text, problem] of cases) {
    assert.equal(maskedValueToFloat(text), Number.NaN, JSON.stringify(text));
    assert.deepEqual(readMoneyText(text), { empty: false, amount: null, problem }, JSON.stringify(text));
  }
  assert.deepEqual(readMoneyText(''), { empty: true, amount: null, problem: null });
  assert.deepEqual(readMoneyText('1.000.000.000.000,00'), { empty: false, amount: 1e12, problem: 'limit' });
  assert.equal(readMoneyText('9'.repeat(400)).problem, 'limit');
});

test("a money field's message names the field and says how to type the amount", () => {
  const field = { fieldName: 'Valor (R$)' };
  const cases = [
    ['', ''],
    ['150', ''],
    ['1.234,56', ''],
    ['999.999.999.999,99', ''],
    ['1,2,3', 'Valor inválido em "Valor (R$)": use uma vírgula só, antes dos centavos (ex.: 1.234,56).'],
    ['12,345', 'Valor inválido em "Valor (R$)": use no máximo dois algarismos depois da vírgula (ex.: 89,90).'],
    [
      '12.5',
      'Valor inválido em "Valor (R$)": o ponto só separa os milhares, de três em três algarismos; os centavos vêm depois da vírgula (ex.: 12,50 ou 1.234,56).',
    ],
    [
      'dez',
      'Valor inválido em "Valor (R$)": use só algarismos, o ponto dos milhares e a vírgula dos centavos (ex.: 150 ou 1.234,56).',
    ],
    ['-50', 'Valor inválido em "Valor (R$)": digite o valor sem o sinal de menos (ex.: 150,00).'],
    ['1.000.000.000.000', MONEY_LIMIT_MESSAGE],
    ['-1.000.000.000.000', MONEY_LIMIT_MESSAGE],
  ];
  for (const [text, expected] of cases) assert.equal(moneyTextProblem(text, field), expected, JSON.stringify(text));
  // A field that takes a negative amount (a balance) takes the minus, nothing else changes.
  assert.equal(moneyTextProblem('-50', { ...field, signed: true }), '');
  assert.equal(moneyTextProblem('-1.000.000.000.000', { signed: true }), MONEY_LIMIT_MESSAGE);
  assert.equal(moneyTextProblem('12,345'), 'Valor inválido: use no máximo dois algarismos depois da vírgula (ex.: 89,90).');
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

test("formatCurrency matches the engine's own pt-BR currency format", () => {
  const engine = new Intl.NumberFormat('pt-BR', { style: 'currency', currency: 'BRL' });
  const values = [0.01, 0.5, 1, 9.99, 12.5, 999.999, 1000, 1234.565, 98765.4321, 1e9 + 0.07, 2.675, 1.005];
  for (const value of [...values, ...values.map((v) => -v)])
    assert.equal(formatCurrency(value), engine.format(value), String(value));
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
    ['2,5', 2.5],
    ['2.5', 2.5],
    ['1,99', 1.99],
    [' -0,75 ', -0.75],
    [',5', 0.5],
    ['+3', 3],
    ['1.234,56', 1234.56],
    ['1,234.56', 1234.56],
    ['1.234.567', 1234567],
    ['1 234,5', 1234.5],
    ['', NaN],
    ['abc', NaN],
    ['1,2,3', NaN],
    ['1.23.4', NaN],
    ['1..2', NaN],
    ['1,', NaN],
    ['--3', NaN],
    ['10,5%', NaN],
    ['1e3', NaN],
    ['Infinity', NaN],
    ['12.34,5', NaN],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseDecimalText(text), expected, JSON.stringify(text));
});
