// Boletos and Pix codes, made from the published layouts by the tests' own code, read back by
// the app; then every check digit broken in turn.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readPaymentCode,
  looksLikePaymentCode,
  utilitySlipCategory,
  PAYMENT_CODE_MESSAGES,
} from '../../../src/js/rules/paymentCodes.js';
import { bankSlip, utilitySlip, pix, factorOf } from '../support/payment-code-makers.js';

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
        assert.deepEqual(
          readPaymentCode(code, new Date(`${today}T12:00:00`)),
          {
            ok: true,
            kind: 'boleto',
            barCode: slip.barCode,
            dueDate,
            amount: amountCents === 0 ? null : amountCents / 100,
            payee: null,
          },
          code,
        );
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
    [
      'money value, module 10, due date in the free field',
      { kind: '6', valueCents: 18_790, free: `20261228${'1'.repeat(17)}` },
      187.9,
      '2026-12-28',
    ],
    ['money value, module 11', { kind: '8', valueCents: 4_321, free: `20270105${'7'.repeat(17)}` }, 43.21, '2027-01-05'],
    ['reference quantity: no amount', { kind: '7', valueCents: 500, free: '9'.repeat(25) }, null, null],
    [
      'segment 6 (company by CNPJ), no date where one could be',
      { segment: '6', kind: '9', valueCents: 10_000, company: '1234', free: '0'.repeat(25) },
      null,
      null,
    ],
    [
      'a free field that does not start with a date',
      { kind: '6', valueCents: 2_500, free: '1234567890123456789012345' },
      25,
      null,
    ],
  ];
  for (const [label, spec, amount, dueDate] of cases) {
    test(`${label}`, () => {
      const slip = utilitySlip(spec);
      for (const code of [slip.line, slip.printed, slip.barCode]) {
        assert.deepEqual(
          readPaymentCode(code, TODAY),
          { ok: true, kind: 'arrecadacao', barCode: slip.barCode, amount, dueDate, payee: null },
          code,
        );
      }
    });
  }

  test('the segment digit suggests the default category of what the slip pays, when the form offers it', () => {
    const DEFAULTS = ['Moradia', 'Transporte', 'Água', 'Luz', 'Gás', 'Internet', 'Celular', 'Impostos', 'Outras Despesas'];
    const CASES = [
      // [segment, offered categories, expected]
      ['1', DEFAULTS, 'Impostos'],
      ['2', DEFAULTS, 'Água'],
      ['3', DEFAULTS, 'Luz'],
      ['3', ['Moradia', 'Gás'], 'Gás'],
      ['4', DEFAULTS, 'Internet'],
      ['4', ['Moradia', 'Celular'], 'Celular'],
      ['5', DEFAULTS, 'Impostos'],
      ['7', DEFAULTS, 'Transporte'],
      ['6', DEFAULTS, null],
      ['9', DEFAULTS, null],
      ['2', ['Moradia', 'Luz'], null],
    ];
    for (const [segment, offered, expected] of CASES) {
      const code = readPaymentCode(
        utilitySlip({
          segment,
          kind: '6',
          valueCents: 9_990,
          company: segment === '6' ? '12345678' : '0048',
          free: '1'.repeat(segment === '6' ? 21 : 25),
        }).line,
      );
      assert.equal(code.ok, true, segment);
      assert.equal(utilitySlipCategory(code, offered), expected, `segment ${segment} among ${offered.join(', ')}`);
    }
    const boleto = readPaymentCode(bankSlip({ factor: factorOf('2026-12-20'), amountCents: 100 }).line);
    assert.equal(utilitySlipCategory(boleto, DEFAULTS), null, 'a bank slip says nothing of its kind');
  });

  test("each block's check digit, the general one and the value kind are checked", () => {
    for (const kind of ['6', '8']) {
      const { line, barCode } = utilitySlip({ kind, valueCents: 18_790, free: `20261228${'1'.repeat(17)}` });
      for (const block of [1, 2, 3, 4]) {
        assert.deepEqual(
          readPaymentCode(breakDigit(line, block * 12 - 1)),
          { ok: false, message: PAYMENT_CODE_MESSAGES.blockDigit(block) },
          `${kind} ${block}`,
        );
      }
      assert.deepEqual(readPaymentCode(breakDigit(barCode, 3)), { ok: false, message: PAYMENT_CODE_MESSAGES.generalDigit });
    }
    const wrongKind = `835${utilitySlip({ free: '0'.repeat(25) }).line.slice(3)}`;
    assert.deepEqual(readPaymentCode(wrongKind.replace(/^83./, '855')), { ok: false, message: PAYMENT_CODE_MESSAGES.valueKind });
  });
});

describe('Pix codes', () => {
  test('the published example (a key without an amount) fills only the payee', () => {
    const example =
      '00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D';
    assert.deepEqual(readPaymentCode(example), {
      ok: true,
      kind: 'pix',
      dueDate: null,
      amount: null,
      payee: 'Fulano de Tal',
      city: 'BRASILIA',
    });
  });

  test('a code with an amount, accents in the name, and a lowercase CRC', () => {
    const code = pix({ amount: '1234.50' });
    assert.deepEqual(readPaymentCode(code), {
      ok: true,
      kind: 'pix',
      dueDate: null,
      amount: 1234.5,
      payee: 'Padaria Pão Quente',
      city: 'SAO PAULO',
    });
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
