// The month totals kept in the head record: counted from scratch they give the figures of the
// ledger index, kept up to date by the saves' tracker (which recounts only the months a save
// writes) they equal the totals counted from scratch after any sequence of changes, and a
// stored total that is missing, of another shape or wrong is told apart from the right one.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { months } from '../../../src/js/core/config.js';
import {
  figuresFromTotals,
  ledgerTotals,
  monthTotals,
  pendingBucketFromTotals,
  sameTotals,
  storedTotalsOf,
  totalsFromStored,
  totalsKey,
  TOTALS_VERSION,
} from '../../../src/js/rules/ledgerTotals.js';
import { buildLedgerIndex } from '../../../src/js/rules/ledgerIndex.js';
import { netWorthSeries } from '../../../src/js/rules/netWorthSeries.js';
import { monthPendingInfo } from '../../../src/js/ui/pageFigures.js';
import { classifyReceivables } from '../../../src/js/rules/receivableGroups.js';
import { createYearTracker } from '../../../src/js/services/stateStore.js';
import { generateLedgerState, randomSource } from '../support/generated-ledger.js';

const SEEDS = [1, 7, 42];
const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-6, `${message}: ${actual} vs ${expected}`);

describe('figures from the totals', () => {
  test('balances, liabilities, flows and the net-worth line match the ledger index on generated states', () => {
    for (const seed of SEEDS) {
      const data = generateLedgerState({ seed });
      const index = buildLedgerIndex(data);
      const figures = figuresFromTotals(data.settings, ledgerTotals(data));
      for (const id of [...data.settings.accounts.map((account) => account.id), 'acc-deleted', 'unknown']) {
        close(figures.accountBalance(id), index.accountBalance(id), `seed ${seed}, balance of ${id}`);
      }
      assert.equal(figures.totalLiabilities(), index.totalLiabilities(), `seed ${seed}, liabilities`);
      const { openingBalances, flowByMonth } = figures.cashFlows();
      assert.equal(openingBalances, index.cashFlows().openingBalances);
      assert.deepEqual([...flowByMonth.keys()].sort(), [...index.cashFlows().flowByMonth.keys()].sort());
      for (const [month, flow] of index.cashFlows().flowByMonth)
        close(flowByMonth.get(month), flow, `seed ${seed}, flow of ${month}`);
      for (const year of [2020, 2021, 2022, 2023, 2024]) {
        const expected = netWorthSeries(year, index.cashFlows(), data.settings.debts, index.debtOwings);
        const actual = netWorthSeries(year, figures.cashFlows(), data.settings.debts, figures.debtOwings);
        expected.forEach((value, m) => close(actual[m], value, `seed ${seed}, net worth ${year}-${m + 1}`));
      }
    }
  });

  test('the receivables cards add up the same totals and counts from the totals as from the entries', () => {
    for (const seed of SEEDS) {
      const data = generateLedgerState({ seed });
      const figures = figuresFromTotals(data.settings, ledgerTotals(data));
      for (const [year, monthIndex, todayIso] of [
        [2022, 5, '2022-06-15'],
        [2023, 0, '2021-03-02'],
        [2023, 11, '2023-12-31'],
      ]) {
        const expected = classifyReceivables(buildLedgerIndex(data).receivables(), { year, monthIndex, todayIso });
        const actual = classifyReceivables(figures.receivables(), { year, monthIndex, todayIso });
        for (const kind of ['late', 'future']) {
          const sum = (entries) => entries.reduce((total, entry) => total + entry.amount, 0);
          assert.equal(actual[kind].length, expected[kind].length, `seed ${seed}, ${todayIso}, ${kind} count`);
          close(sum(actual[kind]), sum(expected[kind]), `seed ${seed}, ${todayIso}, ${kind} total`);
        }
      }
    }
  });

  test('the month picker counts the same pending expenses from the totals as from the months', () => {
    const data = generateLedgerState({ seed: 7 });
    const totals = ledgerTotals(data);
    const daysUntil = (date) => (date < '2022-03-10' ? -1 : date < '2022-03-15' ? 3 : 30);
    const fromTotals = pendingBucketFromTotals(totals, '2022', { Março: data[2022].Março });
    for (const monthName of months) {
      assert.deepEqual(
        monthPendingInfo(fromTotals[monthName], daysUntil),
        monthPendingInfo(data[2022][monthName], daysUntil),
        monthName,
      );
    }
    assert.equal(fromTotals.Março, data[2022].Março, 'a month read in full is used as it is');
    assert.equal(pendingBucketFromTotals(totals, '2021').Julho, undefined, 'a month without a record has no card count');
  });

  test('a transfer, a paid bill and a received income change the accounts of their month only', () => {
    const totals = monthTotals({
      income: [
        { amount: 100, status: 'Recebido', accountId: 'a', date: '2025-05-02' },
        { amount: 7, status: 'A Receber', accountId: 'a' },
      ],
      expenses: [
        { amount: 30, paymentStatus: 'Pago', accountId: 'b', date: '2025-04-30' },
        { amount: 5, paymentStatus: 'Pendente', accountId: 'b', date: '2025-05-09' },
        { amount: 12.5, paymentStatus: 'Pendente', isFromInstallment: true, debtId: 'd', date: '2025-05-10' },
        {
          amount: 20,
          paymentStatus: 'Pago',
          isFromInstallment: true,
          debtId: 'd',
          date: '2025-05-10',
          paidDate: '2025-03-01',
          accountId: 'a',
        },
      ],
      movements: [{ amount: 40, sourceAccountId: 'a', destinationAccountId: 'b', date: '2025-05-20' }],
    });
    assert.deepEqual(totals, {
      accounts: [
        ['a', 40],
        ['b', 10],
      ],
      flows: [
        [`a|${2025 * 12 + 4}`, 40],
        [`b|${2025 * 12 + 3}`, -30],
        [`b|${2025 * 12 + 4}`, 40],
      ],
      debts: [['d', 12.5]],
      owings: [
        ['d|', 12.5],
        [`d|${2025 * 12 + 2}`, 20],
      ],
      pending: [
        ['2025-05-09', 1],
        ['2025-05-10', 1],
      ],
      receivables: [[undefined, 7]],
      receivableCounts: [[undefined, 1]],
    });
  });
});

