// The page's forms refuse in their own Portuguese words, never with the browser's tooltip. The
// browser's check of the fields (required, a number's limits) still stops the submit; its
// bubble, which speaks the browser's language, is replaced by a status message.
//
// A form whose handler has its own message for incomplete fields names it here, so that the
// same mistake gets the same words whichever check sees it first; a field may have its own
// message; any other field gets one built from its label. Features add their lines.

import { showStatus } from './utils.js';

const FORM_REFUSAL_MESSAGES = {
  movementForm: 'Preencha todos os campos com valores válidos.',
  recurringExpenseForm: 'Preencha todos os campos obrigatórios corretamente.',
};

const FIELD_REFUSAL_MESSAGES = {
  transactionAccount: 'Por favor, selecione uma conta.',
  amount: 'Valor inválido.',
  date: 'Data inválida.',
  newAccountBalance: 'Por favor, insira um valor de saldo real válido.',
};

const FALLBACK_MESSAGE = 'Preencha todos os campos obrigatórios corretamente.';
const REFUSAL_DURATION = 3000;

/** The message for a field the browser found invalid. */
export function refusalMessageFor(control) {
  // A field that checks its own text (a date field) says what is wrong with it, by its name.
  if (control?.validity?.customError && control.validationMessage) return control.validationMessage;
  const formMessage = FORM_REFUSAL_MESSAGES[control?.form?.id];
  if (formMessage) return formMessage;
  const fieldMessage = FIELD_REFUSAL_MESSAGES[control?.id];
  if (fieldMessage) return fieldMessage;
  const label = control?.labels?.[0]?.textContent.replace(/\s+/g, ' ').trim();
  return label ? `Preencha o campo "${label}" corretamente.` : FALLBACK_MESSAGE;
}

/**
 * Replaces the browser's refusal bubbles of every form in `root` by status messages: one
 * message per refused submit, for the first invalid field, which gets the focus.
 */
export function installFormRefusalMessages(root = document) {
  root.addEventListener(
    'invalid',
    (event) => {
      // Only form controls fire "invalid".
      const control = /** @type {HTMLInputElement} */ (event.target);
      event.preventDefault();
      const firstInvalid = control.form
        ? [.../** @type {Iterable<HTMLInputElement>} */ (control.form.elements)].find(
            (field) => field.willValidate && !field.validity.valid,
          )
        : control;
      if (firstInvalid !== control) return;
      showStatus(refusalMessageFor(control), REFUSAL_DURATION, true);
      control.focus?.();
    },
    true,
  );
}
