// CSV bank statements, without the page: the text split into records by Papa Parse (loaded by
// the page as vendor/papaparse.min.js), the columns guessed from the header row and
// remembered per layout, and the Brazilian ways of writing dates and amounts read into
// statement rows (see statementReview.js).

import { dayNumber } from './statementReview.js';

/** The column roles of a mapping; each holds a column index or -1. */
export const CSV_ROLES = ['date', 'description', 'amount', 'debit', 'credit'];

const plain = (text) => String(text ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').trim().toLowerCase();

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
  description: /(descri|historico|lancamento|memo|estabelecimento|detalhe)/,
  amount: /^(valor|amount|quantia|montante)/,
  debit: /(debito|saida)/,
  credit: /(credito|entrada)/,
};

/** The columns guessed from a header row: { date, description, amount, debit, credit }. */
export function guessCsvMapping(header) {
  const names = header.map(plain);
  const mapping = Object.fromEntries(CSV_ROLES.map((role) => [role, -1]));
  const taken = new Set();
  for (const role of ['debit', 'credit', 'date', 'description', 'amount']) {
    const index = names.findIndex((name, i) => !taken.has(i) && ROLE_PATTERNS[role].test(name));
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
  return Boolean(mapping) && inside(mapping.date) && inside(mapping.description)
    && (inside(mapping.amount) || inside(mapping.debit) || inside(mapping.credit));
}

/** The key a layout is remembered by: its header names, as read without accents or case. */
export function csvLayoutKey(header) {
  return `csv:${header.map(plain).join('|')}`;
}

/**
 * A statement amount as a number, or null: "1.234,56", "-1234,56", "-1234.56", "1,234.56",
 * "R$ -12,00", "(12,00)" (negative) and "12,00-" (negative) are read; anything else is null.
 */
export function parseStatementAmount(text) {
  let value = String(text ?? '').replace(/R\$/gi, '').replace(/\s+/g, '');
  if (value === '') return null;
  let negative = false;
  if (/^\(.*\)$/.test(value)) { negative = true; value = value.slice(1, -1); }
  if (value.endsWith('-')) { negative = true; value = value.slice(0, -1); }
  if (value.startsWith('-')) { negative = !negative; value = value.slice(1); } else if (value.startsWith('+')) value = value.slice(1);
  let number;
  if (/^\d{1,3}(\.\d{3})+(,\d+)?$/.test(value) || /^\d+(,\d+)?$/.test(value)) number = Number(value.replace(/\./g, '').replace(',', '.'));
  else if (/^\d{1,3}(,\d{3})+(\.\d+)?$/.test(value)) number = Number(value.replace(/,/g, ''));
  else if (/^\d*\.\d+$/.test(value)) number = Number(value);
  else return null;
  return Number.isFinite(number) ? (negative ? -number : number) : null;
}

/** A statement date as "YYYY-MM-DD", or null: DD/MM/AAAA (also with - or .), DD/MM/AA, AAAA-MM-DD. */
export function parseStatementDate(text) {
  const value = String(text ?? '').trim();
  let year; let month; let day;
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
 * Statement rows from CSV records (the header row first) under a mapping. With one amount
 * column its sign gives the type; with debit and credit columns, a credit is income and a
 * debit an expense. Rows without a readable date or amount are marked with their problem. A
 * CSV has no bank ids, so each row gets one made of its date, amount, description and its
 * occurrence among equal rows: importing the same file again finds them all.
 */
export function statementRowsFromCsv(records, mapping) {
  const occurrences = new Map();
  return records.slice(1).map((record) => {
    const date = parseStatementDate(record[mapping.date]);
    const description = String(record[mapping.description] ?? '').trim() || 'Lançamento importado';
    let signed = null;
    if (mapping.amount >= 0) {
      signed = parseStatementAmount(record[mapping.amount]);
    } else {
      const credit = mapping.credit >= 0 && String(record[mapping.credit] ?? '').trim() !== '' ? parseStatementAmount(record[mapping.credit]) : 0;
      const debit = mapping.debit >= 0 && String(record[mapping.debit] ?? '').trim() !== '' ? parseStatementAmount(record[mapping.debit]) : 0;
      signed = credit === null || debit === null ? null : Math.abs(credit ?? 0) - Math.abs(debit ?? 0);
    }
    const problem = date === null ? 'date' : (signed === null || signed === 0 ? 'amount' : null);
    const base = `csv:${date}|${signed}|${description}`;
    const seen = (occurrences.get(base) ?? 0) + 1;
    occurrences.set(base, seen);
    return {
      fitId: problem ? '' : `${base}|${seen}`,
      date,
      amount: signed === null ? null : Math.abs(signed),
      type: signed !== null && signed > 0 ? 'income' : 'expense',
      description,
      problem,
    };
  });
}
