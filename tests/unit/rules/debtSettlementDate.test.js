// The day a debt is settled: the latest day one of its installments was paid (its paid date,
// or its own date for one paid before paid dates were kept) or is due (a pending one).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { debtSettlementDate } from '../../../src/js/rules/debtSettlementDate.js';

const installment = (n, date, paymentStatus, paidDate) => ({
  installmentNumber: n,
  date,
  paymentStatus,
  ...(paidDate ? { paidDate } : {}),
});

test('the settlement day of a debt from its installments', () => {
  const cases = [
    [
      'still running: the due date of its last pending installment',
      [
        installment(1, '2026-01-10', 'Pago', '2026-01-09'),
        installment(2, '2026-02-10', 'Pendente'),
        installment(3, '2026-03-10', 'Pendente'),
      ],
      '2026-03-10',
    ],
    [
      'the last two paid early on 20/01: that day, not their due dates',
      [
        installment(1, '2026-01-10', 'Pago', '2026-01-10'),
        installment(2, '2026-02-10', 'Pago', '2026-01-20'),
        installment(3, '2026-03-10', 'Pago', '2026-01-20'),
      ],
      '2026-01-20',
    ],
    [
      'paid early while a middle one is still pending: its due date',
      [
        installment(1, '2026-01-10', 'Pago', '2026-01-10'),
        installment(2, '2026-02-10', 'Pendente'),
        installment(3, '2026-03-10', 'Pago', '2026-01-20'),
      ],
      '2026-02-10',
    ],
    [
      'paid before paid dates were kept: on their own dates',
      [installment(1, '2026-01-10', 'Conciliado'), installment(2, '2026-02-12', 'Pago')],
      '2026-02-12',
    ],
    [
      'the last one paid late, after its due date',
      [installment(1, '2026-01-10', 'Pago', '2026-01-10'), installment(2, '2026-02-10', 'Pago', '2026-03-02')],
      '2026-03-02',
    ],
    ['an unreadable paid date falls back on the installment date', [installment(1, '2026-01-10', 'Pago', 'ontem')], '2026-01-10'],
    ['no installments', [], null],
  ];
  for (const [name, installments, expected] of cases) assert.equal(debtSettlementDate(installments), expected, name);
});
