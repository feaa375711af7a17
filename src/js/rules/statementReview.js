// Bank statement import, without the page: statement entries (from an OFX file read by the
// host, or from CSV rows) become review rows with a status against the ledger of the account
// they go to, and the rows the user keeps become entries stored in one change.
//
// Statuses: "new"; "imported" (an entry of that account already carries the bank's
// transaction id with the same type, amount and date: never imported twice; an id a bank
// repeats on another entry does not hide it); "duplicate" (an entry of that account of the
// same type and amount within three days: shown beside the row and left unchecked; each
// stored entry stands for one row at most, the nearest in date, ties going to the closer
// description); "invalid" (the bank wrote a date or amount that cannot be read, a balance or
// total line, or the payment of a card's bill on its statement).
//
// A statement goes to an account ({ kind: "account", id }) as paid expenses and received
// income, or to a card ({ kind: "card", id, closingDay, dueDay }) as purchases of one
// installment each, pending until the card's bill is paid, and refunds ("Estorno").
//
// A card refund is stored as an income entry in the month of the due date of the statement it
// falls in: { type "income", description, amount (positive), date: that due date,
// purchaseDate: the day the card's statement shows, category, creditCardId, cardRefund: true,
// status "A Receber", no accountId, tags ["importado"], bankTransactionId }. While it is
// "A Receber" it lowers that statement's total and the card's used limit (cardLimit.js,
// cardLedgerAmount) and moves no account; it is received, like any receivable, into the
// account that pays the bill, which then gets the money back.

import { forEachMonthRecord } from './ledger.js';
import { toCents } from './cents.js';
import { plainText } from './plainText.js';
import { PAID, RECEIVABLE, RECEIVED } from './entryStatus.js';
import { changedBalance, forEachBalanceChange } from './accountBalance.js';
import { installmentEntry } from './debtSchedule.js';
import { cardDueDates } from './cardCycle.js';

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

const cents = (amount) => toCents(Math.abs(amount));

/**
 * The entries of one statement of the host's OFX answer as plain statement rows:
 * { fitId, date, amount (positive), type "income" | "expense", description, bankType (the
 * entry's TRNTYPE, "" without one), problem }. The description is the entry's name, its memo
 * when there is no name, or both when they differ. Balance and total lines some banks write
 * as entries are marked "balance" or "total".
 */
export function statementRowsFromOfx(statement) {
  return (statement?.entries ?? []).map((entry) => {
    const name = String(entry.name ?? '').trim();
    const memo = String(entry.memo ?? '').trim();
    const description = name && memo && !name.includes(memo) && !memo.includes(name) ? `${name} - ${memo}` : name || memo;
    const amount = typeof entry.amount === 'number' && Number.isFinite(entry.amount) ? entry.amount : null;
    let problem = entry.problem ?? null;
    if (!problem && amount === null) problem = 'amount';
    if (!problem && Number.isNaN(dayNumber(entry.date))) problem = 'date';
    if (!problem && amount === 0) problem = 'amount';
    if (!problem) problem = summaryLineKind(name || memo);
    return {
      fitId: String(entry.fitId ?? ''),
      date: problem === 'date' ? null : entry.date,
      amount: amount === null ? null : Math.abs(amount),
      type: amount !== null && amount > 0 ? 'income' : 'expense',
      description: description || 'Lançamento importado',
      bankType: String(entry.type ?? '')
        .trim()
        .toUpperCase(),
      problem,
    };
  });
}

/**
 * "balance" for a balance line ("SALDO ANTERIOR", "SALDO DO DIA", "SALDO FINAL", "S A L D O"),
 * "total" for a total line ("TOTAL", "TOTAL DA FATURA"), null for an entry.
 */
export function summaryLineKind(text) {
  const value = plainText(text);
  if (/^saldo\b/.test(value) || /^s[\s.]+a[\s.]+l[\s.]+d[\s.]+o\b/.test(value)) return 'balance';
  if (/^(total|subtotal)\b/.test(value)) return 'total';
  return null;
}

const BILL_PAYMENT = /\b(pagamento|pgto|pagto|pag fatura)\b/;

/** Whether a statement text reads as the payment of a card bill ("PAGAMENTO RECEBIDO", "PGTO", "PAG FATURA"). */
export function readsAsBillPayment(text) {
  return BILL_PAYMENT.test(plainText(text));
}

/** Whether a credit on a card statement is the bill's payment (TRNTYPE PAYMENT, or its text) rather than a refund. */
export const isBillPayment = (row) => row.bankType === 'PAYMENT' || readsAsBillPayment(row.description);

