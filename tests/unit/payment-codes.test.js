// Boletos and Pix codes, made here from the published layouts (with check digits computed by
// this file's own arithmetic), read back by the app; then every check digit broken in turn.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readPaymentCode, looksLikePaymentCode, PAYMENT_CODE_MESSAGES } from '../../src/js/data/paymentCodes.js';

// ---------------------------------------------------------------------------------------------
// Codes made from the layouts

// Module 10: double every other digit starting from the rightmost, add the digits of the results.
function mod10(digits) {
  const total = digits.split('').reverse().reduce((sum, digit, index) => {
    const value = index % 2 === 0 ? Number(digit) * 2 : Number(digit);
    return sum + Math.floor(value / 10) + (value % 10);
  }, 0);
  return String((10 - (total % 10)) % 10);
}

// Module 11: weights 2..9 repeating from the right, 11 minus the remainder; where that is 10 or
// 11 the bank slip uses 1 and the utility slip 0.
function mod11(digits, digitWhenHigh) {
  const weights = [2, 3, 4, 5, 6, 7, 8, 9];
  const total = digits.split('').reverse().reduce((sum, digit, index) => sum + Number(digit) * weights[index % 8], 0);
  const result = 11 - (total % 11);
  return String(result >= 10 ? digitWhenHigh : result);
}
const bankMod11 = (digits) => mod11(digits, 1);
const utilityMod11 = (digits) => mod11(digits, 0);

const daysBetween = (from, to) => Math.round((Date.parse(to) - Date.parse(from)) / 86_400_000);
// The factor of a due date: days since 07/10/1997, started again at 1000 on 22/02/2025.
const factorOf = (date) => (date >= '2025-02-22' ? 1000 + daysBetween('2025-02-22', date) : daysBetween('1997-10-07', date));
const pad = (number, width) => String(number).padStart(width, '0');

function bankSlip({ bank = '341', factor, amountCents, free = '1234567890123456789012345' }) {
  const withoutDigit = `${bank}9${pad(factor, 4)}${pad(amountCents, 10)}${free}`;
  const barCode = withoutDigit.slice(0, 4) + bankMod11(withoutDigit) + withoutDigit.slice(4);
  const field = (digits) => digits + mod10(digits);
  const line = field(barCode.slice(0, 4) + free.slice(0, 5)) + field(free.slice(5, 15)) + field(free.slice(15, 25))
    + barCode[4] + barCode.slice(5, 19);
  // As banks print it: 00000.00000 00000.000000 00000.000000 0 00000000000000
  const printed = `${line.slice(0, 5)}.${line.slice(5, 10)} ${line.slice(10, 15)}.${line.slice(15, 21)} ${line.slice(21, 26)}.${line.slice(26, 32)} ${line[32]} ${line.slice(33)}`;
  return { barCode, line, printed };
}

function utilitySlip({ segment = '3', kind = '6', valueCents = 0, company = '0048', free }) {
  const check = kind === '6' || kind === '7' ? mod10 : utilityMod11;
  const withoutDigit = `8${segment}${kind}${pad(valueCents, 11)}${company}${free}`;
  const barCode = withoutDigit.slice(0, 3) + check(withoutDigit) + withoutDigit.slice(3);
  const blocks = [0, 1, 2, 3].map((index) => barCode.slice(index * 11, index * 11 + 11));
  const line = blocks.map((block) => block + check(block)).join('');
  return { barCode, line, printed: blocks.map((block) => `${block}-${check(block)}`).join(' ') };
}

