// The rules of a debt paid in installments, apart from its form: the installment amount, the
// due dates of a boleto (those of a card purchase follow the card's cycle, cardCycle.js), the
// record the debt form saves and its refusals, the installment entries of a schedule, and the
// removal of a debt's entries.
//
// Due dates follow whole calendar months: one installment in each month, none skipped. A due
// day that the month lacks (29 to 31, or a boleto's first due day) falls on the month's last
// day.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { forEachMonthRecord } from './ledger.js';
import { PENDING } from './entryStatus.js';
import { calculatePriceInstallment } from './loanFormulas.js';
import { roundToCents, splitInCents, toCents } from './cents.js';
import {
  formatCurrency,
  maskedValueToFloat,
  moneyLimitRefusal,
  parseDecimalText,
  DECIMAL_FORMAT_MESSAGE,
} from '../core/money.js';
import { dateInMonthAfter, parseIsoDate } from './calendarMonth.js';
import { cardDueDates } from './cardCycle.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {import('../core/stateTypes.js').Debt} Debt */

/**
 * The figures of the debt form as the save reads them.
 * @typedef {{ refusal?: undefined, totalAmount: number, totalInstallments: number, interestType: 'none' | 'compound', interestRate: number }} DebtFigures
 */

/**
 * What the debt form would store: the debt, its due dates and its card (null for a boleto).
 * @typedef {{ refusal?: undefined, debt: Debt, dueDates: string[], card: Object | null }} DebtPlan
 */

// A typo such as 1200000 installments must not freeze the page by creating a million entries:
// fifty years of monthly installments is far beyond any real purchase or loan.
export const MAX_INSTALLMENTS = 600;

export const DEBT_MESSAGES = Object.freeze({
  descriptionRequired: 'A descrição da compra é obrigatória.',
  invalidTotal: 'O valor da compra deve ser maior que zero.',
  invalidInstallments: `O número de parcelas deve ser um número inteiro de 1 a ${MAX_INSTALLMENTS}.`,
  invalidRate: 'A taxa de juros deve ser um número maior ou igual a zero.',
  invalidPurchaseDate: 'Informe uma data da compra válida.',
  invalidFirstDueDate: "A 'Data do Primeiro Vencimento' é inválida.",
  invalidCard: 'Selecione um cartão válido com os dados completos.',
  firstDueDateRequired: "Para boletos, a 'Data do Primeiro Vencimento' é obrigatória.",
  debtNotFound: 'Erro: Parcelamento não encontrado.',
});

/** The installment of the formula: Price with a positive compound rate, else an even split. Unrounded. */
function installmentAmountFor({ totalAmount, totalInstallments, interestType, interestRate }) {
  if (interestType === 'compound' && interestRate > 0) {
    return calculatePriceInstallment(totalAmount, interestRate, totalInstallments);
  }
  return totalAmount / totalInstallments;
}

/** What the installments of a debt add up to: its total, or the Price total (N × the installment) in cents. */
function payableTotal(debt) {
  const installment = installmentAmountFor(debt);
  const priced = debt.interestType === 'compound' && debt.interestRate > 0;
  return roundToCents(priced ? installment * debt.totalInstallments : debt.totalAmount);
}

/** The amounts of a debt's whole schedule, in cents: equal installments, the last one absorbing the rounding. */
export function scheduleAmounts(debt) {
  return splitInCents(payableTotal(debt), debt.totalInstallments, installmentAmountFor(debt));
}

/** A money sum shown or compared as the screen shows it: to the cent. */
export function sumAmounts(entries) {
  let total = 0;
  for (const entry of entries) total += Number(entry.amount) || 0;
  return roundToCents(total);
}

/** Due dates of a boleto: the first due date's day in each month from the first due date on. */
export function boletoDueDates(firstDueDate, count) {
  const first = parseIsoDate(firstDueDate);
  if (!first) return [];
  return Array.from({ length: count }, (_, i) => dateInMonthAfter(first.year, first.monthIndex, i, first.day));
}

/**
 * The first due date ("YYYY-MM-DD") of a stored boleto debt's schedule, from its installments
 * (any order), or '' when none has a readable date. A paid installment may carry the day it was
 * paid instead of its due date, even in another month; a pending one still lies on its due
 * date, so the lowest-numbered pending installment gives the schedule's first month, and the
 * debt's due day its day. With nothing pending, the first installment's date is all there is.
 */
