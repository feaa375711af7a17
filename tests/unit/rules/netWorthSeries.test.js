// The net worth at each month's end counts only what existed then: the accounts' entries and
// transfers dated up to then, the debts contracted by then and what they still owed then
// (installments paid later or not at all, amortizations made later). Worked out by hand on a
// small ledger with a debt that starts in December, and checked against the rule written out
// month by month on generated ledgers, from the ledger index and from the head's totals alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildLedgerIndex } from '../../../src/js/rules/ledgerIndex.js';
import { figuresFromTotals, ledgerTotals } from '../../../src/js/rules/ledgerTotals.js';
import { dateMonthOrdinal } from '../../../src/js/rules/ledger.js';
import { debtOwing, netWorthSeries } from '../../../src/js/rules/netWorthSeries.js';
import { generateLedgerState, randomSource } from '../support/generated-ledger.js';

import { MONTHS, fullYear } from '../support/month-records.js';

const installment = (debtId, n, amount, date, paymentStatus, extra = {}) => ({
  id: `${debtId}-${n}`,
  debtId,
  isFromInstallment: true,
  installmentNumber: n,
  amount,
  date,
  paymentStatus,
  category: 'Compras Parceladas',
  ...extra,
});

function handFixture() {
  const data = {
    settings: {
      accounts: [
        { id: 'a', balance: 1000 },
        { id: 'b', balance: 500 },
      ],
      debts: [
        { id: 'd0', purchaseDate: '2025-06-01', totalInstallments: 3, installmentAmount: 200 },
        { id: 'd2', purchaseDate: '2025-11-01', totalInstallments: 2, installmentAmount: 100 },
        // Bought in December 2026: owed from December on, not before.
        { id: 'd1', purchaseDate: '2026-12-05', totalInstallments: 4, installmentAmount: 300 },
      ],
    },
    2025: fullYear(),
    2026: fullYear(),
    2027: fullYear(),
  };
  const month = (year, name) => data[year][name];
  month(2026, 'Janeiro').income.push(
    { amount: 3000, status: 'Recebido', date: '2026-01-05', accountId: 'a' },
    { amount: 999, status: 'A Receber', date: '2026-01-06', accountId: 'a' },
    { amount: 250, status: 'Recebido', date: '2026-01-07' },
  ); // no account: moves none
  month(2026, 'Janeiro').expenses.push(
    { amount: 1000, paymentStatus: 'Pago', date: '2026-01-10', accountId: 'a' },
    { amount: 400, paymentStatus: 'Pendente', date: '2026-01-11', accountId: 'a' },
    { amount: 70, paymentStatus: 'Pago', date: '2026-01-12', accountId: 'gone' },
  ); // a deleted account
  // d0: the first paid through the form on 08/02 (its date and paid date), the second paid
  // before paid dates were recorded (paid on its due date), the third settled early on 15/02
  // by an early payment of 190 from account a.
  month(2026, 'Fevereiro').expenses.push(
    installment('d0', 1, 200, '2026-02-08', 'Pago', { accountId: 'a', paidDate: '2026-02-08' }),
    { amount: 190, paymentStatus: 'Pago', date: '2026-02-15', accountId: 'a' },
  );
  month(2026, 'Março').expenses.push(installment('d0', 2, 200, '2026-03-10', 'Pago', { accountId: 'a' }));
  month(2026, 'Abril').expenses.push(
    installment('d0', 3, 200, '2026-04-10', 'Pago', { paidDate: '2026-02-15', settledByAnticipation: 'x' }),
  );
  month(2026, 'Março').movements.push(
    { amount: 100, date: '2026-03-02', sourceAccountId: 'a', destinationAccountId: 'gone' },
    { amount: 50, date: '2026-03-03', sourceAccountId: 'a', destinationAccountId: 'b' },
  );
  // d2: amortized by 100 on 03/05 (its two installments lowered from 150 to 100), never paid.
  month(2026, 'Maio').expenses.push({
    amount: 100,
    paymentStatus: 'Pago',
    date: '2026-05-03',
    accountId: 'a',
    debtId: 'd2',
    isAmortization: true,
  });
  month(2026, 'Julho').expenses.push(installment('d2', 1, 100, '2026-07-10', 'Pendente'));
  month(2026, 'Agosto').expenses.push(installment('d2', 2, 100, '2026-08-10', 'Pendente'));
  // d1: due from January 2027; the last one settled early on 20/01/2027.
  month(2027, 'Janeiro').expenses.push(installment('d1', 1, 300, '2027-01-10', 'Pendente'));
  month(2027, 'Fevereiro').expenses.push(installment('d1', 2, 300, '2027-02-10', 'Pendente'));
  month(2027, 'Março').expenses.push(installment('d1', 3, 300, '2027-03-10', 'Pendente'));
  month(2027, 'Abril').expenses.push(
    installment('d1', 4, 300, '2027-04-10', 'Pago', { paidDate: '2027-01-20', settledByAnticipation: 'y' }),
  );
  return data;
}

