// What the statement viewer shows of a card: the limit box, the open statements read from the
// ledger (a statement is never stored: the card's pending installments that share a due date)
// and the line under each entry.

import { forEachMonthRecord } from './ledger.js';
import { isPendingExpense } from './entryStatus.js';
import { cardLedgerAmount, isOpenCardRefund, linkedDebtIds } from './cardLimit.js';
import { formatCurrency } from '../core/money.js';
import { formatDateForDisplay } from '../core/dates.js';

/**
 * The limit box of a card: null when it has no registered limit; otherwise total, used,
 * available (negative when exceeded), the percentage used, the bar's width (capped at 100)
 * and its colour (red above 90 %, yellow above 70 %, green up to 70 %).
 */
export function limitSummary(card, used) {
  const total = card.limit > 0 ? card.limit : 0;
  if (total === 0) return null;
  const percentage = (used / total) * 100;
  const color = percentage > 90 ? 'bg-red-500' : percentage > 70 ? 'bg-yellow-500' : 'bg-green-500';
  return { total, used, available: total - used, percentage, barWidth: `${Math.min(percentage, 100).toFixed(2)}%`, color };
}

/**
 * What the viewer reads of the ledger for one card, in one walk: `used`, the part of its
 * limit taken (as usedCardLimit gives it: the pending installments of the debts linked to
 * the card, less its open refunds), and `statements`, its open statements, earliest due date
 * first, each { dueDate, total, entries } with the pending expenses carrying the card's id and
 * the card's open refunds ("Estorno", which lower the total: cardLedgerAmount), sorted by
 * purchase date.
 */
export function readCardLedger(data, cardId) {
  const debtIds = linkedDebtIds(data, cardId);
  const byDueDate = new Map();
  let used = 0;
  const place = (entry) => {
    const group = byDueDate.get(entry.date);
    if (group) group.push(entry);
    else byDueDate.set(entry.date, [entry]);
  };
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) {
      if (!expense || !isPendingExpense(expense)) continue;
      used += cardLedgerAmount(expense, cardId, debtIds);
      if (expense.creditCardId === cardId) place(expense);
    }
    for (const income of monthRecord.income ?? []) {
      if (!isOpenCardRefund(income, cardId)) continue;
      used += cardLedgerAmount(income, cardId, debtIds);
      place(income);
    }
  });
  const statements = [...byDueDate.keys()].sort().map((dueDate) => {
    const entries = byDueDate.get(dueDate);
    // Stable sort: entries bought on the same day keep their ledger order.
    entries.sort((a, b) => String(a.purchaseDate ?? '').localeCompare(String(b.purchaseDate ?? '')));
    const total = entries.reduce((sum, entry) => sum + (entry.cardRefund === true ? -entry.amount : entry.amount), 0);
    return { dueDate, total, entries };
  });
  return { used, statements };
}

/** The line under an entry: "Parcela N de M", and the purchase it comes from when its debt exists. */
export function installmentLine(entry, debt) {
  const line = `Parcela ${entry.installmentNumber ?? 1} de ${debt?.totalInstallments ?? 1}`;
  if (entry.isFromInstallment !== true || !debt) return line;
  return `${line} | Compra de ${formatCurrency(debt.totalAmount)} em ${formatDateForDisplay(debt.purchaseDate)}`;
}
