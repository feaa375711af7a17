// Bank statement import, without the page: statement entries (from an OFX file read by the
// host, or from CSV rows) become review rows with a status against the ledger of the account
// they go to, and the rows the user keeps become entries stored in one change.
//
// Statuses: "new"; "imported" (an entry of that account already carries the bank's
// transaction id: never imported twice); "duplicate" (an entry of that account of the same
// type and amount within three days, not matched to an earlier row: shown beside the row and
// left unchecked); "invalid" (the bank wrote a date or amount that cannot be read, or a credit
// on a card statement, which is a payment or a refund and not a purchase).
//
// A statement goes to an account ({ kind: "account", id }) as paid expenses and received
// income, or to a card ({ kind: "card", id, closingDay, dueDay }) as purchases of one
// installment each, pending until the card's bill is paid.

import { months } from '../core/config.js';
import { forEachMonthRecord } from './ledger.js';
import { monthOfDate } from './transactions.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { cardDueDates, installmentEntry } from './debtSchedule.js';

export const DUPLICATE_WINDOW_DAYS = 3;
const DAY_MS = 86_400_000;

/** Days since the epoch of a real "YYYY-MM-DD" calendar day, or NaN. */
export function dayNumber(date) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(date ?? ''));
  if (!match) return NaN;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const time = Date.UTC(year, month - 1, day);
  const back = new Date(time);
  if (back.getUTCFullYear() !== year || back.getUTCMonth() !== month - 1 || back.getUTCDate() !== day) return NaN;
  return time / DAY_MS;
}

const cents = (amount) => Math.round(Math.abs(amount) * 100);

/**
 * The entries of one statement of the host's OFX answer as plain statement rows:
 * { fitId, date, amount (positive), type "income" | "expense", description, problem }.
 * The description is the entry's name, its memo when there is no name, or both when they differ.
 */
export function statementRowsFromOfx(statement) {
  return (statement?.entries ?? []).map((entry) => {
    const name = String(entry.name ?? '').trim();
    const memo = String(entry.memo ?? '').trim();
    const description = name && memo && !name.includes(memo) && !memo.includes(name) ? `${name} - ${memo}` : (name || memo);
    const amount = typeof entry.amount === 'number' && Number.isFinite(entry.amount) ? entry.amount : null;
    let problem = entry.problem ?? null;
    if (!problem && amount === null) problem = 'amount';
    if (!problem && Number.isNaN(dayNumber(entry.date))) problem = 'date';
    if (!problem && amount === 0) problem = 'amount';
    return {
      fitId: String(entry.fitId ?? ''),
      date: problem === 'date' ? null : entry.date,
      amount: amount === null ? null : Math.abs(amount),
      type: amount !== null && amount > 0 ? 'income' : 'expense',
      description: description || 'Lançamento importado',
      problem,
    };
  });
}

/** Whether a stored entry is of the account or card the rows go to. */
function belongsToTarget(entry, target) {
  return target.kind === 'card' ? entry?.creditCardId === target.id : entry?.accountId === target.id;
}

// A card purchase is stored on its due date; a statement shows it on the day it was made.
const statementDateOf = (entry, target) => (target.kind === 'card' ? entry.purchaseDate ?? entry.date : entry.date);

/**
 * What the review needs to know of the target account's ledger, gathered in one walk: the
 * bank transaction ids it holds, and its entries by type and amount in cents (each list in
 * date order) for the duplicate search. Built once per review, never per row.
 */
export function buildTargetIndex(data, target) {
  const importedIds = new Set();
  const byAmount = new Map();
  forEachMonthRecord(data ?? {}, (monthRecord) => {
    for (const [list, type] of [[monthRecord.income, 'income'], [monthRecord.expenses, 'expense']]) {
      for (const entry of list ?? []) {
        if (!belongsToTarget(entry, target)) continue;
        if (entry.bankTransactionId) importedIds.add(String(entry.bankTransactionId));
        const day = dayNumber(statementDateOf(entry, target));
        if (typeof entry.amount !== 'number' || Number.isNaN(day)) continue;
        const key = `${type}:${cents(entry.amount)}`;
        const candidates = byAmount.get(key);
        if (candidates) candidates.push({ day, entry });
        else byAmount.set(key, [{ day, entry }]);
      }
    }
  });
  for (const candidates of byAmount.values()) candidates.sort((a, b) => a.day - b.day);
  return { importedIds, byAmount };
}

