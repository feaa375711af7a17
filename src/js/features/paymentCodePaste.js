// A boleto or Pix code pasted into the expense form's description fills the expense: the
// amount, the due date (boleto, then kept pending so it shows among the month's reminders) or
// the payee as description (Pix), and the category: from the segment of a utility or tax slip,
// else through the usual suggestion. The user checks and saves as always. A code that fails a
// check fills nothing and says what is wrong.

import { ui } from '../ui/uiElements.js';
import { readPaymentCode, looksLikePaymentCode, utilitySlipCategory } from '../rules/paymentCodes.js';
import { formatFloatForMaskedInput, formatCurrency } from '../core/money.js';
import { formatDateForDisplay } from '../core/dates.js';
import { showStatus } from '../ui/utils.js';
import { PENDING } from '../rules/entryStatus.js';

const PASTE_HINT = 'Ex.: Conta de luz — ou cole um boleto ou código Pix';

const DESCRIPTION_OF_KIND = { boleto: 'Boleto', arrecadacao: 'Conta de consumo ou tributo' };

/** What a read code puts into the form's fields (null: leave the field as it is). */
function formFillOf(code) {
  return {
    description: code.kind === 'pix' ? code.payee : DESCRIPTION_OF_KIND[code.kind],
    amount: code.amount === null ? null : formatFloatForMaskedInput(code.amount),
    date: code.dueDate,
    pending: code.dueDate !== null,
  };
}

/** The confirmation shown once a code filled the form. */
function filledMessage(code) {
  const details = [
    code.dueDate ? `vencimento ${formatDateForDisplay(code.dueDate)}` : null,
    code.amount === null ? 'digite o valor' : `valor ${formatCurrency(code.amount)}`,
  ].filter(Boolean);
  return `${code.kind === 'pix' ? 'Código Pix lido' : 'Boleto lido'}: ${details.join(', ')}. Confira e salve.`;
}

const isExpenseForm = () => ui.transactionTypeInternal?.value === 'expense';

function setField(element, value) {
  if (!element || element.readOnly || value === null || value === undefined) return;
  element.value = value;
}

function fillFrom(code) {
  const fill = formFillOf(code);
  setField(ui.amountInputEl, fill.amount);
  setField(ui.dateInputEl, fill.date);
  if (fill.pending && ui.paymentStatus && !ui.paymentStatus.disabled) ui.paymentStatus.value = PENDING;
  setField(ui.descriptionInputEl, fill.description);
  // A utility or tax slip says what it pays (water, power, a fine...); any other code leaves the
  // category to the description's own listener, which suggests it as for a typed description.
  const select = ui.categorySelectEl;
  const offered = select ? [...select.options].map((option) => option.value) : [];
  const category = select && !select.disabled ? utilitySlipCategory(code, offered) : null;
  if (select && category !== null) select.value = category;
  else ui.descriptionInputEl?.dispatchEvent(new Event('input', { bubbles: true }));
}

function onPaste(event) {
  const field = event.currentTarget;
  if (!isExpenseForm() || field.readOnly) return;
  const text = event.clipboardData?.getData('text') ?? '';
  if (!looksLikePaymentCode(text)) return;
  event.preventDefault();
  const code = readPaymentCode(text);
  if (!code.ok) {
    showStatus(code.message, 5000, true);
    return;
  }
  fillFrom(code);
  showStatus(filledMessage(code), 4000);
}

/** Wires the description field once, at boot. */
export function setupPaymentCodePaste() {
  const description = ui.descriptionInputEl;
  if (!description) return;
  description.addEventListener('paste', onPaste);
  description.addEventListener('focus', () => {
    description.placeholder = isExpenseForm() ? PASTE_HINT : '';
  });
}