// Both providers of the line's inputs: the full ledger walk and the head's month totals.
function seriesFrom(data, year) {
  const index = buildLedgerIndex(data);
  const figures = figuresFromTotals(data.settings, ledgerTotals(data));
  return {
    index: netWorthSeries(year, index.cashFlows(), data.settings.debts, index.debtOwings),
    totals: netWorthSeries(year, figures.cashFlows(), data.settings.debts, figures.debtOwings),
  };
}

test('net worth of a year where a debt starts in December, worked out by hand', () => {
  const data = handFixture();
  // Assets (accounts a and b only): 1500; January +3000 −1000 = 3500; February −200 −190 =
  // 3110; March −200 and −100 to a deleted account (a → b changes nothing) = 2810; May −100
  // (the amortization) = 2710.
  // Owed: d0 600 in January, 200 in February (the first paid on 08/02, the third on 15/02),
  // nothing from March; d2 300 until April (the 100 amortized in May was still owed), 200
  // from May (pending, overdue or not); d1 nothing until November, 1200 in December.
  const expected2026 = [3500 - 900, 3110 - 500, 2810 - 300, 2810 - 300, 2710 - 200, ...Array(6).fill(2710 - 200), 2710 - 1400];
  // 2025: d0 from June, d2 from November, no entries. 2027: d1's last installment settled in
  // January, the other three and d2's two still owed.
  const expected2025 = [...Array(5).fill(1500), ...Array(5).fill(1500 - 600), 1500 - 900, 1500 - 900];
  const expected2027 = [2710 - 1100, ...Array(11).fill(2710 - 1100)];
  for (const [year, expected] of [
    [2026, expected2026],
    [2025, expected2025],
    [2027, expected2027],
  ]) {
    const { index, totals } = seriesFrom(data, year);
    assert.deepEqual(index, expected, `${year}, from the ledger index`);
    assert.deepEqual(totals, expected, `${year}, from the head's totals`);
  }
  // A year before everything: only the opening balances.
  assert.deepEqual(seriesFrom(data, 2020).index, Array(12).fill(1500));
  assert.deepEqual(
    netWorthSeries(2026, buildLedgerIndex({ settings: {} }).cashFlows(), [], () => []),
    Array(12).fill(0),
  );
});

test('what a debt expense says about when it was owed', () => {
  const cases = [
    ['pending installment', installment('d', 1, 10, '2026-03-10', 'Pendente'), Infinity],
    ['paid with a paid date', installment('d', 1, 10, '2026-03-10', 'Pago', { paidDate: '2026-01-31' }), 2026 * 12],
    ['paid before paid dates were kept', installment('d', 1, 10, '2026-03-10', 'Conciliado'), 2026 * 12 + 2],
    [
      'an unreadable paid date falls back on the date',
      installment('d', 1, 10, '2026-03-10', 'Pago', { paidDate: '31/01/2026' }),
      2026 * 12 + 2,
    ],
    ['amortization', { debtId: 'd', isAmortization: true, amount: 10, date: '2026-05-03', paymentStatus: 'Pago' }, 2026 * 12 + 4],
  ];
  for (const [name, expense, settledMonth] of cases)
    assert.deepEqual(debtOwing(expense), { debtId: 'd', amount: 10, settledMonth }, name);
  for (const [name, expense] of [
    ['no debt', { amount: 10, date: '2026-01-01', paymentStatus: 'Pago' }],
    ['early-payment entry of no debt', { amount: 10, date: '2026-01-01', paymentStatus: 'Pago', isFromInstallment: false }],
    ['unreadable amount', installment('d', 1, '10', '2026-03-10', 'Pendente')],
    ['unreadable date of a paid one', installment('d', 1, 10, 'ontem', 'Pago')],
  ])
    assert.equal(debtOwing(expense), null, name);
});