/**
 * Review rows for statement rows going to `target`, in statement order:
 * { ...row, index, status, match (the existing entry for a duplicate, else null), checked,
 * category }. A bank id that appears twice in the file counts once: the later rows are
 * "imported" too. Each existing entry stands for at most one row, the nearest in date.
 * `suggest(description, type)` gives the category to propose.
 */
export function buildReviewRows(statementRows, data, target, suggest = () => null) {
  const { importedIds, byAmount } = buildTargetIndex(data, target);
  const seenIds = new Set();
  const matched = new Set();
  return statementRows.map((row, index) => {
    const base = { ...row, index, match: null, category: null };
    if (row.problem) return { ...base, status: 'invalid', checked: false };
    if (target.kind === 'card' && row.type === 'income') return { ...base, problem: 'credit', status: 'invalid', checked: false };
    if (row.fitId && (importedIds.has(row.fitId) || seenIds.has(row.fitId))) {
      return { ...base, status: 'imported', checked: false };
    }
    if (row.fitId) seenIds.add(row.fitId);
    const category = suggest(row.description, row.type);
    const day = dayNumber(row.date);
    let best = null;
    for (const candidate of byAmount.get(`${row.type}:${cents(row.amount)}`) ?? []) {
      const distance = Math.abs(candidate.day - day);
      if (candidate.day > day + DUPLICATE_WINDOW_DAYS) break;
      if (distance > DUPLICATE_WINDOW_DAYS || matched.has(candidate.entry)) continue;
      if (!best || distance < best.distance) best = { distance, candidate };
    }
    if (best) {
      matched.add(best.candidate.entry);
      return { ...base, category, status: 'duplicate', match: best.candidate.entry, checked: false };
    }
    return { ...base, category, status: 'new', checked: true };
  });
}

/** How many rows of each status: { new, imported, duplicate, invalid }. */
export function countStatuses(reviewRows) {
  const counts = { new: 0, imported: 0, duplicate: 0, invalid: 0 };
  for (const row of reviewRows) counts[row.status] += 1;
  return counts;
}

/** Whether a row may be chosen for import: new or a probable duplicate the user confirms. */
export const isImportable = (row) => row.status === 'new' || row.status === 'duplicate';

/**
 * The transaction records for the chosen rows, paid or received, with the bank's id kept.
 * `categoryFallback` gives the category of a row without one, by type.
 */
export function buildImportedEntries(reviewRows, target, newId, categoryFallback) {
  return reviewRows.filter((row) => row.checked && isImportable(row)).map((row) => {
    const record = {
      id: newId(),
      type: row.type,
      description: row.description,
      amount: row.amount,
      date: row.date,
      category: row.category || categoryFallback(row.type),
      accountId: target.id,
      tags: ['importado'],
      isFromInstallment: false,
      isRecurring: false,
    };
    if (row.fitId) record.bankTransactionId = row.fitId;
    if (row.type === 'income') record.status = 'Recebido';
    else record.paymentStatus = 'Pago';
    return record;
  });
}

/**
 * The purchases of one installment on the card `target` for the chosen rows: { debts, entries },
 * each entry the pending installment of its debt, due on the card's due date for the purchase
 * day, with the bank's id kept.
 */
export function buildCardPurchases(reviewRows, target, newId, categoryFallback) {
  const debts = [];
  const entries = [];
  for (const row of reviewRows.filter((candidate) => candidate.checked && isImportable(candidate))) {
    const debt = {
      id: newId(),
      description: row.description,
      totalAmount: row.amount,
      totalInstallments: 1,
      installmentAmount: row.amount,
      purchaseDate: row.date,
      closingDay: target.closingDay,
      dueDay: target.dueDay,
      category: row.category || categoryFallback(row.type),
      interestType: 'none',
      interestRate: 0,
      creditCardId: target.id,
    };
    const [dueDate] = cardDueDates(row.date, target.closingDay, target.dueDay, 1);
    const entry = { ...installmentEntry(debt, { id: newId(), number: 1, amount: row.amount, date: dueDate }), tags: ['importado'] };
    if (row.fitId) entry.bankTransactionId = row.fitId;
    debts.push(debt);
    entries.push(entry);
  }
  return { debts, entries };
}

