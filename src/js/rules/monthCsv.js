// The month report (CSV): its fields, lines and totals, and its file name.

import { monthStatusTotals } from './monthStatusTotals.js';
import { formatDateForDisplay, pad2 } from '../core/dates.js';
import { toCents } from './cents.js';

const BYTE_ORDER_MARK = '\uFEFF';

const isAmount = (value) => typeof value === 'number' && Number.isFinite(value);

/**
 * One CSV field: nothing for a missing value; otherwise the text with its double quotes
 * doubled, enclosed in double quotes when it holds a separator, a quote or a line break.
 */
export function escapeCsvCell(value) {
  if (value === null || value === undefined) return '';
  const text = String(value).replace(/"/g, '""');
  // A lone carriage return is a line break to spreadsheets too, so it is quoted as well.
  return /[;,"\n\r]/.test(text) ? `"${text}"` : text;
}

/**
 * A text cell that a spreadsheet would run as a formula (starting with "=", "+", "-", "@", a
 * tab or a carriage return) gets a leading apostrophe, so it is shown as the text it is.
 * Amounts are written apart and stay numbers.
 */
export function neutralizeFormula(value) {
  if (value === null || value === undefined) return value;
  const text = String(value);
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

/** 987.5 -> "987,50"; -50 -> "-50,00": two decimals, a decimal comma, no grouping. */
export function formatCsvAmount(value) {
  const cents = toCents(Math.abs(value));
  const sign = value < 0 && cents > 0 ? '-' : '';
  return `${sign}${Math.floor(cents / 100)},${pad2(cents % 100)}`;
}

const listOf = (monthRecord, name) => (Array.isArray(monthRecord?.[name]) ? monthRecord[name] : []);

/** Whether the month has anything to report (transfers are not reported). */
export function hasIncomeOrExpenses(monthRecord) {
  return listOf(monthRecord, 'income').length > 0 || listOf(monthRecord, 'expenses').length > 0;
}

// The amount field of an entry: empty, and left out of the totals, when it is not a number.
const amountCell = (entry) => (isAmount(entry?.amount) ? formatCsvAmount(entry.amount) : '');

const sumOfAmounts = (entries) => entries.reduce((total, entry) => (isAmount(entry?.amount) ? total + entry.amount : total), 0);

// The account column: the account's name; "Conta Excluída" for an account that is gone; empty
// for an entry that belongs to no account (an installment not paid yet).
function accountCell(entry, accountsById) {
  const accountId = entry?.accountId;
  if (accountId === undefined || accountId === null || accountId === '') return '';
  const account = accountsById.get(accountId);
  return account ? String(account.name ?? '') : 'Conta Excluída';
}

/**
 * The month report: a byte-order mark, then header, income lines, expense lines, an empty
 * line and the total lines, fields joined by ";" and lines by a single line feed. Each entry
 * line ends with its status and its account (columns added after the first five, so that a
 * reader of the older report still finds its columns where they were). The totals are those
 * of the month summary (monthStatusTotals): the columns' sums, then what was received and paid
 * and what is still to receive and to pay, the month's balance (received minus paid) and the
 * balance once the pending entries are settled.
 */
export function buildMonthCsv(monthRecord, accounts = []) {
  const income = listOf(monthRecord, 'income');
  const expenses = listOf(monthRecord, 'expenses');
  const totals = monthStatusTotals(monthRecord);
  const accountsById = new Map();
  for (const account of accounts ?? []) if (account && !accountsById.has(account.id)) accountsById.set(account.id, account);
  const entryFields = (entry) => [formatDateForDisplay(entry?.date), entry?.description, entry?.category].map(neutralizeFormula);
  const trailingFields = (entry, status) => [status, accountCell(entry, accountsById)].map(neutralizeFormula);

  const rows = [
    ['Data', 'Descrição', 'Categoria', 'Receita', 'Despesa', 'Status', 'Conta'],
    ...income.map((entry) => [...entryFields(entry), amountCell(entry), '', ...trailingFields(entry, entry?.status)]),
    ...expenses.map((entry) => [...entryFields(entry), '', amountCell(entry), ...trailingFields(entry, entry?.paymentStatus)]),
    [],
    ['', '', 'Total Receitas:', formatCsvAmount(sumOfAmounts(income))],
    ['', '', 'Total Despesas:', '', formatCsvAmount(sumOfAmounts(expenses))],
    ['', '', 'Total Recebido:', formatCsvAmount(totals.received)],
    ['', '', 'Total a Receber:', formatCsvAmount(totals.toReceive)],
    ['', '', 'Total Pago:', '', formatCsvAmount(totals.paid)],
    ['', '', 'Total a Pagar:', '', formatCsvAmount(totals.toPay)],
    ['', '', 'Saldo do Mês:', formatCsvAmount(totals.balance)],
    ['', '', 'Saldo Previsto:', formatCsvAmount(totals.projectedBalance)],
  ];
  return BYTE_ORDER_MARK + rows.map((fields) => fields.map(escapeCsvCell).join(';')).join('\n');
}

/** "relatorio_março_2025.csv". */
export function monthReportFileName(monthName, year) {
  return `relatorio_${monthName.toLowerCase()}_${year}.csv`;
}