describe('stored totals', () => {
  const data = generateLedgerState({ seed: 1 });
  const totals = ledgerTotals(data);
  const stored = structuredClone(storedTotalsOf(totals));

  test('read back as stored, they are the same as the totals counted from the entries', () => {
    assert.ok(sameTotals(totalsFromStored(stored), totals));
  });

  const wrongMonth = structuredClone(stored);
  wrongMonth.months[3][1].accounts[0][1] += 0.01;
  const droppedMonth = structuredClone(stored);
  droppedMonth.months.pop();
  const extraMonth = structuredClone(stored);
  extraMonth.months.push(['2030:Maio', monthTotals({})]);
  const otherPending = structuredClone(stored);
  otherPending.months[0][1].pending = [];
  const CASES = [
    ['a month whose balance is a cent off', wrongMonth, 'stale'],
    ['a month missing', droppedMonth, 'stale'],
    ['a month that is not in the ledger', extraMonth, 'stale'],
    ['a month whose pending bills differ', otherPending, 'stale'],
    ['none (an older release wrote none)', undefined, 'unusable'],
    ['another version', { ...stored, version: TOTALS_VERSION + 1 }, 'unusable'],
    ['months that are not a list', { version: TOTALS_VERSION, months: {} }, 'unusable'],
    [
      'a month without its flows',
      { version: TOTALS_VERSION, months: [['2025:Maio', { ...monthTotals({}), flows: undefined }]] },
      'unusable',
    ],
    [
      'a pair of three values',
      { version: TOTALS_VERSION, months: [['2025:Maio', { ...monthTotals({}), accounts: [['a', 1, 2]] }]] },
      'unusable',
    ],
  ];
  for (const [label, value, kind] of CASES) {
    test(`${label}: ${kind === 'stale' ? 'told apart from the right totals' : 'not used at all'}`, () => {
      const read = totalsFromStored(value);
      if (kind === 'unusable') assert.equal(read, null);
      else assert.equal(sameTotals(read, totals), false);
    });
  }
});