// The rule written out: for each month end, every entry and debt of the ledger again.
function referenceNetWorth(data, year) {
  const records = [];
  for (const key of Object.keys(data)
    .filter((k) => /^\d+$/.test(k))
    .sort()) {
    for (const name of MONTHS) if (data[key][name]) records.push(data[key][name]);
  }
  const listed = new Set(data.settings.accounts.map((account) => account.id));
  const opening = data.settings.accounts.reduce(
    (sum, account) => sum + (Number.isFinite(account.balance) ? account.balance : 0),
    0,
  );
  const paid = (entry) => ['Pago', 'Conciliado'].includes(entry.paymentStatus);
  return MONTHS.map((_, monthIndex) => {
    const end = year * 12 + monthIndex;
    const upTo = (date) => dateMonthOrdinal(date) <= end;
    let assets = opening;
    for (const record of records) {
      for (const income of record.income)
        if (income.status === 'Recebido' && listed.has(income.accountId) && upTo(income.date)) assets += income.amount;
      for (const entry of record.expenses)
        if (paid(entry) && listed.has(entry.accountId) && upTo(entry.date)) assets -= entry.amount;
      for (const movement of record.movements) {
        if (!upTo(movement.date)) continue;
        if (listed.has(movement.sourceAccountId)) assets -= movement.amount;
        if (listed.has(movement.destinationAccountId)) assets += movement.amount;
      }
    }
    let liabilities = 0;
    for (const debt of data.settings.debts) {
      if (dateMonthOrdinal(debt.purchaseDate) > end) continue;
      for (const record of records) {
        for (const entry of record.expenses) {
          if (entry.debtId !== debt.id) continue;
          if (entry.isFromInstallment === true) {
            const stillOwed = entry.paymentStatus === 'Pendente' || dateMonthOrdinal(entry.paidDate ?? entry.date) > end;
            if (stillOwed) liabilities += entry.amount;
          } else if (entry.isAmortization === true && dateMonthOrdinal(entry.date) > end) {
            liabilities += entry.amount;
          }
        }
      }
    }
    return assets - liabilities;
  });
}

test('on generated ledgers the series follows the rule written out, from the index and from the totals', () => {
  for (const seed of [1, 7]) {
    const data = generateLedgerState({ seed });
    // Some paid installments carry the day they were paid, before or after their own date.
    const random = randomSource(seed + 100);
    for (const key of Object.keys(data).filter((k) => /^\d+$/.test(k))) {
      for (const name of MONTHS) {
        for (const entry of data[key][name]?.expenses ?? []) {
          if (entry.isFromInstallment === true && entry.paymentStatus !== 'Pendente' && random() < 0.5) {
            entry.paidDate = `${2020 + Math.floor(random() * 5)}-0${1 + Math.floor(random() * 9)}-15`;
          }
        }
      }
    }
    for (const year of [2020, 2021, 2022, 2023, 2024]) {
      const expected = referenceNetWorth(data, year);
      const { index, totals } = seriesFrom(data, year);
      expected.forEach((value, m) => {
        assert.ok(Math.abs(index[m] - value) < 1e-6, `seed ${seed}, ${year}-${m + 1}, index: ${index[m]} vs ${value}`);
        assert.ok(Math.abs(totals[m] - value) < 1e-6, `seed ${seed}, ${year}-${m + 1}, totals: ${totals[m]} vs ${value}`);
      });
    }
  }
});