export function boletoFirstDueDate(debt, installments) {
  const number = (entry) => Number(entry.installmentNumber);
  const byNumber = [...(installments ?? [])]
    .filter((entry) => parseIsoDate(entry?.date))
    .sort((a, b) => (number(a) || 0) - (number(b) || 0));
  const pending = byNumber.find(
    (entry) => entry.paymentStatus === PENDING && Number.isInteger(number(entry)) && number(entry) >= 1,
  );
  const due = pending && parseIsoDate(pending.date);
  if (!pending || !due) return byNumber[0]?.date ?? '';
  const day = isDay(debt?.dueDay) ? Number(debt.dueDay) : due.day;
  return dateInMonthAfter(due.year, due.monthIndex, 1 - number(pending), day);
}

/**
 * The figures of the debt form (total, count, interest) as the save reads them, from the texts
 * { totalText, installmentsText, interestType, rateText }: { totalAmount, totalInstallments,
 * interestType, interestRate } or { refusal }. The rate is read only with compound interest:
 * blank is 0, "2,5" and "2.5" are 2,5 % a month, anything else is refused.
 * @returns {DebtFigures | { refusal: string }}
 */
export function readDebtFigures(form) {
  const totalAmount = maskedValueToFloat(form.totalText ?? '');
  const installmentsText = String(form.installmentsText ?? '').trim();
  const totalInstallments = Number(installmentsText);
  const interestType = form.interestType === 'compound' ? 'compound' : 'none';
  const rateText = String(form.rateText ?? '').trim();
  const interestRate = interestType === 'compound' && rateText !== '' ? parseDecimalText(rateText) : 0;

  if (!(totalAmount > 0) || !Number.isFinite(totalAmount)) return { refusal: DEBT_MESSAGES.invalidTotal };
  const beyondLimit = moneyLimitRefusal(totalAmount);
  if (beyondLimit) return { refusal: beyondLimit };
  if (
    installmentsText === '' ||
    !Number.isInteger(totalInstallments) ||
    totalInstallments < 1 ||
    totalInstallments > MAX_INSTALLMENTS
  ) {
    return { refusal: DEBT_MESSAGES.invalidInstallments };
  }
  if (Number.isNaN(interestRate)) return { refusal: DECIMAL_FORMAT_MESSAGE };
  if (interestRate < 0 || !Number.isFinite(interestRate)) return { refusal: DEBT_MESSAGES.invalidRate };
  /** @type {DebtFigures} */
  const figures = { totalAmount, totalInstallments, interestType, interestRate };
  // With interest the installments add up to more than the total: that sum must stay within the ceiling too.
  const beyondPayable = moneyLimitRefusal(payableTotal(figures));
  if (beyondPayable) return { refusal: beyondPayable };
  return figures;
}

/**
 * Reads what the debt form says ({ id, description, totalText, installmentsText, purchaseDate,
 * category, interestType, rateText, paymentType, cardId, firstDueDate, firstDueDateUnreadable })
 * against the stored cards. `firstDueDateUnreadable` is set when the date field holds a date
 * the calendar lacks (31/02), which the field itself gives as empty. Returns
 * { debt, dueDates, card } or { refusal } with the message to show.
 * @returns {DebtPlan | { refusal: string }}
 */
