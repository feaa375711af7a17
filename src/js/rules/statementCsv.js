// CSV bank statements, without the page: the text split into records by Papa Parse (loaded by
// the page as vendor/papaparse.min.js), the columns guessed from the header row and
// remembered per layout, and the Brazilian ways of writing dates and amounts read into
// statement rows (see statementReview.js).

import { plainText } from './plainText.js';
import { dayNumber, readsAsBillPayment, summaryLineKind } from './statementReview.js';

/**
 * The column roles of a mapping; each holds a column index or -1. "direction" is a column that
 * says whether each amount is a debit or a credit ("D"/"C", "Débito"/"Crédito").
 */
export const CSV_ROLES = ['date', 'description', 'amount', 'debit', 'credit', 'direction'];

/** What a positive amount of the single amount column is: money in ("income") or out ("expense"). */
export const POSITIVE_MEANS = ['income', 'expense'];

/**
 * The records of a CSV text (a list of lists of texts), without a byte-order mark and empty
 * lines. The separator is found by Papa Parse among ";", "," and tab; quoted fields keep
 * their separators and line breaks. `papa` is the Papa Parse object.
 */
export function parseCsvRecords(text, papa = globalThis.Papa) {
  const result = papa.parse(String(text ?? '').replace(/^\uFEFF/, ''), {
    delimitersToGuess: [';', ',', '\t'],
    skipEmptyLines: 'greedy',
  });
  return result.data.map((record) => record.map((field) => String(field ?? '').trim()));
}

const ROLE_PATTERNS = {
  date: /^(data|date|dt)\b/,
  description: /(descri|historico|lancamento|memo|estabelecimento|detalhe|^title$|^titulo$)/,
  amount: /^(valor|amount|quantia|montante)/,
  debit: /(debito|saida)/,
  credit: /(credito|entrada)/,
  direction: /^(d\s*\/\s*c|c\s*\/\s*d|deb\s*\/\s*cred|debito\s*\/\s*credito|credito\s*\/\s*debito|tipo|natureza|dc)\b/,
};

/** "D" (a debit, money out), "C" (a credit, money in) or null for a direction column's text. */
export function readDirection(text) {
  const value = plainText(text).replace(/[^a-z]/g, '');
  if (/^(d|deb|debito|saida)$/.test(value)) return 'D';
  if (/^(c|cred|credito|entrada)$/.test(value)) return 'C';
  return null;
}

/**
 * The columns guessed from a header row: { date, description, amount, debit, credit,
 * direction }. With `rows` (the records under the header) a "Tipo" or "Natureza" column is
 * taken as the direction only when its texts read as debits and credits.
 * @param {string[]} header
 * @param {string[][] | null} [rows]
 */
export function guessCsvMapping(header, rows = null) {
  const names = header.map(plainText);
  const mapping = Object.fromEntries(CSV_ROLES.map((role) => [role, -1]));
  const taken = new Set();
  const readsAsDirection = (index) => {
    if (!rows) return true;
    const texts = rows
      .slice(0, 50)
      .map((record) => record[index])
      .filter((text) => String(text ?? '').trim() !== '');
    return texts.length > 0 && texts.filter((text) => readDirection(text) !== null).length >= texts.length * 0.8;
  };
  for (const role of ['direction', 'debit', 'credit', 'date', 'description', 'amount']) {
    const index = names.findIndex(
      (name, i) => !taken.has(i) && ROLE_PATTERNS[role].test(name) && (role !== 'direction' || readsAsDirection(i)),
    );
    if (index >= 0) {
      mapping[role] = index;
      taken.add(index);
    }
  }
  return mapping;
}

/** Whether a mapping names a date, a description, and an amount or debit/credit columns. */
export function isUsableMapping(mapping, columnCount = Infinity) {
  const inside = (index) => Number.isInteger(index) && index >= 0 && index < columnCount;
  return (
    Boolean(mapping) &&
    inside(mapping.date) &&
    inside(mapping.description) &&
    (inside(mapping.amount) || inside(mapping.debit) || inside(mapping.credit))
  );
}