/** The income category a card refund gets unless the user picks another. */
export const REFUND_CATEGORY = 'Estornos';

/** Whether a stored entry is of the account or card the rows go to. */
function belongsToTarget(entry, target) {
  return target.kind === 'card' ? entry?.creditCardId === target.id : entry?.accountId === target.id;
}

// A card purchase is stored on its due date; a statement shows it on the day it was made.
const statementDateOf = (entry, target) => (target.kind === 'card' ? (entry.purchaseDate ?? entry.date) : entry.date);

// What makes two bank entries the same: the bank's id with the type, the amount in cents and
// the day the statement shows. Some banks give one id to several entries of a day.
const signature = (id, type, amount, date) => `${id}|${type}|${cents(amount)}|${date}`;

/**
 * What the review needs to know of the target account's ledger, gathered in one walk: the
 * signatures of the bank entries it holds (bank id, type, amount and statement day), and its
 * entries by type and amount in cents (each list in date order) for the duplicate search.
 * Built once per review, never per row.
 */
export function buildTargetIndex(data, target) {
  const importedIds = new Set();
  const byAmount = new Map();
  forEachMonthRecord(data ?? {}, (monthRecord) => {
    /** @type {[import('../core/stateTypes.js').Entry[] | undefined, 'income' | 'expense'][]} */
    const lists = [
      [monthRecord.income, 'income'],
      [monthRecord.expenses, 'expense'],
    ];
    for (const [list, type] of lists) {
      for (const entry of list ?? []) {
        if (!belongsToTarget(entry, target)) continue;
        const date = statementDateOf(entry, target);
        if (entry.bankTransactionId && typeof entry.amount === 'number') {
          importedIds.add(signature(String(entry.bankTransactionId), type, entry.amount, date));
        }
        const day = dayNumber(date);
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

/** The signature an entry about to be stored on `target` will have (see buildTargetIndex). */
export function storedSignature(entry, target) {
  const type = entry.type === 'income' ? 'income' : 'expense';
  return signature(String(entry.bankTransactionId ?? ''), type, entry.amount, statementDateOf(entry, target));
}

// How alike two descriptions are: the share of their words in common (0 to 1).
function words(text) {
  return new Set(
    plainText(text)
      .split(/[^a-z0-9]+/)
      .filter((word) => word.length > 1),
  );
}
function similarity(a, b) {
  if (a.size === 0 || b.size === 0) return 0;
  let common = 0;
  for (const word of a) if (b.has(word)) common += 1;
  return common / (a.size + b.size - common);
}

// The first index of a day-sorted candidate list at or after `day`.
function firstAtOrAfter(candidates, day) {
  let low = 0;
  let high = candidates.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (candidates[middle].day < day) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * Review rows for statement rows going to `target`, in statement order:
 * { ...row, index, status, match (the existing entry for a duplicate, else null), checked,
 * category, refund (a card's money back) }. A bank id that appears twice in the file with the
 * same type, amount and date counts once: the later rows are "imported" too. Each existing
 * entry stands for at most one row: the nearest in date, and of rows as near, the one whose
 * description is closer to it. On a card, a credit is the bill's payment (not importable) or a
 * refund. `suggest(description, type)` gives the category to propose.
 * @param {Object[]} statementRows
 * @param {import('../core/stateTypes.js').AppData} data
 * @param {Object} target
 * @param {(description: string, type: 'income' | 'expense') => string | null | undefined} [suggest]
 */
export function buildReviewRows(statementRows, data, target, suggest = () => null) {
  const { importedIds, byAmount } = buildTargetIndex(data, target);
  const seen = new Set();
  const rows = statementRows.map((row, index) => {
    const base = { ...row, index, match: null, category: null, refund: false };
    if (row.problem) return { ...base, status: 'invalid', checked: false };
    if (target.kind === 'card' && row.type === 'income') {
      if (isBillPayment(row)) return { ...base, problem: 'payment', status: 'invalid', checked: false };
      base.refund = true;
    }
    if (row.fitId) {
      const key = signature(row.fitId, row.type, row.amount, row.date);
      if (importedIds.has(key) || seen.has(key)) return { ...base, status: 'imported', checked: false };
      seen.add(key);
    }
    const category = base.refund ? REFUND_CATEGORY : suggest(row.description, row.type);
    return { ...base, category, status: 'new', checked: true };
  });
  // Every pair of a new row and a stored entry of its type and amount within the window,
  // nearest first; each row and each entry is paired once.
  const pairs = [];
  for (const row of rows) {
    if (row.status !== 'new') continue;
    const candidates = byAmount.get(`${row.type}:${cents(row.amount)}`);
    if (!candidates) continue;
    const day = dayNumber(row.date);
    for (let i = firstAtOrAfter(candidates, day - DUPLICATE_WINDOW_DAYS); i < candidates.length; i += 1) {
      const candidate = candidates[i];
      if (candidate.day > day + DUPLICATE_WINDOW_DAYS) break;
      pairs.push({ row, candidate, distance: Math.abs(candidate.day - day), likeness: null });
    }
  }
  if (pairs.length > 0) {
    const wordsOf = new Map();
    const wordsFor = (key, text) => {
      if (!wordsOf.has(key)) wordsOf.set(key, words(text));
      return wordsOf.get(key);
    };
    for (const pair of pairs) {
      pair.likeness = similarity(
        wordsFor(pair.row, pair.row.description),
        wordsFor(pair.candidate.entry, pair.candidate.entry.description),
      );
    }
    pairs.sort((a, b) => a.distance - b.distance || b.likeness - a.likeness || a.row.index - b.row.index);
    const matched = new Set();
    for (const { row, candidate } of pairs) {
      if (row.match || matched.has(candidate.entry)) continue;
      matched.add(candidate.entry);
      row.match = candidate.entry;
      row.status = 'duplicate';
      row.checked = false;
    }
  }
  return rows;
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
  return reviewRows
    .filter((row) => row.checked && isImportable(row))
    .map((row) => {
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
      if (row.type === 'income') record.status = RECEIVED;
      else record.paymentStatus = PAID;
      return record;
    });
}

/**
 * What the chosen rows of a card statement become on the card `target`: { debts, entries }.
 * A purchase is a debt of one installment and that installment, pending, due on the card's
 * due date for the purchase day, described by the bank's text as the statement gives it
 * (without the "(1/1)" of a one-installment purchase: "LOJA PARCELA 03/10" stays so). A refund
 * is an income entry "A Receber" on the card, dated on the due date of the statement it falls
 * in (see the head of this file). Each keeps the bank's id.
 */
export function buildCardPurchases(reviewRows, target, newId, categoryFallback) {
  const debts = [];
  const entries = [];
  for (const row of reviewRows.filter((candidate) => candidate.checked && isImportable(candidate))) {
    const [dueDate] = cardDueDates(row.date, target.closingDay, target.dueDay, 1);
    if (row.refund) {
      const refund = {
        id: newId(),
        type: 'income',
        description: row.description,
        amount: row.amount,
        date: dueDate,
        purchaseDate: row.date,
        category: row.category || REFUND_CATEGORY,
        creditCardId: target.id,
        cardRefund: true,
        status: RECEIVABLE,
        tags: ['importado'],
        isFromInstallment: false,
        isRecurring: false,
      };
      if (row.fitId) refund.bankTransactionId = row.fitId;
      entries.push(refund);
      continue;
    }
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
    const entry = {
      ...installmentEntry(debt, { id: newId(), number: 1, amount: row.amount, date: dueDate }),
      description: row.description,
      tags: ['importado'],
    };
    if (row.fitId) entry.bankTransactionId = row.fitId;
    debts.push(debt);
    entries.push(entry);
  }
  return { debts, entries };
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
  return parts.some(Boolean) ? `ofx:${parts.join('/')}` : statement?.accountKey ? `ofx:${statement.accountKey}` : null;
}

/**
 * An account's balance in Veyra at the end of `date`: its opening balance, plus the income
 * received and less the expenses paid dated on or before that day, less the movements out and
 * plus the movements in of those days, with `extra` entries (about to be stored) counted as if
 * they were. Compared with the closing balance a statement file gives for that day.
 */
export function accountBalanceOn(data, accountId, date, extra = []) {
  const account = (data.settings?.accounts ?? []).find((candidate) => candidate?.id === accountId);
  if (!account) return 0;
  let balance = Number(account.balance) || 0;
  const addChange = (changedId, amount, sign, entry) => {
    if (changedId === accountId && typeof amount === 'number' && String(entry.date) <= date)
      balance = changedBalance(balance, amount, sign);
  };
  forEachMonthRecord(data, (monthRecord) => forEachBalanceChange(monthRecord, addChange));
  for (const entry of extra) {
    forEachBalanceChange(entry?.type === 'income' ? { income: [entry] } : { expenses: [entry] }, addChange);
  }
  return balance;
}