// Pix: EMV fields (id, two-digit length, value) closed by the CRC-16/CCITT-FALSE field 63,
// computed here with a lookup table.
const CRC_TABLE = Array.from({ length: 256 }, (_, byte) => {
  let crc = byte << 8;
  for (let bit = 0; bit < 8; bit += 1) crc = (crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xffff;
  return crc;
});
function crcOf(text) {
  let crc = 0xffff;
  for (const byte of Buffer.from(text, 'utf8')) crc = ((crc << 8) ^ CRC_TABLE[((crc >> 8) ^ byte) & 0xff]) & 0xffff;
  return crc.toString(16).toUpperCase().padStart(4, '0');
}
const emv = (id, value) => `${id}${pad(value.length, 2)}${value}`;
function pix({ key = 'fulano@example.com', name = 'Padaria Pão Quente', city = 'SAO PAULO', amount = null, gui = 'br.gov.bcb.pix' } = {}) {
  const body = emv('00', '01') + emv('26', emv('00', gui) + emv('01', key)) + emv('52', '0000') + emv('53', '986')
    + (amount === null ? '' : emv('54', amount)) + emv('58', 'BR') + emv('59', name) + emv('60', city)
    + emv('62', emv('05', '***')) + '6304';
  return body + crcOf(body);
}

// Replaces the digit at `index` (of the digits only) by another one.
function breakDigit(code, index) {
  let seen = -1;
  return code.replace(/\d/g, (digit) => {
    seen += 1;
    return seen === index ? String((Number(digit) + 1) % 10) : digit;
  });
}

// ---------------------------------------------------------------------------------------------

describe('bank slips', () => {
  const cases = [
    // label, today, due date (or null), amount in cents
    ['first factor cycle, read before the restart', '2024-05-01', '2024-05-10', 15_990],
    ['second factor cycle', '2026-12-14', '2026-12-20', 123_456],
    ['second cycle, factor 1000 itself', '2025-02-20', '2025-02-22', 100],
    ['last day of the first cycle', '2025-02-01', '2025-02-21', 99],
    ['no due date (factor zero)', '2026-12-14', null, 5_000],
    ['amount typed by the payer (zero)', '2026-12-14', '2027-01-10', 0],
  ];
  for (const [label, today, dueDate, amountCents] of cases) {
    test(`${label}: the line, the printed line and the bar code give the due date and the amount`, () => {
      const slip = bankSlip({ factor: dueDate === null ? 0 : factorOf(dueDate), amountCents });
      for (const code of [slip.line, slip.printed, slip.barCode]) {
        assert.deepEqual(readPaymentCode(code, new Date(`${today}T12:00:00`)), {
          ok: true, kind: 'boleto', barCode: slip.barCode, dueDate, amount: amountCents === 0 ? null : amountCents / 100, payee: null,
        }, code);
      }
    });
  }

  test('each broken check digit is named, and a changed amount breaks the general one', () => {
    const { line, barCode } = bankSlip({ factor: factorOf('2026-12-20'), amountCents: 123_456 });
    const broken = [
      [breakDigit(line, 9), PAYMENT_CODE_MESSAGES.fieldDigit(1)],
      [breakDigit(line, 20), PAYMENT_CODE_MESSAGES.fieldDigit(2)],
      [breakDigit(line, 31), PAYMENT_CODE_MESSAGES.fieldDigit(3)],
      [breakDigit(line, 3), PAYMENT_CODE_MESSAGES.fieldDigit(1)],
      [breakDigit(line, 32), PAYMENT_CODE_MESSAGES.generalDigit],
      [breakDigit(line, 46), PAYMENT_CODE_MESSAGES.generalDigit],
      [breakDigit(barCode, 4), PAYMENT_CODE_MESSAGES.generalDigit],
      [breakDigit(barCode, 20), PAYMENT_CODE_MESSAGES.generalDigit],
    ];
    for (const [code, message] of broken) assert.deepEqual(readPaymentCode(code), { ok: false, message }, code);
  });
});

describe('utility and tax slips', () => {
  const TODAY = new Date('2026-12-14T12:00:00');
  const cases = [
    // label, slip, expected amount, expected due date
    ['money value, module 10, due date in the free field', { kind: '6', valueCents: 18_790, free: `20261228${'1'.repeat(17)}` }, 187.9, '2026-12-28'],
    ['money value, module 11', { kind: '8', valueCents: 4_321, free: `20270105${'7'.repeat(17)}` }, 43.21, '2027-01-05'],
    ['reference quantity: no amount', { kind: '7', valueCents: 500, free: '9'.repeat(25) }, null, null],
    ['segment 6 (company by CNPJ), no date where one could be', { segment: '6', kind: '9', valueCents: 10_000, company: '1234', free: '0'.repeat(25) }, null, null],
    ['a free field that does not start with a date', { kind: '6', valueCents: 2_500, free: '1234567890123456789012345' }, 25, null],
  ];
  for (const [label, spec, amount, dueDate] of cases) {
    test(`${label}`, () => {
      const slip = utilitySlip(spec);
      for (const code of [slip.line, slip.printed, slip.barCode]) {
        assert.deepEqual(readPaymentCode(code, TODAY), { ok: true, kind: 'arrecadacao', barCode: slip.barCode, amount, dueDate, payee: null }, code);
      }
    });
  }

  test('each block\'s check digit, the general one and the value kind are checked', () => {
    for (const kind of ['6', '8']) {
      const { line, barCode } = utilitySlip({ kind, valueCents: 18_790, free: `20261228${'1'.repeat(17)}` });
      for (const block of [1, 2, 3, 4]) {
        assert.deepEqual(readPaymentCode(breakDigit(line, block * 12 - 1)), { ok: false, message: PAYMENT_CODE_MESSAGES.blockDigit(block) }, `${kind} ${block}`);
      }
      assert.deepEqual(readPaymentCode(breakDigit(barCode, 3)), { ok: false, message: PAYMENT_CODE_MESSAGES.generalDigit });
    }
    const wrongKind = `835${utilitySlip({ free: '0'.repeat(25) }).line.slice(3)}`;
    assert.deepEqual(readPaymentCode(wrongKind.replace(/^83./, '855')), { ok: false, message: PAYMENT_CODE_MESSAGES.valueKind });
  });
});

describe('Pix codes', () => {
  test('the published example (a key without an amount) fills only the payee', () => {
    const example = '00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D';
    assert.deepEqual(readPaymentCode(example), { ok: true, kind: 'pix', dueDate: null, amount: null, payee: 'Fulano de Tal', city: 'BRASILIA' });
  });

  test('a code with an amount, accents in the name, and a lowercase CRC', () => {
    const code = pix({ amount: '1234.50' });
    assert.deepEqual(readPaymentCode(code), { ok: true, kind: 'pix', dueDate: null, amount: 1234.5, payee: 'Padaria Pão Quente', city: 'SAO PAULO' });
    assert.equal(readPaymentCode(code.slice(0, -4) + code.slice(-4).toLowerCase()).ok, true);
  });

  test('a changed, cut or foreign code is refused with what is wrong', () => {
    const code = pix({ amount: '10.00' });
    const cases = [
      [code.replace('10.00', '90.00'), PAYMENT_CODE_MESSAGES.pixCrc],
      [code.slice(0, -1), PAYMENT_CODE_MESSAGES.pixStructure],
      [code.slice(0, 40), PAYMENT_CODE_MESSAGES.pixStructure],
      [pix({ gui: 'com.example.pay' }), PAYMENT_CODE_MESSAGES.pixKey],
      [pix({ amount: '10,00' }), PAYMENT_CODE_MESSAGES.pixAmount],
    ];
    for (const [text, message] of cases) assert.deepEqual(readPaymentCode(text), { ok: false, message }, text);
  });
});

test('digit counts other than 44, 47 and 48 are refused by count; a paste is recognised as a code', () => {
  const { line } = bankSlip({ factor: 1500, amountCents: 100 });
  for (const code of [line.slice(0, 46), `${line}12`, '123', '1'.repeat(60)]) {
    assert.deepEqual(readPaymentCode(code), { ok: false, message: PAYMENT_CODE_MESSAGES.digitCount(code.length) }, code);
  }
  const notUtility = `9${utilitySlip({ free: '0'.repeat(25) }).line.slice(1)}`;
  assert.deepEqual(readPaymentCode(notUtility), { ok: false, message: PAYMENT_CODE_MESSAGES.utilityPrefix });
  assert.deepEqual(readPaymentCode('   '), { ok: false, message: PAYMENT_CODE_MESSAGES.empty });
  assert.equal(looksLikePaymentCode(bankSlip({ factor: 1500, amountCents: 100 }).printed), true);
  assert.equal(looksLikePaymentCode(pix()), true);
  assert.equal(looksLikePaymentCode('Mercado do mês'), false);
  assert.equal(looksLikePaymentCode('123456'), false);
});