export function buildDebtPlan(form, cards) {
  const description = String(form.description ?? '').trim();
  const isCard = form.paymentType !== 'boleto';

  if (description === '') return { refusal: DEBT_MESSAGES.descriptionRequired };
  const figures = readDebtFigures(form);
  if (figures.refusal !== undefined) return figures;
  const { totalAmount, totalInstallments, interestType, interestRate } = figures;
  if (!parseIsoDate(form.purchaseDate)) return { refusal: DEBT_MESSAGES.invalidPurchaseDate };

  const card = isCard ? (cards ?? []).find((candidate) => candidate?.id === form.cardId && form.cardId) : null;
  if (isCard && !(card && isDay(card.closingDay) && isDay(card.dueDay))) return { refusal: DEBT_MESSAGES.invalidCard };
  const firstDue = isCard ? null : parseIsoDate(form.firstDueDate);
  if (!isCard && !firstDue) {
    const typed = form.firstDueDateUnreadable || String(form.firstDueDate ?? '').trim() !== '';
    return { refusal: typed ? DEBT_MESSAGES.invalidFirstDueDate : DEBT_MESSAGES.firstDueDateRequired };
  }
  // A boleto has its first due date here; a card, its own days.
  const [closingDay, dueDay] = firstDue ? [firstDue.day, firstDue.day] : [Number(card.closingDay), Number(card.dueDay)];

  const debt = {
    id: form.id,
    description,
    totalAmount,
    totalInstallments,
    installmentAmount: scheduleAmounts(figures)[0],
    purchaseDate: form.purchaseDate,
    closingDay,
    dueDay,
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

/**
 * The installment entry number `number` of a debt, pending.
 * @returns {Entry}
 */
export function installmentEntry(debt, { id, number, amount, date }) {
  return {
    id,
    debtId: debt.id,
    isFromInstallment: true,
    purchaseDate: debt.purchaseDate,
    installmentNumber: number,
    description: `${debt.description} (${number}/${debt.totalInstallments})`,
    amount,
    date,
    category: debt.category,
    paymentStatus: PENDING,
    creditCardId: debt.creditCardId,
  };
}

/**
 * The installment entries of a debt, one per due date, all pending, with the amounts of its
 * schedule (in cents, adding up to what it costs); `newId` gives each its id.
 */
export function buildInstallmentEntries(debt, dueDates, newId) {
  const amounts = scheduleAmounts(debt);
  return dueDates.map((date, index) => installmentEntry(debt, { id: newId(), number: index + 1, amount: amounts[index], date }));
}

// ---------------------------------------------------------------------------------------------
// Editing and deleting a debt that has a history. Money that left an account (a paid
// installment, an amortization) is never given back by an edit or a deletion.

const isPendingInstallment = (entry) => entry.paymentStatus === PENDING;

/**
 * Whether deleting its debt removes an entry of the debt from the ledger: a pending
 * installment, or one an amortization or an early payment settled (no money left an account
 * through it). Amortizations and paid installments stay.
 */
export const isRemovedWithDebt = (entry) =>
  entry.isAmortization !== true &&
  (isPendingInstallment(entry) || Boolean(entry.settledByAmortization) || Boolean(entry.settledByAnticipation));

/**
 * Whether the form changes what shapes the schedule of the stored debt (total, count, interest,
 * purchase date, card or boleto, the boleto's first due date) rather than only its description
 * or category. `firstDueDateChanged` says whether the boleto's first due date was changed in
 * the form.
 */
export function scheduleShapeChanged(stored, next, { firstDueDateChanged = false } = {}) {
  const storedType = stored.interestType === 'compound' ? 'compound' : 'none';
  const storedRate = storedType === 'compound' ? Number(stored.interestRate) || 0 : 0;
  const nextRate = next.interestType === 'compound' ? next.interestRate : 0;
  return (
    toCents(Number(stored.totalAmount) || 0) !== toCents(next.totalAmount) ||
    Number(stored.totalInstallments) !== next.totalInstallments ||
    storedType !== next.interestType ||
    storedRate !== nextRate ||
    (stored.purchaseDate ?? '') !== next.purchaseDate ||
    (stored.creditCardId ?? null) !== (next.creditCardId ?? null) ||
    (!next.creditCardId && firstDueDateChanged)
  );
}

/**
 * How an edit of a stored debt is applied, from the debt the form builds (`plan` of
 * buildDebtPlan), the debt's installments (ordered by number) and its amortization entries.
 *
 * - Only the description or category changed: { kind: 'details', debt, renamed } where `debt`
 *   is the stored record with them replaced, and `renamed` lists { installment, description,
 *   category } for the pending installments. Paid installments stay exactly as they were.
 * - The schedule changed: { kind: 'schedule', debt, entries, removed, paid, paidTotal,
 *   amortizedTotal, hasHistory }. Paid installments and amortizations are kept as they are and
 *   count as paid; the pending installments (`removed`) are replaced by `entries`: the
 *   installment numbers of the new count that no paid installment holds, at the new schedule's
 *   dates, sharing in cents what the new schedule costs minus what was already paid. `hasHistory`
 *   says whether anything was paid, so that the user is asked first.
 * - { refusal } when the paid part does not fit the new schedule.
 * @param {Object} stored
 * @param {DebtPlan} plan
 * @param {Entry[]} installments
 * @param {Entry[]} amortizations
 * @param {{ firstDueDateChanged?: boolean, newId: () => string }} options
 * @returns {{ refusal: string, kind?: undefined }
 *   | { refusal?: undefined, kind: 'details', debt: Debt, renamed: { installment: Entry, description: string, category: string }[] }
 *   | { refusal?: undefined, kind: 'schedule', debt: Debt, entries: Entry[], removed: Entry[], paid: Entry[], paidTotal: number, amortizedTotal: number, hasHistory: boolean }}
 */
export function planDebtEdit(stored, plan, installments, amortizations, { firstDueDateChanged = false, newId }) {
  const next = plan.debt;
  if (!scheduleShapeChanged(stored, next, { firstDueDateChanged })) {
    const debt = { ...stored, description: next.description, category: next.category };
    const renamed = installments.filter(isPendingInstallment).map((installment) => ({
      installment,
      description: `${next.description} (${installment.installmentNumber}/${stored.totalInstallments})`,
      category: next.category,
    }));
    return { kind: 'details', debt, renamed };
  }

  const paid = installments.filter((installment) => !isPendingInstallment(installment));
  const removed = installments.filter(isPendingInstallment);
  const paidTotal = sumAmounts(paid);
  const amortizedTotal = sumAmounts(amortizations);
  const alreadyPaid = roundToCents(paidTotal + amortizedTotal);
  const count = next.totalInstallments;
  const lastPaidNumber = paid.reduce((highest, installment) => Math.max(highest, Number(installment.installmentNumber) || 0), 0);
  if (lastPaidNumber > count) {
    return { refusal: `A parcela ${lastPaidNumber} já foi paga: o número de parcelas não pode ser menor que ${lastPaidNumber}.` };
  }
  const taken = new Set(paid.map((installment) => Number(installment.installmentNumber)));
  const numbers = Array.from({ length: count }, (_, index) => index + 1).filter((number) => !taken.has(number));
  const payable = payableTotal(next);
  const remaining = roundToCents(payable - alreadyPaid);
  if (remaining < 0) {
    return {
      refusal: `O novo valor a pagar (${formatCurrency(payable)}) é menor que o que já foi pago (${formatCurrency(alreadyPaid)}).`,
    };
  }
  if (numbers.length === 0 && remaining > 0) {
    return {
      refusal: `Todas as ${count} parcelas já foram pagas: para os ${formatCurrency(remaining)} que faltam, aumente o número de parcelas.`,
    };
  }
  if (numbers.length > 0 && toCents(remaining) < numbers.length) {
    return {
      refusal: `O que já foi pago (${formatCurrency(alreadyPaid)}) cobre o novo valor a pagar: diminua o número de parcelas.`,
    };
  }
  const share = alreadyPaid === 0 ? installmentAmountFor(next) : remaining / numbers.length;
  const amounts = splitInCents(remaining, numbers.length, share);
  const debt = { ...next, installmentAmount: amounts[0] ?? next.installmentAmount };
  const entries = numbers.map((number, index) =>
    installmentEntry(debt, {
      id: newId(),
      number,
      amount: amounts[index],
      date: plan.dueDates[number - 1],
    }),
  );
  return {
    kind: 'schedule',
    debt,
    entries,
    removed,
    paid,
    paidTotal,
    amortizedTotal,
    hasHistory: paid.length > 0 || amortizations.length > 0,
  };
}

/**
 * The entries of a debt over the ledger by what deleting the debt does to them: { pending,
 * settled, paid, amortizations }. The pending installments go, and so do those an amortization
 * brought to 0 or an early payment settled (`settled`: no money left an account through them);
 * the paid installments and the amortizations, whose money left an account, stay as ordinary
 * expenses (an early payment's entry is one already).
 */
export function debtEntriesByFate(data, debtId) {
  /** @type {{ pending: Entry[], settled: Entry[], paid: Entry[], amortizations: Entry[] }} */
  const fates = { pending: [], settled: [], paid: [], amortizations: [] };
  forEachMonthRecord(data, (monthRecord) => {
    for (const entry of monthRecord.expenses ?? []) {
      if (entry?.debtId !== debtId) continue;
      if (entry.isAmortization === true) fates.amortizations.push(entry);
      else if (isPendingInstallment(entry)) fates.pending.push(entry);
      else if (entry.settledByAmortization || entry.settledByAnticipation) fates.settled.push(entry);
      else fates.paid.push(entry);
    }
  });
  return fates;
}

/**
 * Through `log`: removes the debt's pending installments (and those an amortization or an early
 * payment settled) from the ledger and turns what was paid (installments, amortizations) into
 * ordinary expenses no longer tied to the debt, so that every account balance stays as it was.
 */
export function detachDebtEntries(data, debtId, log) {
  forEachMonthRecord(data, (monthRecord) => {
    const expenses = monthRecord.expenses;
    if (!Array.isArray(expenses)) return;
    for (let index = expenses.length - 1; index >= 0; index -= 1) {
      const entry = expenses[index];
      if (entry?.debtId !== debtId) continue;
      if (isRemovedWithDebt(entry)) {
        log.removeAt(expenses, index);
        continue;
      }
      log.remove(entry, 'debtId');
      log.remove(entry, 'isAmortization');
      if (entry.isFromInstallment === true) log.set(entry, 'isFromInstallment', false);
    }
  });
}