/** The key a layout is remembered by: its header names, as read without accents or case. */
export function csvLayoutKey(header) {
  return `csv:${header.map(plainText).join('|')}`;
}

// How far down a file the header row is looked for.
const HEADER_SEARCH_ROWS = 40;

/**
 * The header row of a CSV's records: the first record whose names give the date, description
 * and amount columns (or one remembered in `layouts`, by its layout key), within the first
 * rows; -1 when there is none. The records before it (a bank's name, the agency and account,
 * the period) are not part of the statement.
 */
export function findHeaderRow(records, layouts = {}) {
  const last = Math.min(records.length, HEADER_SEARCH_ROWS);
  for (let index = 0; index < last; index += 1) {
    const record = records[index];
    if (record.length < 2) continue;
    if (layouts && Object.hasOwn(layouts, csvLayoutKey(record)) && isUsableMapping(layouts[csvLayoutKey(record)], record.length))
      return index;
    if (isUsableMapping(guessCsvMapping(record), record.length)) return index;
  }
  return -1;
}

/**
 * What a positive amount means in a file, guessed from its rows under `mapping`: "expense" for
 * a card issuer's export (a header "title", or purchases positive and the bill's payment
 * negative), "income" otherwise (a bank account's statement). Only the single amount column
 * has a sign to read; a direction column or debit and credit columns decide by themselves
 * (and then "income", the default, is given).
 */
export function guessPositiveMeans(header, rows, mapping) {
  if (!(mapping.amount >= 0) || mapping.direction >= 0) return 'income';
  if (plainText(header[mapping.description]) === 'title') return 'expense';
  let positive = 0;
  let negative = 0;
  for (const record of rows) {
    const amount = parseStatementAmount(record[mapping.amount]);
    if (amount === null || amount === 0 || summaryLineKind(record[mapping.description]) !== null) continue;
    if (amount < 0 && readsAsBillPayment(record[mapping.description])) return 'expense';
    if (amount > 0) positive += 1;
    else negative += 1;
  }
  return positive >= 3 && positive >= negative * 4 ? 'expense' : 'income';
}

// Balance lines that give the balance before the period, not after it.
const OPENING_BALANCE = /\b(anterior|inicial)\b/;

/**
 * A statement amount as a number, or null: "1.234,56", "-1234,56", "-1234.56", "1,234.56",
 * "R$ -12,00", "(12,00)" (negative) and "12,00-" (negative) are read; anything else is null.
 */
export function parseStatementAmount(text) {
  let value = String(text ?? '')
    .replace(/R\$/gi, '')
    .replace(/\s+/g, '');
  if (value === '') return null;
  let negative = false;
  if (/^\(.*\)$/.test(value)) {
    negative = true;
    value = value.slice(1, -1);
  }
  if (value.endsWith('-')) {
    negative = true;
    value = value.slice(0, -1);
  }
  if (value.startsWith('-')) {
    negative = !negative;
    value = value.slice(1);
  } else if (value.startsWith('+')) value = value.slice(1);
  let number;
  if (/^\d{1,3}(\.\d{3})+(,\d+)?$/.test(value) || /^\d+(,\d+)?$/.test(value))
    number = Number(value.replace(/\./g, '').replace(',', '.'));
  else if (/^\d{1,3}(,\d{3})+(\.\d+)?$/.test(value)) number = Number(value.replace(/,/g, ''));
  else if (/^\d*\.\d+$/.test(value)) number = Number(value);
  else return null;
  return Number.isFinite(number) ? (negative ? -number : number) : null;
}

