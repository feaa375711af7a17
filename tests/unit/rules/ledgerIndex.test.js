// Account balances, average savings, debt installments and liabilities: the functions that
// follow the ledger one figure at a time, and the ledger index that gives all of them in one
// pass. The index must give exactly (bit for bit) the same values.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as state from '../../../src/js/data/state.js';
import { calculateAccountBalance, calculateAverageMonthlySavings } from '../../../src/js/data/accounts.js';
import { getAllInstallmentsForDebt, calculateTotalLiabilities } from '../../../src/js/data/debts.js';
import { summarizeDebt } from '../../../src/js/rules/debtFigures.js';
import { buildLedgerIndex } from '../../../src/js/rules/ledgerIndex.js';
import { accountBalance } from '../../../src/js/rules/accountBalance.js';
import { generateLedgerState } from '../support/generated-ledger.js';

import { MONTHS } from '../support/month-records.js';

beforeEach(() => state.setAppData({}));

// ---------------------------------------------------------------------------------------------
// Reference: the rules written out literally, one figure at a time.

function storedMonths(data) {
  const records = [];
  const years = Object.keys(data)
    .filter((key) => /^\d+$/.test(key))
    .sort((a, b) => Number(a) - Number(b));
  for (const year of years) {
    for (const month of MONTHS) if (data[year][month]) records.push(data[year][month]);
  }
  return records;
}

function referenceBalance(data, accountId) {
  const account = data.settings.accounts.find((candidate) => candidate.id === accountId);
  if (!account) return 0;
  let balance = account.balance;
  for (const record of storedMonths(data)) {
    for (const income of record.income)
      if (income.accountId === accountId && income.status === 'Recebido') balance += income.amount;
    for (const expense of record.expenses) {
      if (expense.accountId === accountId && ['Pago', 'Conciliado'].includes(expense.paymentStatus)) balance -= expense.amount;
    }
    for (const movement of record.movements) {
      if (movement.sourceAccountId === accountId) balance -= movement.amount;
      if (movement.destinationAccountId === accountId) balance += movement.amount;
    }
  }
  return balance;
}

function referenceInstallments(data, debtId) {
  const found = [];
  for (const record of storedMonths(data)) {
    for (const expense of record.expenses)
      if (expense.debtId === debtId && expense.isFromInstallment === true) found.push(expense);
  }
  return found.sort((a, b) => a.installmentNumber - b.installmentNumber);
}

// What remains on every debt: the amounts of its pending installments, each debt's sum taken
// to the cent as the debt list shows it.
function referenceLiabilities(data) {
  let cents = 0;
  for (const debt of data.settings.debts) {
    const pending = referenceInstallments(data, debt.id).filter((installment) => installment.paymentStatus === 'Pendente');
    cents += Math.round(pending.reduce((sum, installment) => sum + installment.amount, 0) * 100);
  }
  return cents / 100;
}

// ---------------------------------------------------------------------------------------------
// The index against the reference, on generated states

const SEEDS = [1, 7, 42];

test('the index gives every account balance bit for bit as the reference and calculateAccountBalance do', () => {
  for (const seed of SEEDS) {
    const data = generateLedgerState({ seed });
    state.setAppData(data);
    const index = buildLedgerIndex(data);
    const ids = [...data.settings.accounts.map((account) => account.id), 'acc-deleted', 'unknown', null];
    for (const id of ids) {
      const expected = referenceBalance(data, id);
      assert.ok(Object.is(index.accountBalance(id), expected), `seed ${seed}, ${id}: ${index.accountBalance(id)} vs ${expected}`);
      assert.ok(Object.is(calculateAccountBalance(id), expected), `seed ${seed}, ${id}: calculateAccountBalance`);
      assert.ok(Object.is(accountBalance(data, id), expected), `seed ${seed}, ${id}: accountBalance`);
    }
  }
});

test('the generated balances depend on the order of the sums, so a different order would be caught', () => {
  const data = generateLedgerState({ seed: 1 });
  // Same amounts, other order: all income first, then all expenses, then the movements.
  const reordered = (accountId) => {
    const account = data.settings.accounts.find((candidate) => candidate.id === accountId);
    const records = storedMonths(data);
    let balance = account.balance;
    for (const record of records)
      for (const income of record.income)
        if (income.accountId === accountId && income.status === 'Recebido') balance += income.amount;
    for (const record of records) {
      for (const expense of record.expenses) {
        if (expense.accountId === accountId && ['Pago', 'Conciliado'].includes(expense.paymentStatus)) balance -= expense.amount;
      }
    }
    for (const record of records) {
      for (const movement of record.movements) {
        if (movement.sourceAccountId === accountId) balance -= movement.amount;
        if (movement.destinationAccountId === accountId) balance += movement.amount;
      }
    }
    return balance;
  };
  const differing = data.settings.accounts.filter(
    (account) => !Object.is(reordered(account.id), referenceBalance(data, account.id)),
  );
  assert.ok(differing.length > 0);
});

