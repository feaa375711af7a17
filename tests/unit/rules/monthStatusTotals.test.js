// A month's figures split by what has happened: received and to receive, paid and to pay (the
// installment category apart), the realised balance and the balance once the pending settle.
// The month summary, the income-against-expenses chart and the CSV all read these.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { monthStatusTotals } from '../../../src/js/rules/monthStatusTotals.js';

test('a month of income and bills: what happened and what is pending, apart', () => {
  // The fault this answers: every entry counted as done gave a balance of 110,17, while the
  // month summary, counting only what happened, said −619,93.
  const record = {
    income: [
      { amount: 3500, status: 'Recebido' },
      { amount: 730.1, status: 'A Receber' },
      { amount: '99', status: 'Recebido' }, // unreadable amount: counts nowhere
      { amount: 50 }, // no status: neither received nor to receive
    ],
    expenses: [
      { amount: 2800, paymentStatus: 'Pago', category: 'Moradia' },
      { amount: 1319.93, paymentStatus: 'Conciliado', category: 'Supermercado' },
      { amount: 300, paymentStatus: 'Pago', category: 'Compras Parceladas' },
      { amount: NaN, paymentStatus: 'Pago', category: 'Lazer' },
      { amount: 10, paymentStatus: 'Pendente', category: 'Streaming' },
      { amount: 200, paymentStatus: 'Pendente', category: 'Compras Parceladas' },
    ],
  };
  const totals = monthStatusTotals(record);
  assert.deepEqual(totals, {
    received: 3500,
    toReceive: 730.1,
    paidExpenses: 2800 + 1319.93,
    paidDebts: 300,
    expensesToPay: 10,
    debtsToPay: 200,
    paid: 2800 + 1319.93 + 300,
    toPay: 210,
    balance: 3500 - (2800 + 1319.93 + 300),
    projectedBalance: 3500 - (2800 + 1319.93 + 300) + 730.1 - 210,
  });
  assert.equal(Math.round(totals.balance * 100) / 100, -919.93);
  assert.equal(Math.round(totals.projectedBalance * 100) / 100, -399.83);
});

test('an empty or missing month is all zeros', () => {
  const zeros = {
    received: 0,
    toReceive: 0,
    paidExpenses: 0,
    paidDebts: 0,
    expensesToPay: 0,
    debtsToPay: 0,
    paid: 0,
    toPay: 0,
    balance: 0,
    projectedBalance: 0,
  };
  for (const record of [undefined, null, {}, { income: [], expenses: [] }, { income: [null] }])
    assert.deepEqual(monthStatusTotals(record), zeros);
});
