// A yield the bank credited, as its form saves it: the values read, or why they must not be
// saved, and the income entry it becomes.

import { monthOfDate } from './monthOfDate.js';
import { maskedValueToFloat, moneyLimitRefusal } from '../core/money.js';
import { RECEIVED } from './entryStatus.js';

export const YIELD_CATEGORY = 'Rendimentos';

export const YIELD_ENTRY_MESSAGES = Object.freeze({
  invalid: 'Por favor, preencha todos os campos corretamente.',
});

/**
 * Reads the yield form's values ({ accountId, amountText, date }): { yieldForm: { accountId,
 * amount, date } } or { refusal } when a field is missing, the amount is not above zero or it
 * is beyond the app's ceiling.
 * @returns {{ yieldForm: { accountId: string, amount: number, date: string }, refusal?: undefined } | { refusal: string, yieldForm?: undefined }}
 */
export function readYieldForm({ accountId, amountText, date }) {
  const amount = maskedValueToFloat(amountText);
  const beyondLimit = moneyLimitRefusal(amount);
  if (beyondLimit) return { refusal: beyondLimit };
  if (!accountId || !Number.isFinite(amount) || amount <= 0 || !monthOfDate(date))
    return { refusal: YIELD_ENTRY_MESSAGES.invalid };
  return { yieldForm: { accountId, amount, date } };
}

/** The income entry of a yield credited to `account`. */
export function buildYieldEntry({ id, account, amount, date }) {
  return {
    id,
    description: `Rendimento - ${account.name ?? ''}`,
    amount,
    date,
    category: YIELD_CATEGORY,
    accountId: account.id,
    status: RECEIVED,
  };
}
