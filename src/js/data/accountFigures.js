// Account figures read from the state: the current balance of an account (rules/accountBalance.js),
// the average monthly savings of the last six months (rules/monthlySavings.js), whether
// balances are shown, and finding an account by id. Balances are never stored; they are
// recounted on every call (the main page's redraw uses the ledger index instead, which gives
// the same values in one pass for all accounts).

import { appData } from './state.js';
import { accountBalance } from '../rules/accountBalance.js';
import { averageMonthlySavings } from '../rules/monthlySavings.js';

/**
 * Current balance of one account: its opening balance, plus received income, minus paid
 * expenses, minus movements out and plus movements in, over every stored month of every year
 * (no date cut-off). 0 for an id that names no account. Unrounded.
 */
export function calculateAccountBalance(accountId) {
  return accountBalance(appData, accountId);
}

/** Mean monthly result of the current calendar month and the five before it (averageMonthlySavings). */
export function calculateAverageMonthlySavings(today = new Date()) {
  return averageMonthlySavings(appData, today);
}

/** Balances are shown unless the setting says false (an absent setting reads as shown). */
export function areBalancesVisible(settings) {
  return settings?.balancesVisible !== false;
}

export function findAccount(accountId) {
  return (appData.settings?.accounts ?? []).find((account) => account.id === accountId) ?? null;
}
