// The record the card form saves, from what the form says, or why it must not be saved.

import { maskedValueToFloat, moneyLimitRefusal } from '../core/money.js';

export const CARD_RECORD_MESSAGES = Object.freeze({
  limitRequired: 'O limite do cartão é obrigatório e deve ser maior que zero.',
  nameAndDigitsRequired: 'Nome e 4 últimos dígitos são obrigatórios.',
  daysRequired: 'Dias de fechamento e vencimento são obrigatórios.',
  daysOutOfRange: 'Os dias de fechamento e vencimento devem ser números inteiros de 1 a 31.',
});

/**
 * The record the card form saves, from what the form says ({ id, name, bank, lastFour,
 * closingDay, dueDay, limitText }, texts as typed). A new card gets "cc-" and `now`.
 * Returns { record } or { refusal } with the message; the checks run in a fixed order
 * (limit, then name and digits, then days), the first that fails decides.
 */
export function buildCardRecord(form, now = Date.now()) {
  const name = String(form.name ?? '').trim();
  const bank = String(form.bank ?? '').trim();
  const lastFour = String(form.lastFour ?? '').replace(/\D/g, '');
  const closingDay = Number.parseInt(form.closingDay, 10);
  const dueDay = Number.parseInt(form.dueDay, 10);
  const limit = maskedValueToFloat(form.limitText ?? '');

  if (Number.isNaN(limit) || limit <= 0) return { refusal: CARD_RECORD_MESSAGES.limitRequired };
  const beyondLimit = moneyLimitRefusal(limit);
  if (beyondLimit) return { refusal: beyondLimit };
  if (name === '' || lastFour.length !== 4) return { refusal: CARD_RECORD_MESSAGES.nameAndDigitsRequired };
  if (Number.isNaN(closingDay) || Number.isNaN(dueDay) || closingDay < 1 || dueDay < 1)
    return { refusal: CARD_RECORD_MESSAGES.daysRequired };
  // The form's own range stops these; a value that gets past it (31,5 or 40) must not be stored.
  if (!isDayOfMonth(form.closingDay) || !isDayOfMonth(form.dueDay)) return { refusal: CARD_RECORD_MESSAGES.daysOutOfRange };

  return { record: { id: form.id || `cc-${now}`, name, bank, lastFour, closingDay, dueDay, limit } };
}

function isDayOfMonth(text) {
  const number = Number(String(text ?? '').trim());
  return Number.isInteger(number) && number >= 1 && number <= 31;
}
