// The rules of a debt paid in installments, apart from its form: the installment amount, the
// due dates of a card purchase and of a boleto, the record the debt form saves and its
// refusals, the installment entries of a schedule, and the removal of a debt's entries.
//
// Due dates follow whole calendar months: one installment in each month, none skipped. A due
// day that the month lacks (29 to 31, or a boleto's first due day) falls on the month's last
// day.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { forEachMonthRecord } from './ledger.js';
import { calculatePriceInstallment } from './loanFormulas.js';
import { dateInMonthClamped, maskedValueToFloat } from '../ui/utils.js';

const PENDING = 'Pendente';
// A typo such as 1200000 installments must not freeze the page by creating a million entries:
// fifty years of monthly installments is far beyond any real purchase or loan.
export const MAX_INSTALLMENTS = 600;

export const DEBT_MESSAGES = Object.freeze({
  descriptionRequired: 'A descrição da compra é obrigatória.',
  invalidTotal: 'O valor da compra deve ser maior que zero.',
  invalidInstallments: `O número de parcelas deve ser um número inteiro de 1 a ${MAX_INSTALLMENTS}.`,
  invalidRate: 'A taxa de juros deve ser um número maior ou igual a zero.',
  invalidPurchaseDate: 'Informe uma data da compra válida.',
  invalidCard: 'Selecione um cartão válido com os dados completos.',
  firstDueDateRequired: "Para boletos, a 'Data do Primeiro Vencimento' é obrigatória.",
  debtNotFound: 'Erro: Parcelamento não encontrado.',
});

/** { year, monthIndex, day } of a valid "YYYY-MM-DD" calendar date, or null. */
export function parseIsoDate(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!match) return null;
  const [year, monthIndex, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > daysInMonth(year, monthIndex)) return null;
  return { year, monthIndex, day };
}

function daysInMonth(year, monthIndex) {
  return new Date(Date.UTC(year, monthIndex + 1, 0)).getUTCDate();
}

/** The month `offset` months after (year, monthIndex), as { year, monthIndex }. */
export function addMonths(year, monthIndex, offset) {
  const total = year * 12 + monthIndex + offset;
  return { year: Math.floor(total / 12), monthIndex: ((total % 12) + 12) % 12 };
}

/** `day` in the month `offset` months after (year, monthIndex), or that month's last day. */
function clampedDateAfter(year, monthIndex, offset, day) {
  const month = addMonths(year, monthIndex, offset);
  return dateInMonthClamped(month.year, month.monthIndex, day);
}

/** The amount of every installment: Price with a positive compound rate, else an even split. Unrounded. */
export function installmentAmountFor({ totalAmount, totalInstallments, interestType, interestRate }) {
  if (interestType === 'compound' && interestRate > 0) {
    return calculatePriceInstallment(totalAmount, interestRate, totalInstallments);
  }
  return totalAmount / totalInstallments;
}

/**
 * Due dates of a card purchase. The first statement closes in the purchase month when the
 * purchase is before the closing day (on the closing day it goes to the next statement; a
 * closing day the month lacks closes on its last day); it is due in the closing month when
 * the due day is on or after the closing day, else in the month after. Installment i is due
 * i - 1 months after that.
 */
export function cardDueDates(purchaseDate, closingDay, dueDay, count) {
  const purchase = parseIsoDate(purchaseDate);
  if (!purchase) return [];
  const closingInPurchaseMonth = Math.min(closingDay, daysInMonth(purchase.year, purchase.monthIndex));
  const closingOffset = purchase.day < closingInPurchaseMonth ? 0 : 1;
  const dueOffset = closingOffset + (dueDay >= closingDay ? 0 : 1);
  return Array.from({ length: count }, (_, i) => clampedDateAfter(purchase.year, purchase.monthIndex, dueOffset + i, dueDay));
}

/** Due dates of a boleto: the first due date's day in each month from the first due date on. */
export function boletoDueDates(firstDueDate, count) {
  const first = parseIsoDate(firstDueDate);
  if (!first) return [];
  return Array.from({ length: count }, (_, i) => clampedDateAfter(first.year, first.monthIndex, i, first.day));
}

