// Debts paid in installments, read from the state: a debt by id, its installments as stored in
// the ledger and the total of liabilities. The figures are recomputed from the ledger on every
// call (rules/debtFigures.js); the main page's redraw uses the ledger index, which gives the
// same installment lists in one pass for all debts.

import { appData } from './state.js';
import { installmentsOfDebt, sumLiabilities } from '../rules/debtFigures.js';

/** The debt record of settings.debts with this id, or null. */
export const findDebt = (debtId) => (appData.settings?.debts ?? []).find((debt) => debt?.id === debtId) ?? null;

/** The stored installment entries of a debt, ordered by installment number. */
export const getAllInstallmentsForDebt = (debtId) => installmentsOfDebt(appData, debtId);

/** Total of liabilities: what remains to be paid on all debts. */
export function calculateTotalLiabilities() {
  return sumLiabilities(appData.settings?.debts ?? [], getAllInstallmentsForDebt);
}
