// Totals of each stored month that the first picture of the main page needs without walking
// the ledger: what every account gained or lost in the month, the money that came in and went
// out by the month of the entries' own dates, and what every debt still has pending there.
// They are kept in the head record beside the settings, so that the year summary and the
// account balances can be drawn from the head alone; a save recomputes the totals of the
// months it writes only.
//
// A total is never trusted over the entries: once every month is read, the totals are
// recomputed from them (ledgerTotals) and compared with the stored ones (sameTotals).
//
// The sums follow the ledger index (ledgerIndex.js): the same entries count, with the same
// signs. Plain functions: no page, no database.

import { months } from '../core/config.js';
import { dateMonthOrdinal, isCountableAmount, yearKeysAscending } from './ledger.js';
import { isReceivableIncome, PENDING, RECEIVABLE } from './entryStatus.js';
import { forEachBalanceChange } from './accountBalance.js';
import { isRecord } from './stateLayout.js';
import { toCents } from './cents.js';
import { debtOwing } from './netWorthSeries.js';

// Bumped when what a month's totals hold changes: totals of another version are not used.
// 2: flows by account and month, and debts' owings by the month they were settled.
export const TOTALS_VERSION = 2;

/** The key of a month's totals: its year bucket key and month name, as in its record's key. */
export const totalsKey = (yearKey, monthName) => `${yearKey}:${monthName}`;

// A list of [key, sum] pairs kept in the order the keys first appear, and what adds to it.
function sums() {
  const pairs = [];
  const slots = new Map();
  const add = (key, amount) => {
    const slot = slots.get(key);
    if (slot === undefined) {
      slots.set(key, pairs.length);
      pairs.push([key, amount]);
    } else {
      pairs[slot][1] += amount;
    }
  };
  return { pairs, add };
}

// The kinds of figures a month's totals hold, each a list of [key, sum] pairs.
const KINDS = ['accounts', 'flows', 'debts', 'owings', 'pending', 'receivables', 'receivableCounts'];

/**
 * The totals of one month record, each a list of [key, sum] pairs in the order the keys first
 * appear: `accounts` [accountId, change] (received income minus paid expenses, minus transfers
 * out, plus transfers in), `flows` ["accountId|month ordinal", the same change by the month of
 * the entries' own dates], `debts` [debtId, pending installment amounts], `owings`
 * ["debtId|month ordinal", amounts of installments and amortizations by the month they were
 * settled (debtOwing; no month while pending)], `pending` [date, number of pending expenses],
 * `receivables` [date, amounts of income still to receive] and `receivableCounts` [date,
 * number of those entries].
 */
export function monthTotals(monthRecord) {
  const [accounts, flows, debts, owings, pending, receivables, receivableCounts] = KINDS.map(sums);
  const addFlow = (accountId, date, amount, sign) => {
    if (accountId === undefined || accountId === null || !isCountableAmount(amount)) return;
    const month = dateMonthOrdinal(date);
    if (!Number.isNaN(month)) flows.add(flowKey(accountId, month), sign * amount);
  };
  forEachBalanceChange(monthRecord ?? {}, (accountId, amount, sign, entry) => {
    accounts.add(accountId, sign > 0 ? amount : -amount);
    addFlow(accountId, entry.date, amount, sign);
  });
  for (const income of monthRecord?.income ?? []) {
    if (isReceivableIncome(income)) {
      receivables.add(income.date, isCountableAmount(income.amount) ? income.amount : 0);
      receivableCounts.add(income.date, 1);
    }
  }
  for (const expense of monthRecord?.expenses ?? []) {
    if (expense.paymentStatus === PENDING) pending.add(expense.date, 1);
    const owing = debtOwing(expense);
    if (owing) owings.add(owingKey(owing), owing.amount);
    if (expense.isFromInstallment !== true) continue;
    if (expense.paymentStatus === PENDING) debts.add(expense.debtId, Number(expense.amount) || 0);
  }
  return {
    accounts: accounts.pairs,
    flows: flows.pairs,
    debts: debts.pairs,
    owings: owings.pairs,
    pending: pending.pairs,
    receivables: receivables.pairs,
    receivableCounts: receivableCounts.pairs,
  };
}