/**
 * Reads what the debt form says ({ id, description, totalText, installmentsText, purchaseDate,
 * category, interestType, rateText, paymentType, cardId, firstDueDate }) against the stored
 * cards. Returns { debt, dueDates, card } or { refusal } with the message to show.
 */
export function buildDebtPlan(form, cards) {
  const description = String(form.description ?? '').trim();
  const totalAmount = maskedValueToFloat(form.totalText ?? '');
  const installmentsText = String(form.installmentsText ?? '').trim();
  const totalInstallments = Number(installmentsText);
  const rateText = String(form.rateText ?? '').trim();
  const parsedRate = Number.parseFloat(rateText);
  const interestRate = Number.isNaN(parsedRate) ? 0 : parsedRate;
  const interestType = form.interestType === 'compound' ? 'compound' : 'none';
  const isCard = form.paymentType !== 'boleto';

  if (description === '') return { refusal: DEBT_MESSAGES.descriptionRequired };
  if (!(totalAmount > 0) || !Number.isFinite(totalAmount)) return { refusal: DEBT_MESSAGES.invalidTotal };
  if (installmentsText === '' || !Number.isInteger(totalInstallments) || totalInstallments < 1 || totalInstallments > MAX_INSTALLMENTS) {
    return { refusal: DEBT_MESSAGES.invalidInstallments };
  }
  if (interestType === 'compound' && (interestRate < 0 || !Number.isFinite(interestRate))) return { refusal: DEBT_MESSAGES.invalidRate };
  if (!parseIsoDate(form.purchaseDate)) return { refusal: DEBT_MESSAGES.invalidPurchaseDate };

  const card = isCard ? (cards ?? []).find((candidate) => candidate?.id === form.cardId && form.cardId) : null;
  if (isCard && !(card && isDay(card.closingDay) && isDay(card.dueDay))) return { refusal: DEBT_MESSAGES.invalidCard };
  const firstDue = isCard ? null : parseIsoDate(form.firstDueDate);
  if (!isCard && !firstDue) return { refusal: DEBT_MESSAGES.firstDueDateRequired };

  const debt = {
    id: form.id,
    description,
    totalAmount,
    totalInstallments,
    installmentAmount: installmentAmountFor({ totalAmount, totalInstallments, interestType, interestRate }),
    purchaseDate: form.purchaseDate,
    closingDay: isCard ? Number(card.closingDay) : firstDue.day,
    dueDay: isCard ? Number(card.dueDay) : firstDue.day,
    category: form.category || INSTALLMENT_SYSTEM_CATEGORY,
    interestType,
    interestRate,
    creditCardId: isCard ? card.id : null,
  };
  const dueDates = isCard
    ? cardDueDates(debt.purchaseDate, debt.closingDay, debt.dueDay, totalInstallments)
    : boletoDueDates(form.firstDueDate, totalInstallments);
  return { debt, dueDates, card };
}

function isDay(value) {
  const number = Number(value);
  return Number.isInteger(number) && number >= 1 && number <= 31;
}

/** The installment entries of a debt, one per due date, all pending; `newId` gives each its id. */
export function buildInstallmentEntries(debt, dueDates, newId) {
  return dueDates.map((date, index) => ({
    id: newId(),
    debtId: debt.id,
    isFromInstallment: true,
    purchaseDate: debt.purchaseDate,
    installmentNumber: index + 1,
    description: `${debt.description} (${index + 1}/${debt.totalInstallments})`,
    amount: debt.installmentAmount,
    date,
    category: debt.category,
    paymentStatus: PENDING,
    creditCardId: debt.creditCardId,
  }));
}

/** Removes, through `log`, every expense of the ledger that belongs to the debt (installments paid or not, amortizations). */
export function removeDebtEntries(data, debtId, log) {
  forEachMonthRecord(data, (monthRecord) => {
    const expenses = monthRecord.expenses;
    if (!Array.isArray(expenses)) return;
    for (let index = expenses.length - 1; index >= 0; index -= 1) {
      if (expenses[index]?.debtId === debtId) log.removeAt(expenses, index);
    }
  });
}
