// The recurring expense's template as its form saves it, or why it must not be saved.

import { maskedValueToFloat, moneyLimitRefusal } from '../core/money.js';

export const RECURRING_TEMPLATE_MESSAGES = Object.freeze({
  invalidFields: 'Preencha todos os campos obrigatórios corretamente.',
  endBeforeStart: 'A Data de Fim não pode ser anterior à Data de Início.',
});

/**
 * Reads the template's fields from the form's texts and checks them. Gives { template } (without
 * id) or { error } with the message to show.
 */
export function readRecurringTemplate({ description, amount, dueDay, category, startDate, endDate }) {
  const template = {
    description: String(description ?? '').trim(),
    amount: maskedValueToFloat(amount),
    dueDay: Number.parseInt(String(dueDay ?? ''), 10),
    category: category ?? '',
    startDate: startDate ?? '',
    endDate: endDate ? endDate : null,
  };
  const amountOk = Number.isFinite(template.amount) && template.amount > 0;
  const dayOk = Number.isInteger(template.dueDay) && template.dueDay >= 1 && template.dueDay <= 31;
  if (template.description === '' || template.startDate === '' || !amountOk || !dayOk) {
    return { error: RECURRING_TEMPLATE_MESSAGES.invalidFields };
  }
  if (template.endDate !== null && template.endDate < template.startDate)
    return { error: RECURRING_TEMPLATE_MESSAGES.endBeforeStart };
  const beyondLimit = moneyLimitRefusal(template.amount);
  if (beyondLimit) return { error: beyondLimit };
  return { template };
}