// Keys of the flows and owings: the account's or debt's id as a text (which is how
// figuresFromTotals finds them again), a bar, and the month ordinal (none while still owed).
const flowKey = (accountId, month) => `${String(accountId)}|${month}`;
const owingKey = ({ debtId, settledMonth }) => `${String(debtId)}|${settledMonth === Infinity ? '' : settledMonth}`;

// [id text, month ordinal or Infinity] of such a key.
function splitKey(key) {
  const separator = key.lastIndexOf('|');
  const month = key.slice(separator + 1);
  return [key.slice(0, separator), month === '' ? Infinity : Number(month)];
}

/** The month records a totals map covers: the twelve calendar months of every year bucket. */
function forEachCountedMonth(state, visit) {
  for (const yearKey of yearKeysAscending(state)) {
    const bucket = state[yearKey];
    if (!isRecord(bucket)) continue;
    for (const monthName of months) {
      if (isRecord(bucket[monthName])) visit(yearKey, monthName, bucket[monthName]);
    }
  }
}

/** @typedef {ReturnType<typeof monthTotals>} MonthTotals */
/** @typedef {Map<string, MonthTotals>} LedgerTotals */

/**
 * The totals of every month of a state, from scratch: Map totalsKey -> monthTotals.
 * @returns {LedgerTotals}
 */
export function ledgerTotals(state) {
  const totals = new Map();
  forEachCountedMonth(state, (yearKey, monthName, record) => totals.set(totalsKey(yearKey, monthName), monthTotals(record)));
  return totals;
}

/**
 * The totals after a save: `previous` (the totals of what was stored before) with the months
 * of `changedMonths` ([yearKey, monthName] pairs) recomputed from `state` and every month that
 * is no longer in `state` dropped. Only the changed months are walked.
 */
export function updatedTotals(previous, state, changedMonths) {
  const totals = new Map();
  const changed = new Set(changedMonths.map(([yearKey, monthName]) => totalsKey(yearKey, monthName)));
  forEachCountedMonth(state, (yearKey, monthName, record) => {
    const key = totalsKey(yearKey, monthName);
    const kept = changed.has(key) ? undefined : previous.get(key);
    totals.set(key, kept ?? monthTotals(record));
  });
  return totals;
}

// Object.is, so that NaN (an amount that is not a number) equals itself.
function samePairs(left, right) {
  return (
    Array.isArray(left) &&
    Array.isArray(right) &&
    left.length === right.length &&
    left.every(
      (pair, index) =>
        Array.isArray(pair) &&
        Array.isArray(right[index]) &&
        Object.is(pair[0], right[index][0]) &&
        Object.is(pair[1], right[index][1]),
    )
  );
}

/** Whether two totals maps hold the same months with the same figures. */
export function sameTotals(left, right) {
  if (!(left instanceof Map) || !(right instanceof Map) || left.size !== right.size) return false;
  for (const [key, figures] of left) {
    const other = right.get(key);
    if (!isRecord(other) || !isRecord(figures)) return false;
    if (!KINDS.every((kind) => samePairs(figures[kind], other[kind]))) return false;
  }
  return true;
}

/** What the head record stores of a totals map. */
export function storedTotalsOf(totals) {
  return { version: TOTALS_VERSION, months: [...totals] };
}

/**
 * The totals map a head record stored, or null when there is none or it cannot be used (an
 * older release wrote none, another version, a hand-edited record): the caller then waits for
 * the entries.
 */
export function totalsFromStored(stored) {
  if (!isRecord(stored) || stored.version !== TOTALS_VERSION || !Array.isArray(stored.months)) return null;
  const totals = new Map();
  for (const item of stored.months) {
    if (!Array.isArray(item) || typeof item[0] !== 'string' || !isRecord(item[1])) return null;
    const figures = Object.fromEntries(KINDS.map((kind) => [kind, item[1][kind]]));
    if (
      !KINDS.every(
        (kind) => Array.isArray(figures[kind]) && figures[kind].every((pair) => Array.isArray(pair) && pair.length === 2),
      )
    )
      return null;
    totals.set(item[0], figures);
  }
  return totals;
}

