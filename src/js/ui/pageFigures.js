// The figures and choices the main page shows, as plain functions of the data: the status of
// a table row, the month summary, the month picker's pending counts, the reminders, which
// debts and recurring bills a month lists, and the row limit of the month tables. Nothing
// here touches the page. Days to a date come from `daysUntil` (getDaysUntil in the page) so
// that tests can fix "today".

import { INITIAL_VISIBLE_ROWS, months } from '../core/config.js';
import { daysInMonth, pad2 } from '../core/dates.js';
import { monthRecordOf } from '../rules/ledger.js';
import { isPendingExpense, PAID, PENDING, RECEIVABLE, RECEIVED, RECONCILED } from '../rules/entryStatus.js';
import { monthStatusTotals } from '../rules/monthStatusTotals.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {import('../core/stateTypes.js').Debt} Debt */
/** @typedef {import('../core/stateTypes.js').RecurringTemplate} RecurringTemplate */

const DUE_SOON_DAYS = 7;
const REMINDER_DAYS = 15;

// ---------------------------------------------------------------------------------------------
// Table rows

/**
 * Row class, badge kind and badge text of an entry. `type` is "income" or "expense";
 * `days` is the number of days from today to the entry's date (used for pending expenses).
 * @param {Entry} entry
 * @param {'income' | 'expense'} type
 * @param {number} days
 */
export function entryStatus(entry, type, days) {
  if (type === 'income') {
    return entry.status === RECEIVABLE
      ? { rowClass: 'status-pending', badgeKind: 'pending', badgeText: RECEIVABLE }
      : { rowClass: 'status-reconciled', badgeKind: 'reconciled', badgeText: RECEIVED };
  }
  if (entry.paymentStatus === PAID) return { rowClass: 'status-paid', badgeKind: 'paid', badgeText: PAID };
  if (entry.paymentStatus === RECONCILED) {
    return { rowClass: 'status-reconciled', badgeKind: 'reconciled', badgeText: RECONCILED };
  }
  if (days < 0) return { rowClass: 'status-overdue', badgeKind: 'overdue', badgeText: `Vencido (${-days}d)` };
  if (days <= DUE_SOON_DAYS) return { rowClass: 'status-due-soon', badgeKind: 'due-soon', badgeText: `Vence em ${days}d` };
  return { rowClass: null, badgeKind: 'pending', badgeText: PENDING };
}

/**
 * A pending installment or recurring instance is paid from the table instead of edited.
 * @param {Entry} entry
 */
export function isPayableGeneratedExpense(entry) {
  return isPendingExpense(entry) && (entry.isFromInstallment === true || entry.isRecurring === true);
}

/**
 * Newest date first; entries of the same date keep their stored order. Returns a new list.
 * @param {Entry[]} entries
 */
export function sortByDateNewestFirst(entries) {
  return [...entries].sort((a, b) => {
    const left = String(a.date ?? '');
    const right = String(b.date ?? '');
    if (left === right) return 0;
    return left < right ? 1 : -1;
  });
}

/**
 * The tags of an entry as texts (a record without a list of tags has none).
 * @param {Entry} entry
 */
export function tagsOf(entry) {
  return Array.isArray(entry.tags) ? entry.tags.map(String) : [];
}

// ---------------------------------------------------------------------------------------------
// Year summary

/** Total assets (the accounts' balances added in list order), liabilities and net worth. */
export function yearSummaryFigures(accounts, balanceOf, liabilities) {
  let assets = 0;
  for (const account of accounts) assets += balanceOf(account.id);
  return { assets, liabilities, netWorth: assets - liabilities };
}

// ---------------------------------------------------------------------------------------------
// Month summary

/**
 * The month summary of one month record: "Total Recebido" (`received`), "Gastos Pagos"
 * (`paidExpenses`, paid expenses outside the installment category), "Dívidas Pagas"
 * (`paidDebts`) and "Saldo do Mês" (`balance`), with what is still pending beside each
 * (`toReceive`, `expensesToPay`, `debtsToPay`, `projectedBalance`): monthStatusTotals.
 */
export function summarizeMonth(monthRecord) {
  return monthStatusTotals(monthRecord);
}

// ---------------------------------------------------------------------------------------------
// Month picker

/** Pending expenses of a month: how many, and whether one is overdue or due within a week. */
export function monthPendingInfo(monthRecord, daysUntil) {
  let pendingCount = 0;
  let overdue = false;
  let dueSoon = false;
  for (const expense of monthRecord?.expenses ?? []) {
    if (!isPendingExpense(expense)) continue;
    pendingCount += 1;
    const days = daysUntil(expense.date);
    if (days < 0) overdue = true;
    else if (days <= DUE_SOON_DAYS) dueSoon = true;
  }
  return { pendingCount, overdue, dueSoon };
}