test('the index gives the same installment lists (same entries, same order) and the same total of liabilities', () => {
  for (const seed of SEEDS) {
    const data = generateLedgerState({ seed });
    state.setAppData(data);
    const index = buildLedgerIndex(data);
    for (const debt of [...data.settings.debts, { id: 'no-such-debt' }]) {
      const expected = referenceInstallments(data, debt.id);
      const fromIndex = index.installmentsForDebt(debt.id);
      const fromLedger = getAllInstallmentsForDebt(debt.id);
      assert.equal(fromIndex.length, expected.length, `seed ${seed}, ${debt.id}`);
      expected.forEach((entry, i) => {
        assert.equal(fromIndex[i], entry, `seed ${seed}, ${debt.id}, position ${i}`);
        assert.equal(fromLedger[i], entry);
      });
    }
    const expectedTotal = referenceLiabilities(data);
    assert.ok(expectedTotal > 0);
    assert.ok(Object.is(index.totalLiabilities(), expectedTotal), `seed ${seed}`);
    assert.ok(Object.is(calculateTotalLiabilities(), expectedTotal), `seed ${seed}`);
  }
});

test('the index lists the income still to receive: the stored entries, in ledger order', () => {
  for (const seed of SEEDS) {
    const data = generateLedgerState({ seed });
    const expected = storedMonths(data).flatMap((record) => record.income.filter((income) => income.status === 'A Receber'));
    assert.ok(expected.length > 0);
    const fromIndex = buildLedgerIndex(data).receivables();
    assert.equal(fromIndex.length, expected.length, `seed ${seed}`);
    expected.forEach((entry, i) => assert.equal(fromIndex[i], entry, `seed ${seed}, position ${i}`));
  }
});

// ---------------------------------------------------------------------------------------------
// Balances: the rules on small cases

const month = (lists = {}) => ({ income: [], expenses: [], movements: [], ...lists });

function ledger(
  months,
  accounts = [
    { id: 'A', balance: 100 },
    { id: 'B', balance: 0 },
  ],
) {
  return { settings: { accounts, debts: [] }, ...months };
}

test('balances: statuses, movements both ways, a movement to itself, unlinked entries, no date cut-off', () => {
  const cases = [
    {
      name: 'a receivable does not count, a received income does, even dated in a later year',
      months: {
        2025: { Maio: month({ income: [{ accountId: 'A', amount: 100, status: 'A Receber' }] }) },
        2031: { Maio: month({ income: [{ accountId: 'A', amount: 40, status: 'Recebido' }] }) },
      },
      expected: { A: 140, B: 0 },
    },
    {
      name: 'a pending expense does not count; paid and reconciled both do',
      months: {
        2025: {
          Maio: month({
            expenses: [
              { accountId: 'A', amount: 10, paymentStatus: 'Pendente' },
              { accountId: 'A', amount: 20, paymentStatus: 'Pago' },
              { accountId: 'A', amount: 30, paymentStatus: 'Conciliado' },
            ],
          }),
        },
      },
      expected: { A: 50, B: 0 },
    },
    {
      name: 'a movement lowers its source and raises its destination; one to itself changes nothing',
      months: {
        2025: {
          Março: month({
            movements: [
              { sourceAccountId: 'A', destinationAccountId: 'B', amount: 50 },
              { sourceAccountId: 'B', destinationAccountId: 'B', amount: 7 },
            ],
          }),
        },
      },
      expected: { A: 50, B: 50 },
    },
    {
      name: 'entries and movement sides of a deleted account (null) move no balance',
      months: {
        2025: {
          Março: month({
            income: [{ accountId: null, amount: 5, status: 'Recebido' }],
            movements: [{ sourceAccountId: null, destinationAccountId: 'B', amount: 8 }],
          }),
        },
      },
      expected: { A: 100, B: 8 },
    },
  ];
  for (const { name, months, expected } of cases) {
    const data = ledger(months);
    state.setAppData(data);
    const index = buildLedgerIndex(data);
    for (const [id, balance] of Object.entries(expected)) {
      assert.equal(calculateAccountBalance(id), balance, `${name} (${id})`);
      assert.equal(index.accountBalance(id), balance, `${name} (${id}, index)`);
    }
    assert.equal(calculateAccountBalance('nobody'), 0, name);
    assert.equal(index.accountBalance('nobody'), 0, name);
  }
});

