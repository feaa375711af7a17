// The summary of an automatic backup: its count of entries and each account's balance, the
// same as the balance rule gives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backupSummary } from '../../../src/js/rules/backupSummary.js';
import { accountBalance } from '../../../src/js/rules/accountBalance.js';

test('the summary counts entries and gives every balance as the balance rule does', () => {
  const data = {
    settings: {
      accounts: [
        { id: 'acc-1', name: 'Conta <b>Corrente</b>', balance: 1000.1 },
        { id: 'acc-2', name: 'Poupança', balance: 0.2 },
        { id: 'acc-3', name: 'Vazia', balance: 0 },
      ],
    },
    2024: {
      Dezembro: {
        income: [
          { accountId: 'acc-1', amount: 0.1, status: 'Recebido' },
          { accountId: 'acc-1', amount: 50, status: 'A Receber' },
        ],
        expenses: [{ accountId: 'acc-1', amount: 0.3, paymentStatus: 'Pago' }],
        movements: [{ sourceAccountId: 'acc-1', destinationAccountId: 'acc-2', amount: 100.7 }],
      },
    },
    2025: {
      Janeiro: { income: [], expenses: [{ accountId: 'acc-2', amount: 9, paymentStatus: 'Pendente' }], movements: [] },
      Fevereiro: { income: 'estragado', expenses: [], movements: [] },
    },
  };
  const summary = backupSummary(data, new Date('2027-01-04T14:30:00Z'));
  assert.equal(summary.time, '2027-01-04T14:30:00.000Z');
  assert.equal(summary.entries, 4);
  assert.equal(summary.movements, 1);
  assert.deepEqual(
    summary.accounts,
    data.settings.accounts.map((account) => ({ name: account.name, balance: accountBalance(data, account.id) })),
  );
  assert.equal(summary.accounts[1].balance, 0.2 + 100.7);
});

test('a state without accounts or years gives an empty summary', () => {
  assert.deepEqual(backupSummary({ settings: {} }, new Date(0)), {
    time: '1970-01-01T00:00:00.000Z',
    entries: 0,
    movements: 0,
    accounts: [],
  });
});
