// The figures of the advanced analysis, computed from appData without touching the page: the
// items that can be analysed (categories, tags), the periods (all time, each stored year),
// the matching entries of a period, their total, monthly average and count, and the monthly
// sums of the bar chart. Income and expenses are treated alike: amounts are added as stored.

import { months } from '../core/config.js';
import { pad2 } from '../core/dates.js';
import { dateMonthOrdinal, isCountableAmount } from './ledger.js';
import { yearBucketKeys } from './stateLayout.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Settings} Settings */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */

const compareText = (a, b) => a.localeCompare(b, 'pt-BR');
const amountOf = (entry) => (isCountableAmount(entry.amount) ? entry.amount : 0);

/**
 * The categories offered: the income ones followed by the expense ones, sorted; a name in
 * both lists is offered twice. Names that are not texts are left out.
 * @param {Settings | undefined} settings
 */
export function categoryItems(settings) {
  const income = settings?.categories?.income ?? [];
  const expense = settings?.categories?.expense ?? [];
  return [...(Array.isArray(income) ? income : []), ...(Array.isArray(expense) ? expense : [])]
    .filter((name) => typeof name === 'string')
    .sort(compareText);
}

/**
 * Every tag used by an income or expense entry of any year, once each, sorted.
 * @param {AppData} data
 */
export function tagItems(data) {
  const tags = new Set();
  forEachEntry(data, yearBucketKeys(data), (entry) => {
    if (!Array.isArray(entry.tags)) return;
    for (const tag of entry.tags) if (typeof tag === 'string' && tag !== '') tags.add(tag);
  });
  return [...tags].sort(compareText);
}

/**
 * The stored years, newest first, as numbers.
 * @param {AppData} data
 */
export function periodYears(data) {
  return yearBucketKeys(data)
    .map(Number)
    .sort((a, b) => b - a);
}

/**
 * Every entry of the given year buckets: month by month, its income then its expenses.
 * @param {AppData} data
 * @param {string[]} yearKeys
 * @param {(entry: Entry) => void} visit
 */
function forEachEntry(data, yearKeys, visit) {
  for (const yearKey of yearKeys) {
    const bucket = data?.[yearKey];
    if (!bucket || typeof bucket !== 'object') continue;
    for (const monthName of months) {
      const record = bucket[monthName];
      if (!record) continue;
      for (const list of [record.income, record.expenses]) {
        if (!Array.isArray(list)) continue;
        for (const entry of list) if (entry && typeof entry === 'object') visit(entry);
      }
    }
  }
}

/**
 * The entries of a period ("all" or a year) that match the item: by category (equal name) or
 * by tag (the entry's tags hold it), oldest first; entries of one date keep their order.
 *
 * Sorted by grouping: the entries of each date are gathered in collection order and the
 * distinct dates (a few thousand at most) are sorted, which costs far less than comparing
 * tens of thousands of entries. An entry without a date text sorts first.
 * @param {AppData} data
 * @param {{ type: 'category' | 'tag', item: string, period: string }} choice
 * @returns {Entry[]}
 */
export function collectMatchingEntries(data, { type, item, period }) {
  const yearKeys = period === 'all' ? yearBucketKeys(data) : [String(period)];
  const byTag = type === 'tag';
  const byDate = new Map();
  const keep = (entry) => {
    const date = typeof entry.date === 'string' ? entry.date : '';
    const sameDate = byDate.get(date);
    if (sameDate) sameDate.push(entry);
    else byDate.set(date, [entry]);
  };
  forEachEntry(data, yearKeys, (entry) => {
    if (byTag ? Array.isArray(entry.tags) && entry.tags.includes(item) : entry.category === item) keep(entry);
  });
  const dates = [...byDate.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const found = [];
  for (const date of dates) for (const entry of byDate.get(date)) found.push(entry);
  return found;
}

const monthKeyOf = (ordinal) => `${Math.floor(ordinal / 12)}-${pad2((ordinal % 12) + 1)}`;

/**
 * Total, monthly average and count of the entries, and their sums by month ("YYYY-MM" →
 * sum, months in ascending order). The average divides by 12 for a chosen year and, for all
 * time, by the number of months that have entries. An entry whose amount cannot be read
 * counts as 0; one whose date cannot be read counts in the total but in no month (when no
 * date can be read at all, the total is the average of its one period).
 */
export function analysisFigures(entries, period) {
  let total = 0;
  const byMonth = new Map();
  // The entries come sorted by date, so a month's sum is kept aside until the month changes.
  let month = NaN;
  let monthSum = 0;
  const closeMonth = () => {
    if (!Number.isNaN(month)) byMonth.set(month, (byMonth.get(month) ?? 0) + monthSum);
  };
  for (const entry of entries) {
    const amount = amountOf(entry);
    total += amount;
    const ordinal = dateMonthOrdinal(entry.date);
    if (Number.isNaN(ordinal)) continue;
    if (ordinal !== month) {
      closeMonth();
      month = ordinal;
      monthSum = 0;
    }
    monthSum += amount;
  }
  closeMonth();
  const ordinals = [...byMonth.keys()].sort((a, b) => a - b);
  const monthlySums = new Map(ordinals.map((ordinal) => [monthKeyOf(ordinal), byMonth.get(ordinal)]));
  let average = 0;
  if (entries.length > 0) average = total / (period === 'all' ? Math.max(ordinals.length, 1) : 12);
  return { total, average, count: entries.length, monthlySums };
}

/**
 * Columns of the monthly chart: for a year, its twelve months (empty ones with sum null); for
 * all time, the months that have entries, ascending. Each { key, label, sum, heightPercent },
 * the height being |sum| ÷ the largest |sum| (at least 1) × 100. Empty when there is no sum.
 */
export function monthlyColumns(monthlySums, period) {
  if (monthlySums.size === 0) return [];
  const keys = period === 'all' ? [...monthlySums.keys()] : months.map((_, i) => `${period}-${pad2(i + 1)}`);
  let scale = 1;
  for (const sum of monthlySums.values()) scale = Math.max(scale, Math.abs(sum));
  return keys.map((key) => {
    const sum = monthlySums.has(key) ? monthlySums.get(key) : null;
    return {
      key,
      label: months[Number(key.slice(5, 7)) - 1].slice(0, 3),
      sum,
      heightPercent: sum === null ? 0 : (Math.abs(sum) / scale) * 100,
    };
  });
}
