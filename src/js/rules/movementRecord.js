// A transfer between accounts as its form saves it: why it must not be saved, and the accounts
// its form offers.

import { monthOfDate } from './monthOfDate.js';
import { formatCurrency, moneyLimitRefusal } from '../core/money.js';

export const MOVEMENT_RECORD_MESSAGES = Object.freeze({
  invalidFields: 'Preencha todos os campos com valores válidos.',
  sameAccount: 'A conta de origem e destino não podem ser a mesma.',
  tooFewAccounts: 'Cadastre 2 ou mais contas',
});

/**
 * The refusal message for what the form says ({ sourceAccountId, destinationAccountId,
 * amount, date }), or null when it may be saved. A date that is not a calendar date counts as
 * missing.
 */
export function validateMovement({ sourceAccountId, destinationAccountId, amount, date }) {
  if (!sourceAccountId || !destinationAccountId || !monthOfDate(date) || typeof amount !== 'number' || !(amount > 0)) {
    return MOVEMENT_RECORD_MESSAGES.invalidFields;
  }
  if (sourceAccountId === destinationAccountId) return MOVEMENT_RECORD_MESSAGES.sameAccount;
  return moneyLimitRefusal(amount);
}

/**
 * The options of the source and destination choices, and which account each starts on. With
 * fewer than two accounts both get the one empty, disabled option "Cadastre 2 ou mais contas".
 * Otherwise every account is offered; the source starts on the first and the destination on
 * the first account other than the source.
 */
export function movementAccountChoices(accounts, balanceOf) {
  if (accounts.length < 2) {
    const placeholder = [{ value: '', label: MOVEMENT_RECORD_MESSAGES.tooFewAccounts, disabled: true }];
    return { options: placeholder, sourceId: '', destinationId: '' };
  }
  const options = accounts.map((account) => ({
    value: account.id,
    label: `${account.name} (${formatCurrency(balanceOf(account.id))})`,
    disabled: false,
  }));
  const sourceId = accounts[0].id;
  const destinationId = accounts.find((account) => account.id !== sourceId)?.id ?? sourceId;
  return { options, sourceId, destinationId };
}
