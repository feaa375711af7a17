// The figures of paying a debt ahead of its schedule, apart from their windows: the early
// payment of the last pending installments at their present value, and an amortization that
// lowers every pending installment evenly. Plain functions over a debt and its installments
// (ordered by number, as getAllInstallmentsForDebt gives them).

import { calculatePresentValue } from './loanFormulas.js';
import { formatCurrency } from '../ui/utils.js';

const PENDING = 'Pendente';
// An amount above the remaining balance by no more than this (float residue) is still accepted.
const AMORTIZATION_TOLERANCE = 0.001;

export const PAYMENT_MESSAGES = Object.freeze({
  noPending: 'Não há parcelas pendentes para antecipar.',
  invalidRate: 'Insira uma taxa de juros válida.',
  invalidFinal: 'Erro: Valor final da antecipação é inválido. Recalcule.',
  anticipated: 'Antecipação registrada com sucesso!',
  chooseAccount: 'Selecione a conta de onde o valor será debitado.',
  amountNotPositive: 'O valor da amortização deve ser positivo.',
  amortized: 'Amortização registrada e parcelas recalculadas!',
});

export const pendingInstallments = (installments) => installments.filter((installment) => installment.paymentStatus === PENDING);

/** The last `count` pending installments: early payment starts from the last one and works backwards. */
export function lastPendingInstallments(installments, count) {
  const pending = pendingInstallments(installments);
  return count > 0 ? pending.slice(-count) : [];
}

/** Calendar months from today's month to the due date's month (days play no part); never below 0. */
export function monthsAhead(dueDate, todayIso) {
  const [dueYear, dueMonth] = String(dueDate).split('-').map(Number);
  const [year, month] = String(todayIso).split('-').map(Number);
  const months = (dueYear - year) * 12 + (dueMonth - month);
  return Number.isFinite(months) && months > 0 ? months : 0;
}

/**
 * Early payment of the last `count` pending installments at `rate` percent a month:
 * { settled, nominal, final, discount }, or { refusal } for a rate that is not above 0.
 */
export function anticipationFigures(installments, count, rate, todayIso) {
  if (typeof rate !== 'number' || !(rate > 0) || !Number.isFinite(rate)) return { refusal: PAYMENT_MESSAGES.invalidRate };
  const settled = lastPendingInstallments(installments, count);
  let nominal = 0;
  let final = 0;
  for (const installment of settled) {
    nominal += installment.amount;
    final += calculatePresentValue(installment.amount, rate, monthsAhead(installment.date, todayIso));
  }
  return { settled, nominal, final, discount: nominal - final };
}

/** The expense recorded for an early payment: paid, in the current month, without account or debt. */
export function anticipationEntry({ id, count, debt, amount, today }) {
  return {
    id,
    description: `Antecipação ${count} parcela(s) - ${debt.description ?? ''}`,
    amount,
    date: today,
    category: debt.category,
    paymentStatus: 'Pago',
    isFromInstallment: false,
    isRecurring: false,
  };
}

const roundToCents = (value) => Math.round(value * 100) / 100;

/** Remaining balance of a debt: its pending installments times its installment amount. */
export function remainingBalance(debt, installments) {
  return pendingInstallments(installments).length * debt.installmentAmount;
}

/**
 * An amortization of `amount` reais: { amount (rounded to cents), pending, newInstallmentAmount }
 * where the pending installments share what remains evenly, or { refusal } for an amount that
 * is not positive or exceeds the remaining balance (beyond 0,001).
 */
export function amortizationPlan(debt, installments, amount) {
  const pending = pendingInstallments(installments);
  const remaining = roundToCents(pending.length * debt.installmentAmount);
  const amortized = roundToCents(amount);
  if (Number.isNaN(amortized) || !(amortized > 0)) return { refusal: PAYMENT_MESSAGES.amountNotPositive };
  if (amortized > remaining + AMORTIZATION_TOLERANCE) {
    return { refusal: `O valor ${formatCurrency(amortized)} é maior que o saldo devedor (${formatCurrency(remaining)}).` };
  }
  return {
    amount: amortized,
    pending,
    newInstallmentAmount: pending.length > 0 ? (remaining - amortized) / pending.length : 0,
  };
}

/** The expense recorded for an amortization: paid from the chosen account, linked to the debt. */
export function amortizationEntry({ id, debt, amount, accountId, today }) {
  return {
    id,
    description: `Amortização: "${debt.description ?? ''}"`,
    amount,
    date: today,
    category: debt.category,
    paymentStatus: 'Pago',
    accountId,
    debtId: debt.id,
    isAmortization: true,
  };
}

/** The history entry that lets the amortization be reversed when its expense is deleted. */
export function amortizationHistoryEntry({ expenseId, debt, amount, today, pending }) {
  return {
    expenseId,
    amount,
    date: today,
    previousInstallmentAmount: debt.installmentAmount,
    affectedInstallments: pending.map((installment) => ({ id: installment.id, amount: installment.amount })),
  };
}
