// The page's money fields: text fields where an amount is typed the Brazilian way, as in a
// spreadsheet in Portuguese ("150" is R$ 150,00, "89,9" is R$ 89,90, "1.234,56" and "1234,56"
// are R$ 1.234,56, a pasted "R$ 1.234,56" too), read by the one reader of core/money.js
// (readMoneyText, maskedValueToFloat).
//
// - While the user types, the text stays exactly as typed: nothing is rewritten under the caret.
// - A text that is no amount (two commas, letters, three decimals, a dot that does not group
//   thousands, a minus where the field takes none, an amount beyond the ceiling) makes the
//   field invalid with a message that says how to type it, so its form is refused by the
//   page's refusal messages (formRefusals.js) before any handler reads it, never guessed.
// - Once the field is left, an amount is shown in the Brazilian format (150 -> 150,00).
// - A field holding no amount is empty (its placeholder says 0,00); a click or a Tab into a
//   field holding an amount selects it, so typing replaces it.
//
// `field.value` is still the field's text, read and written as before (a text set by the code
// is checked at once); the forms read it with maskedValueToFloat.

import { formatFloatForMaskedInput, moneyTextProblem, readMoneyText } from '../core/money.js';
import { fieldName } from './dateField.js';

const MONEY_PLACEHOLDER = '0,00';

// An input's own value accessors, beneath the ones the field puts on the element: every input has them.
const nativeValue = (input) =>
  /** @type {{ get: () => string, set: (value: string) => void }} */ (
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value') ??
      Object.getOwnPropertyDescriptor(globalThis.HTMLInputElement.prototype, 'value')
  );

// The check of each field, run again after its form is reset (a reset does not go through `value`).
const checks = new WeakMap();
let resetsWatched = false;

function watchResets(doc) {
  if (resetsWatched || !doc) return;
  resetsWatched = true;
  doc.addEventListener(
    'reset',
    (event) => {
      const form = event.target;
      // The reset puts the default texts back after its event.
      setTimeout(() => {
        for (const field of form?.querySelectorAll?.('input[data-money-field-ready]') ?? []) checks.get(field)?.();
      }, 0);
    },
    true,
  );
}

/**
 * Makes a text input a money field (once). `signed`: the field takes a negative amount (a
 * balance, or a budget whose own check refuses it in its words); other fields refuse a minus.
 * Returns the input.
 */
export function installMoneyField(input, { signed = input?.dataset?.moneyField === 'signed' } = {}) {
  if (!input || input.dataset.moneyFieldReady === 'true') return input;
  const native = nativeValue(input);
  const text = () => native.get.call(input);
  const setText = (value) => native.set.call(input, value);
  const problem = () => moneyTextProblem(text(), { fieldName: fieldName(input), signed });
  const check = () => {
    const message = problem();
    input.setCustomValidity(message);
    if (!message) input.removeAttribute('aria-invalid');
    return message;
  };

  input.type = 'text';
  input.inputMode = 'decimal';
  input.autocomplete = 'off';
  if (!input.placeholder) input.placeholder = MONEY_PLACEHOLDER;
  input.dataset.moneyFieldReady = 'true';
  checks.set(input, check);
  watchResets(input.ownerDocument);

  Object.defineProperty(input, 'value', {
    configurable: true,
    enumerable: true,
    get() {
      return text();
    },
    set(value) {
      setText(String(value ?? ''));
      check();
    },
  });

  // Typing: only the check, the text is the user's.
  input.addEventListener('input', check);
  // Left: an amount is shown the Brazilian way; a text that is none stays as typed, marked.
  input.addEventListener('change', () => {
    if (check()) {
      input.setAttribute('aria-invalid', 'true');
      return;
    }
    const { amount } = readMoneyText(text());
    if (amount !== null) setText(formatFloatForMaskedInput(amount));
  });
  input.addEventListener('invalid', () => input.setAttribute('aria-invalid', 'true'));

  // Entering the field selects the amount it holds. A click places the caret when the mouse
  // button is released, after the focus: the amount is selected again then, once.
  const selectAmount = () => {
    if (text() !== '') input.select();
  };
  let selectOnRelease = false;
  input.addEventListener('mousedown', () => {
    selectOnRelease = input.ownerDocument.activeElement !== input;
  });
  input.addEventListener('focus', selectAmount);
  input.addEventListener('mouseup', (event) => {
    if (!selectOnRelease) return;
    selectOnRelease = false;
    if (text() === '') return;
    event.preventDefault();
    selectAmount();
  });

  check();
  return input;
}

/** Makes every `input[data-money-field]` under `root` a money field ("signed" takes a minus). */
export function installMoneyFields(root = document) {
  for (const input of root.querySelectorAll('input[data-money-field]')) installMoneyField(input);
}