test('raising an initial balance raises the current balance by the same amount', () => {
  const data = ledger({ 2025: { Maio: month({ expenses: [{ accountId: 'A', amount: 30, paymentStatus: 'Pago' }] }) } }, [
    { id: 'A', balance: 0 },
  ]);
  state.setAppData(data);
  const before = calculateAccountBalance('A');
  data.settings.accounts[0].balance = 1000;
  assert.equal(calculateAccountBalance('A') - before, 1000);
});

test('average monthly savings over the current month and the five before, months without activity left out', () => {
  const today = new Date(2025, 1, 10); // 10 February 2025: the window reaches back to September 2024
  const activity = (received, paid) =>
    month({
      income: [
        { amount: received, status: 'Recebido' },
        { amount: 999, status: 'A Receber' },
      ],
      expenses: [
        { amount: paid, paymentStatus: 'Conciliado' },
        { amount: 999, paymentStatus: 'Pendente' },
      ],
    });
  const cases = [
    { months: { 2025: { Fevereiro: activity(3000, 1000) } }, expected: 2000 },
    { months: { 2025: { Janeiro: activity(2500, 500) }, 2024: { Setembro: activity(0, 500), Outubro: month() } }, expected: 750 },
    { months: { 2024: { Agosto: activity(5000, 0) } }, expected: 0 }, // outside the six months
    { months: {}, expected: 0 },
  ];
  for (const { months, expected } of cases) {
    state.setAppData(ledger(months));
    assert.equal(calculateAverageMonthlySavings(today), expected, JSON.stringify(months));
  }
});

// ---------------------------------------------------------------------------------------------
// Debts

function debtLedger(paidCount, total = 10, amount = 100) {
  const installments = Array.from({ length: total }, (_, i) => ({
    id: `p${i + 1}`,
    debtId: 'D',
    isFromInstallment: true,
    installmentNumber: i + 1,
    amount,
    date: `2025-${String(i + 1).padStart(2, '0')}-10`,
    paymentStatus: i < paidCount ? 'Pago' : 'Pendente',
  }));
  const debt = { id: 'D', totalInstallments: total, installmentAmount: amount };
  // Stored newest first, plus an amortization entry of the same debt that is no installment.
  return {
    debt,
    data: {
      settings: { accounts: [], debts: [debt] },
      2025: {
        Dezembro: month({ expenses: [...installments].reverse() }),
        Janeiro: month({ expenses: [{ debtId: 'D', isAmortization: true, amount: 5, paymentStatus: 'Pago' }] }),
      },
    },
  };
}

test('a debt of 10 installments with 3 paid: 3/10, 30 %, 7 installments remaining, next due date and settlement day', () => {
  const { debt, data } = debtLedger(3);
  state.setAppData(data);
  const installments = getAllInstallmentsForDebt('D');
  assert.deepEqual(
    installments.map((installment) => installment.installmentNumber),
    [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
  );
  assert.deepEqual(summarizeDebt(debt, installments), {
    paid: 3,
    remaining: 7,
    remainingAmount: 700,
    progressPercent: 30,
    nextDueDate: '2025-04-10',
    settlementDate: '2025-10-10',
  });
  // What remains is what the stored pending installments add up to: none stored, nothing owed.
  assert.deepEqual(summarizeDebt(debt, []), {
    paid: 0,
    remaining: 10,
    remainingAmount: 0,
    progressPercent: 0,
    nextDueDate: null,
    settlementDate: null,
  });
});

test('liabilities: 12 × 100 with 3 paid adds 900; a debt paid off adds nothing', () => {
  const cases = [
    { paid: 3, expected: 900 },
    { paid: 12, expected: 0 },
    { paid: 0, expected: 1200 },
  ];
  for (const { paid, expected } of cases) {
    const { data } = debtLedger(paid, 12, 100);
    state.setAppData(data);
    assert.equal(calculateTotalLiabilities(), expected, `${paid} paid`);
    assert.equal(buildLedgerIndex(data).totalLiabilities(), expected, `${paid} paid (index)`);
  }
  state.setAppData({ settings: { debts: [] } });
  assert.equal(calculateTotalLiabilities(), 0);
});