/** A statement date as "YYYY-MM-DD", or null: DD/MM/AAAA (also with - or .), DD/MM/AA, AAAA-MM-DD. */
export function parseStatementDate(text) {
  const value = String(text ?? '').trim();
  let year;
  let month;
  let day;
  let match = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4}|\d{2})(?:\s.*)?$/.exec(value);
  if (match) {
    [day, month, year] = [match[1], match[2], match[3].length === 2 ? `20${match[3]}` : match[3]];
  } else {
    match = /^(\d{4})-(\d{2})-(\d{2})(?:[T\s].*)?$/.exec(value);
    if (!match) return null;
    [year, month, day] = [match[1], match[2], match[3]];
  }
  const date = `${year}-${month.padStart(2, '0')}-${day.padStart(2, '0')}`;
  return Number.isNaN(dayNumber(date)) ? null : date;
}

/**
 * Statement rows from CSV records under a mapping: the rows after its header row
 * (`mapping.headerRow`, 0 when absent). With one amount column its sign gives the type (a
 * positive amount is what `mapping.positive` says: "income" by default, "expense" for a card
 * export), unless a direction column says "D" or "C"; with debit and credit columns, a credit
 * is income and a debit an expense. Balance and total lines are marked "balance" or "total",
 * rows without a readable date or amount with their problem. A CSV has no bank ids, so each
 * row gets one made of its date, amount, description and its occurrence among equal rows:
 * importing the same file again finds them all.
 */
export function statementRowsFromCsv(records, mapping) {
  const occurrences = new Map();
  const headerRow = Number.isInteger(mapping.headerRow) && mapping.headerRow >= 0 ? mapping.headerRow : 0;
  const positiveSign = mapping.positive === 'expense' ? -1 : 1;
  return records.slice(headerRow + 1).map((record) => {
    const date = parseStatementDate(record[mapping.date]);
    const description = String(record[mapping.description] ?? '').trim() || 'Lançamento importado';
    let signed;
    if (mapping.amount >= 0) {
      signed = parseStatementAmount(record[mapping.amount]);
      const direction = mapping.direction >= 0 ? readDirection(record[mapping.direction]) : null;
      if (signed !== null && direction) signed = direction === 'D' ? -Math.abs(signed) : Math.abs(signed);
      else if (signed !== null) signed *= positiveSign;
    } else {
      const credit =
        mapping.credit >= 0 && String(record[mapping.credit] ?? '').trim() !== ''
          ? parseStatementAmount(record[mapping.credit])
          : 0;
      const debit =
        mapping.debit >= 0 && String(record[mapping.debit] ?? '').trim() !== '' ? parseStatementAmount(record[mapping.debit]) : 0;
      signed = credit === null || debit === null ? null : Math.abs(credit ?? 0) - Math.abs(debit ?? 0);
    }
    const summary = summaryLineKind(description);
    let problem = date === null ? 'date' : signed === null || signed === 0 ? 'amount' : null;
    if (summary) problem = summary;
    const base = `csv:${date}|${signed}|${description}`;
    const seen = (occurrences.get(base) ?? 0) + 1;
    occurrences.set(base, seen);
    const row = {
      fitId: problem ? '' : `${base}|${seen}`,
      date,
      amount: signed === null ? null : Math.abs(signed),
      type: signed !== null && signed > 0 ? 'income' : 'expense',
      description,
      bankType: '',
      problem,
    };
    if (summary === 'balance') row.balance = signed;
    return row;
  });
}

/**
 * The closing balance a CSV gives, from its rows: the last balance line that is not an opening
 * balance ("SALDO ANTERIOR") and has a readable amount, as { amount (signed), date } with the
 * line's date or, without one, the last entry's; null when the file has none.
 */
export function csvClosingBalance(rows) {
  /** @type {{ amount: number, date: string | null } | null} */
  let closing = null;
  let lastDate = null;
  for (const row of rows) {
    if (row.date && (!lastDate || row.date >= lastDate)) lastDate = row.date;
    if (row.problem !== 'balance' || typeof row.balance !== 'number' || OPENING_BALANCE.test(plainText(row.description)))
      continue;
    closing = { amount: row.balance, date: row.date };
  }
  if (closing && !closing.date) closing.date = lastDate;
  return closing && closing.date ? closing : null;
}
