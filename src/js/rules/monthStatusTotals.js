// A month's income and expenses split by what has happened: income received and still to
// receive, expenses paid and still to pay (each also apart for the installment category, which
// the month summary shows as debts). The month summary, the "Receitas vs. Despesas" chart and
// the month's CSV all take their figures from here, so they agree: the month's balance is what
// was received minus what was paid, and the projected balance adds what is still pending.
//
// An income counts as received when "Recebido" and pending when "A Receber"; an expense as paid
// when "Pago" or "Conciliado" and pending when "Pendente". Only amounts that are finite numbers
// are added up. Plain function: no page, no state.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { isCountableAmount } from './ledger.js';
import { isPaidExpense, isPendingExpense, isReceivableIncome, isReceivedIncome } from './entryStatus.js';

/**
 * { received, toReceive, paidExpenses, paidDebts, expensesToPay, debtsToPay, paid, toPay,
 * balance, projectedBalance } of one month record (a missing one counts as empty).
 */
export function monthStatusTotals(monthRecord) {
  let received = 0;
  let toReceive = 0;
  let paidExpenses = 0;
  let paidDebts = 0;
  let expensesToPay = 0;
  let debtsToPay = 0;
  for (const income of monthRecord?.income ?? []) {
    if (!income || !isCountableAmount(income.amount)) continue;
    if (isReceivedIncome(income)) received += income.amount;
    else if (isReceivableIncome(income)) toReceive += income.amount;
  }
  for (const expense of monthRecord?.expenses ?? []) {
    if (!expense || !isCountableAmount(expense.amount)) continue;
    const debt = expense.category === INSTALLMENT_SYSTEM_CATEGORY;
    if (isPaidExpense(expense)) {
      if (debt) paidDebts += expense.amount;
      else paidExpenses += expense.amount;
    } else if (isPendingExpense(expense)) {
      if (debt) debtsToPay += expense.amount;
      else expensesToPay += expense.amount;
    }
  }
  const paid = paidExpenses + paidDebts;
  const toPay = expensesToPay + debtsToPay;
  const balance = received - paid;
  return {
    received,
    toReceive,
    paidExpenses,
    paidDebts,
    expensesToPay,
    debtsToPay,
    paid,
    toPay,
    balance,
    projectedBalance: balance + toReceive - toPay,
  };
}