// Month keys of a totals map in ledger order: years ascending, months in calendar order.
function keysInLedgerOrder(totals) {
  const parts = [...totals.keys()].map((key) => {
    const separator = key.indexOf(':');
    return { key, year: Number(key.slice(0, separator)), month: months.indexOf(key.slice(separator + 1)) };
  });
  return parts.sort((a, b) => a.year - b.year || a.month - b.month).map((part) => part.key);
}

/**
 * The figures of the year summary and the account balances from the settings and the totals,
 * in the shape of the ledger index: `accountBalance(id)` (opening balance of the first account
 * with that id plus its changes), `totalLiabilities()` (pending installments of the listed
 * debts, to the cent), `cashFlows()` (opening balances and the listed accounts' flows by month),
 * `debtOwings(id)` (one owing per month of settlement, holding their sum, which is all the
 * net-worth line reads of them) and `receivables()` (one entry per income still to
 * receive, the first of each date holding the date's total: what the receivables cards add up).
 * @returns {import('./ledgerIndex.js').LedgerFigures}
 */
export function figuresFromTotals(settings, totals) {
  const accounts = settings?.accounts ?? [];
  const debts = settings?.debts ?? [];
  const balances = new Map();
  for (const account of accounts) if (!balances.has(account.id)) balances.set(account.id, account.balance);
  const listedAccounts = new Set(accounts.map((account) => String(account.id)));
  const pendingByDebt = new Map();
  const flowByMonth = new Map();
  const owedByKey = new Map();
  const receivables = [];
  for (const key of keysInLedgerOrder(totals)) {
    const figures = totals.get(key);
    for (const [accountId, change] of figures.accounts) {
      if (balances.has(accountId)) balances.set(accountId, balances.get(accountId) + change);
    }
    for (const [key, flow] of figures.flows) {
      const [accountKey, month] = splitKey(key);
      if (listedAccounts.has(accountKey)) flowByMonth.set(month, (flowByMonth.get(month) ?? 0) + flow);
    }
    for (const [debtId, pending] of figures.debts) pendingByDebt.set(debtId, (pendingByDebt.get(debtId) ?? 0) + pending);
    for (const [key, amount] of figures.owings) owedByKey.set(key, (owedByKey.get(key) ?? 0) + amount);
    figures.receivableCounts.forEach(([date, count], index) => {
      for (let i = 0; i < count; i += 1)
        receivables.push({ date, amount: i === 0 ? figures.receivables[index][1] : 0, status: RECEIVABLE });
    });
  }
  const owingsByDebt = new Map();
  for (const [key, amount] of owedByKey) {
    const [debtKey, settledMonth] = splitKey(key);
    if (!owingsByDebt.has(debtKey)) owingsByDebt.set(debtKey, []);
    owingsByDebt.get(debtKey).push({ amount, settledMonth });
  }
  let openingBalances = 0;
  for (const account of accounts) if (isCountableAmount(account.balance)) openingBalances += account.balance;
  let liabilityCents = 0;
  for (const debt of debts) liabilityCents += toCents(pendingByDebt.get(debt?.id) ?? 0);
  return {
    accountBalance: (accountId) => (balances.has(accountId) ? balances.get(accountId) : 0),
    totalLiabilities: () => liabilityCents / 100,
    cashFlows: () => ({ openingBalances, flowByMonth }),
    debtOwings: (debtId) => owingsByDebt.get(String(debtId)) ?? [],
    receivables: () => receivables,
  };
}

/**
 * A year bucket holding, for each month of `yearKey` in the totals, a month record with one
 * pending expense per pending expense stored there (their dates only): what the month picker
 * counts. Months read in full are taken from `bucket` instead.
 */
export function pendingBucketFromTotals(totals, yearKey, bucket = {}) {
  const pendingBucket = {};
  for (const monthName of months) {
    if (isRecord(bucket[monthName])) {
      pendingBucket[monthName] = bucket[monthName];
      continue;
    }
    const figures = totals.get(totalsKey(yearKey, monthName));
    if (!figures) continue;
    const expenses = [];
    for (const [date, count] of figures.pending) {
      for (let i = 0; i < count; i += 1) expenses.push({ paymentStatus: PENDING, date });
    }
    pendingBucket[monthName] = { expenses };
  }
  return pendingBucket;
}