/**
 * The import as one logged change: every entry goes into the month of its date (the month is
 * prepared with its recurring instances when missing), and what the file taught is remembered
 * in the settings: which account or card its bank account goes to (`statementLinks`, by the
 * file's account key) and the CSV layout's columns (`csvLayouts`, by the layout key). A category
 * not yet offered is added to its list; the debts of card purchases go with their entries.
 * Entries whose bank id the target holds by now are left out. Returns the number of entries
 * stored.
 */
export function importStatementEntries(data, entries, { accountKey, layoutKey, mapping, target, debts = [] }, log) {
  const { settings } = data;
  // Another change may have landed since the review was drawn: its bank ids count too.
  const { importedIds } = buildTargetIndex(data, target);
  const fresh = entries.filter((entry) => !entry.bankTransactionId || !importedIds.has(entry.bankTransactionId));
  if (!settings.categories || typeof settings.categories !== 'object') log.set(settings, 'categories', {});
  for (const entry of fresh) {
    const listKey = entry.type === 'income' ? 'income' : 'expense';
    if (!Array.isArray(settings.categories[listKey])) log.set(settings.categories, listKey, []);
    if (!settings.categories[listKey].includes(entry.category)) log.push(settings.categories[listKey], entry.category);
  }
  const keptDebts = new Set(fresh.map((entry) => entry.debtId));
  if (debts.length > 0 && !Array.isArray(settings.debts)) log.set(settings, 'debts', []);
  for (const debt of debts) if (keptDebts.has(debt.id)) log.push(settings.debts, debt);
  // Each month is prepared once (its recurring step walks the ledger), however many entries it gets.
  const prepared = new Set();
  for (const entry of fresh) {
    const place = monthOfDate(entry.date);
    if (!place || !months.includes(place.monthName)) throw new RangeError(`Data inválida: ${entry.date}`);
    const monthKey = `${place.yearKey}:${place.monthName}`;
    if (!prepared.has(monthKey)) {
      initializeYearAndMonthStructure(place.yearKey, place.monthName);
      prepared.add(monthKey);
    }
    const month = data[place.yearKey][place.monthName];
    log.push(entry.type === 'income' ? month.income : month.expenses, entry);
  }
  if (accountKey) {
    if (!settings.statementLinks || typeof settings.statementLinks !== 'object') log.set(settings, 'statementLinks', {});
    if (settings.statementLinks[accountKey] !== target.id) log.set(settings.statementLinks, accountKey, target.id);
  }
  if (layoutKey && mapping) {
    if (!settings.csvLayouts || typeof settings.csvLayouts !== 'object') log.set(settings, 'csvLayouts', {});
    log.set(settings.csvLayouts, layoutKey, { ...mapping });
  }
  return fresh.length;
}

/**
 * The account (or with `kind` "card", the card) an earlier import linked to the file's bank
 * account, when it still exists.
 */
export function linkedAccountId(settings, accountKey, kind = 'account') {
  const id = accountKey ? settings?.statementLinks?.[accountKey] : undefined;
  const targets = (kind === 'card' ? settings?.creditCards : settings?.accounts) ?? [];
  return id && targets.some((target) => target?.id === id) ? id : null;
}

/** The key the file's bank account is remembered by: bank, branch and account number. */
export function statementAccountKey(statement) {
  const parts = [statement?.bankId, statement?.branchId, statement?.accountNumber].map((part) => String(part ?? '').trim());
  return parts.some(Boolean) ? `ofx:${parts.join('/')}` : (statement?.accountKey ? `ofx:${statement.accountKey}` : null);
}