export function pendingLabel(count) {
  return `${count} ${count > 1 ? 'pendências' : 'pendência'}`;
}

// ---------------------------------------------------------------------------------------------
// Reminders

/** Whether the month (year, index 0-11) lies before the calendar month of `today`. */
export function isBeforeCurrentMonth(year, monthIndex, today) {
  return year < today.getFullYear() || (year === today.getFullYear() && monthIndex < today.getMonth());
}

/** The month after (year, index); December is followed by January of the next year. */
function nextMonth(year, monthIndex) {
  return monthIndex === 11 ? { year: year + 1, monthIndex: 0 } : { year, monthIndex: monthIndex + 1 };
}

/**
 * Pending expenses of the month and of the next one due in 0 to 15 days, soonest first, as
 * { expense, days }. Empty for a month before the current one.
 * @param {AppData} data
 * @returns {{ expense: Entry, days: number }[]}
 */
export function collectReminders(data, year, monthIndex, today, daysUntil) {
  if (isBeforeCurrentMonth(year, monthIndex, today)) return [];
  const following = nextMonth(year, monthIndex);
  const reminders = [];
  for (const { year: y, monthIndex: m } of [{ year, monthIndex }, following]) {
    for (const expense of monthRecordOf(data, y, months[m])?.expenses ?? []) {
      if (!isPendingExpense(expense)) continue;
      const days = daysUntil(expense.date);
      if (days >= 0 && days <= REMINDER_DAYS) reminders.push({ expense, days });
    }
  }
  return reminders.sort((a, b) => a.days - b.days);
}

/** How a reminder is shown: due today, within a week, or later. */
export function reminderKind(days) {
  if (days === 0) return 'today';
  return days <= DUE_SOON_DAYS ? 'soon' : 'later';
}

// ---------------------------------------------------------------------------------------------
// Debt and recurring lists

/** "YYYY-MM-DD" of the last day of a month (index 0-11). */
export function lastDayOfMonth(year, monthIndex) {
  return `${String(year).padStart(4, '0')}-${pad2(monthIndex + 1)}-${pad2(daysInMonth(year, monthIndex))}`;
}

/**
 * Debts purchased on or before the month's last day, newest purchase first.
 * @param {Debt[]} debts
 */
export function debtsListedInMonth(debts, year, monthIndex) {
  const lastDay = lastDayOfMonth(year, monthIndex);
  return debts
    .filter((debt) => typeof debt.purchaseDate === 'string' && debt.purchaseDate <= lastDay)
    .sort((a, b) => (a.purchaseDate === b.purchaseDate ? 0 : a.purchaseDate < b.purchaseDate ? 1 : -1));
}

/**
 * Recurring templates started on or before the month's last day, smallest due day first.
 * @param {RecurringTemplate[]} templates
 */
export function recurringListedInMonth(templates, year, monthIndex) {
  const lastDay = lastDayOfMonth(year, monthIndex);
  return templates
    .filter((template) => typeof template.startDate === 'string' && template.startDate !== '' && template.startDate <= lastDay)
    .sort((a, b) => Number(a.dueDay) - Number(b.dueDay));
}

/** "active" without an end date, "ended" when it ended before today, else "ending". */
export function recurringStatusKind(template, todayIso) {
  if (!template.endDate) return 'active';
  return template.endDate < todayIso ? 'ended' : 'ending';
}

// ---------------------------------------------------------------------------------------------
// Filter and row limit of the month tables

/** Whether a row matches the filter: the filter text (any case) inside one of the row's texts. */
export function rowMatchesFilter(rowTexts, filterText) {
  const filter = String(filterText ?? '').toLowerCase();
  return rowTexts.some((text) => String(text).toLowerCase().includes(filter));
}

/**
 * The row limit over the rows the filter lets through: how many stay shown and how many the
 * limit hides. No limit while a filter is typed or when the rows fit.
 */
export function rowLimit(shownByFilterCount, filterText, visibleRows = INITIAL_VISIBLE_ROWS) {
  if (String(filterText ?? '') !== '' || shownByFilterCount <= visibleRows) {
    return { keepShown: shownByFilterCount, hiddenByLimit: 0 };
  }
  return { keepShown: visibleRows, hiddenByLimit: shownByFilterCount - visibleRows };
}
