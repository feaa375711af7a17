// The figures of paying a debt ahead of its schedule, apart from their windows: the early
// payment of the last pending installments at their present value, and an amortization that
// lowers every pending installment evenly. Plain functions over a debt and its installments
// (ordered by number, as getAllInstallmentsForDebt gives them).

import { calculatePresentValue } from './loanFormulas.js';
import { pendingAmount } from './debtFigures.js';
import { forEachMonthRecord } from './ledger.js';
import { PENDING, PAID } from './entryStatus.js';
import { roundToCents, splitInCents } from './cents.js';
import { formatCurrency } from '../core/money.js';

// An amount above the remaining balance by no more than this (float residue) is still accepted.
const AMORTIZATION_TOLERANCE = 0.001;

export const PAYMENT_MESSAGES = Object.freeze({
  noPending: 'Não há parcelas pendentes para antecipar.',
  invalidRate: 'Insira uma taxa de juros válida.',
  invalidFinal: 'Erro: Valor final da antecipação é inválido. Recalcule.',
  anticipated: 'Antecipação registrada com sucesso!',
  chooseAccount: 'Selecione a conta de onde o valor será debitado.',
  incorporated: 'Esta amortização já faz parte do parcelamento, que foi alterado depois dela, e não pode mais ser excluída.',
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

/** The installments an early-payment entry settled (they name it), over the whole ledger. */
export function installmentsSettledBy(data, entryId) {
  const settled = [];
  if (entryId == null) return settled;
  forEachMonthRecord(data, (monthRecord) => {
    for (const entry of monthRecord.expenses ?? []) {
      if (entry?.settledByAnticipation === entryId) settled.push(entry);
    }
  });
  return settled;
}

/**
 * The expense recorded for an early payment: paid in the current month from the chosen
 * account, for the discounted amount in cents (what leaves the account). It carries no debt:
 * the settled installments are marked paid without an account, so the money is counted once.
 */
export function anticipationEntry({ id, count, debt, amount, accountId, today }) {
  return {
    id,
    description: `Antecipação ${count} parcela(s) - ${debt.description ?? ''}`,
    amount: roundToCents(amount),
    date: today,
    category: debt.category,
    paymentStatus: PAID,
    accountId,
    isFromInstallment: false,
    isRecurring: false,
  };
}

/**
 * The account offered first for paying a debt: the one that paid its latest paid installment,
 * else the first account. A debt has no account of its own.
 */
export function defaultPayingAccountId(installments, accounts) {
  const known = new Set(accounts.map((account) => account.id));
  const paid = installments.filter((installment) => installment.paymentStatus !== PENDING && known.has(installment.accountId));
  const latest = paid.sort((a, b) => String(a.date).localeCompare(String(b.date))).pop();
  return latest?.accountId ?? accounts[0]?.id ?? '';
}

/** Remaining balance of a debt: the sum of its pending installments, to the cent. */
export function remainingBalance(debt, installments) {
  return pendingAmount(installments);
}

/**
 * An amortization of `amount` reais: { amount (rounded to cents), pending, newAmounts,
 * newInstallmentAmount } where the pending installments share what remains in cents (the last
 * one absorbing the rounding), or { refusal } for an amount that is not positive or exceeds the
 * remaining balance, which is the sum of the pending installments as the screen shows it. A
 * pending installment whose new amount is 0 is settled by the amortization.
 * @returns {{ refusal: string } | { refusal?: undefined, amount: number, pending: import('../core/stateTypes.js').Entry[], newAmounts: number[], newInstallmentAmount: number }}
 */
export function amortizationPlan(debt, installments, amount) {
  const pending = pendingInstallments(installments);
  const remaining = remainingBalance(debt, installments);
  const amortized = roundToCents(amount);
  if (Number.isNaN(amortized) || !(amortized > 0)) return { refusal: PAYMENT_MESSAGES.amountNotPositive };
  if (amortized > remaining + AMORTIZATION_TOLERANCE) {
    return { refusal: `O valor ${formatCurrency(amortized)} é maior que o saldo devedor (${formatCurrency(remaining)}).` };
  }
  const newAmounts = splitInCents(Math.max(0, remaining - amortized), pending.length);
  return {
    amount: amortized,
    pending,
    newAmounts,
    newInstallmentAmount: newAmounts[0] ?? 0,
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
    paymentStatus: PAID,
    accountId,
    debtId: debt.id,
    isAmortization: true,
  };
}

/**
 * The history entry that lets the amortization be reversed when its expense is deleted:
 * every installment pending before it with its amount then, and (`settledInstallmentIds`)
 * those it brought to 0 and so marked paid.
 * @param {{ expenseId: string, debt: Object, amount: number, today: string, pending: import('../core/stateTypes.js').Entry[], newAmounts?: number[] }} fields
 * @returns {import('../core/stateTypes.js').AmortizationHistoryEntry}
 */
export function amortizationHistoryEntry({ expenseId, debt, amount, today, pending, newAmounts = [] }) {
  return {
    expenseId,
    amount,
    date: today,
    previousInstallmentAmount: debt.installmentAmount,
    affectedInstallments: pending.map((installment) => ({ id: installment.id, amount: installment.amount })),
    settledInstallmentIds: pending.filter((_, index) => newAmounts[index] === 0).map((installment) => installment.id),
  };
}

/**
 * Why the amortization entry `expense` of `debt` cannot be deleted, or null when it can: only
 * the latest amortization may go; one whose lowered installments have been paid since may not
 * (a paid installment never changes its amount afterwards), nor one the debt no longer lists
 * (its schedule was generated again after it). `installmentsById` finds the debt's entries.
 */
export function amortizationDeletionRefusal(debt, expense, installmentsById, onlyLastMessage) {
  const history = Array.isArray(debt?.amortizationHistory) ? debt.amortizationHistory : [];
  const index = history.findIndex((item) => item?.expenseId === expense.id);
  if (index < 0) return debt ? PAYMENT_MESSAGES.incorporated : null;
  if (index !== history.length - 1) return onlyLastMessage;
  const record = history[index];
  const settled = new Set(record.settledInstallmentIds ?? []);
  const paidSince = (record.affectedInstallments ?? [])
    .map(({ id }) => installmentsById.get(id))
    .filter((installment) => installment && installment.paymentStatus !== PENDING && !settled.has(installment.id));
  if (paidSince.length === 0) return null;
  const numbers = paidSince.map((installment) => installment.installmentNumber).sort((a, b) => a - b);
  const which =
    numbers.length === 1
      ? `a parcela ${numbers[0]}, reduzida por ela, já foi paga`
      : `as parcelas ${numbers.slice(0, -1).join(', ')} e ${numbers[numbers.length - 1]}, reduzidas por ela, já foram pagas`;
  return `Não é possível excluir esta amortização: ${which}. Desfaça ${numbers.length === 1 ? 'esse pagamento' : 'esses pagamentos'} antes de excluí-la.`;
}
