// The statuses of the ledger's entries, as stored: an income is received ("Recebido") or still
// to receive ("A Receber"); an expense is pending ("Pendente"), paid ("Pago") or reconciled
// ("Conciliado", the status of a balance adjustment). An expense counts as paid when it is paid
// or reconciled.

export const RECEIVED = 'Recebido';
export const RECEIVABLE = 'A Receber';
export const PENDING = 'Pendente';
export const PAID = 'Pago';
export const RECONCILED = 'Conciliado';

/** @param {{ status?: string }} income @returns {boolean} */
export const isReceivedIncome = (income) => income.status === RECEIVED;

/** @param {{ status?: string }} income @returns {boolean} */
export const isReceivableIncome = (income) => income.status === RECEIVABLE;

/** @param {{ paymentStatus?: string }} expense @returns {boolean} */
export const isPaidExpense = (expense) => expense.paymentStatus === PAID || expense.paymentStatus === RECONCILED;

/** @param {{ paymentStatus?: string }} expense @returns {boolean} */
export const isPendingExpense = (expense) => expense.paymentStatus === PENDING;
