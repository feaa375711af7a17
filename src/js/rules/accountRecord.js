// The record the account form saves, from what the form says, or why it must not be saved.

import { maskedValueToFloat, moneyLimitRefusal, moneyTextProblem } from '../core/money.js';

export const ACCOUNT_RECORD_MESSAGES = Object.freeze({
  nameRequired: 'O nome da conta é obrigatório.',
});

export const DEFAULT_ACCOUNT_TYPE = 'checking';

/** Yields may be recorded only on savings and investment accounts. */
export function allowsYields(type) {
  return type === 'savings' || type === 'investment';
}

/**
 * The record the account form saves, from what the form says ({ id, name, balanceText, type,
 * yieldsChecked }): a new account gets "acc-" and `now` in milliseconds. Returns { record }
 * or { refusal } with the message to show.
 * @returns {{ record: import('../core/stateTypes.js').Account, refusal?: undefined } | { refusal: string, record?: undefined }}
 */
export function buildAccountRecord(form, now = Date.now()) {
  const name = String(form.name ?? '').trim();
  if (name === '') return { refusal: ACCOUNT_RECORD_MESSAGES.nameRequired };
  const balance = maskedValueToFloat(form.balanceText);
  if (Number.isNaN(balance)) return { refusal: moneyTextProblem(form.balanceText, { signed: true }) };
  const beyondLimit = moneyLimitRefusal(balance);
  if (beyondLimit) return { refusal: beyondLimit };
  const type = form.type || DEFAULT_ACCOUNT_TYPE;
  return {
    record: {
      id: form.id || `acc-${now}`,
      name,
      balance,
      type,
      yieldsEnabled: allowsYields(type) && form.yieldsChecked === true,
    },
  };
}