// ---------------------------------------------------------------------------------------------
// The tracker keeps the totals of every save up to date, recounting the months it writes

// One random change of the state, as the page makes them: entries added, removed, replaced or
// edited in place (then reported), a month or a year added or removed. Gives the objects to
// report as changed in place.
function randomChange(state, random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const yearKeys = Object.keys(state).filter((key) => /^\d{4}$/.test(key));
  const yearKey = pick(yearKeys);
  const bucket = state[yearKey];
  const monthName = pick(months);
  const month = bucket[monthName];
  const entry = () => ({
    id: `n-${random()}`,
    amount: pick([0.1, 0.7, 19.99, 1234.56]) * (1 + Math.floor(random() * 9)),
    date: `${yearKey}-0${1 + Math.floor(random() * 9)}-1${Math.floor(random() * 9)}`,
    accountId: pick(['acc-0', 'acc-1', 'acc-2', null]),
    status: pick(['Recebido', 'A Receber']),
    paymentStatus: pick(['Pago', 'Pendente', 'Conciliado']),
    debtId: pick(['debt-0', 'debt-1']),
    isFromInstallment: random() < 0.3,
    sourceAccountId: pick(['acc-0', 'acc-3']),
    destinationAccountId: pick(['acc-1', 'acc-4']),
  });
  const kind = Math.floor(random() * 7);
  if (!month && kind < 5) {
    bucket[monthName] = { income: [], expenses: [entry()], movements: [] };
    return [];
  }
  const list = month?.[pick(['income', 'expenses', 'movements'])];
  switch (kind) {
    case 0:
      list.push(entry());
      return [];
    case 1:
      list.splice(Math.floor(random() * list.length), 1);
      return [];
    case 2:
      if (list.length > 0) list[Math.floor(random() * list.length)] = entry();
      return [];
    case 3: {
      // An edit in place: a status and an amount changed, reported as the page does.
      const edited = list[Math.floor(random() * list.length)];
      if (!edited) return [];
      edited.paymentStatus = edited.paymentStatus === 'Pago' ? 'Pendente' : 'Pago';
      edited.status = edited.status === 'Recebido' ? 'A Receber' : 'Recebido';
      edited.amount += 1;
      return [edited];
    }
    case 4:
      delete bucket[monthName];
      return [];
    case 5:
      state[String(2030 + Math.floor(random() * 3))] = { Maio: { income: [entry()], expenses: [entry()], movements: [entry()] } };
      return [];
    default:
      if (yearKeys.length > 1) delete state[yearKey];
      return [];
  }
}

test('after every save of random changes, the totals the head gets equal those counted from scratch', () => {
  for (const seed of SEEDS) {
    const random = randomSource(seed);
    const state = generateLedgerState({ seed, entriesPerMonth: 3 });
    const tracker = createYearTracker();
    tracker.loaded(state);
    for (let step = 0; step < 150; step += 1) {
      const changes = 1 + Math.floor(random() * 3);
      for (let i = 0; i < changes; i += 1) tracker.noteChanged(randomChange(state, random));
      const plan = tracker.plan(state);
      // What the save stores is a clone of the state: the totals must not share its objects.
      const written = structuredClone({ state, totals: storedTotalsOf(plan.totals) });
      tracker.committed(plan);
      assert.ok(sameTotals(totalsFromStored(written.totals), ledgerTotals(written.state)), `seed ${seed}, step ${step}`);
    }
  }
});

test('a save recounts only the months it writes', () => {
  const state = generateLedgerState({ seed: 42, entriesPerMonth: 2 });
  const tracker = createYearTracker();
  tracker.loaded(state);
  const before = tracker.plan(state).totals;
  state[2022].Maio.income.push({ amount: 10, status: 'Recebido', accountId: 'acc-0', date: '2022-05-01' });
  const after = tracker.plan(state).totals;
  for (const [key, figures] of after) {
    if (key === totalsKey('2022', 'Maio')) assert.notDeepEqual(figures, before.get(key));
    else assert.equal(figures, before.get(key), `${key} is the same object: not recounted`);
  }
});
