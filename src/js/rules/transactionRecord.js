// An income or expense entry as the transaction form saves it: the record built from what the
// form says and the stored entry, and why a record must not be saved.

import { maskedValueToFloat, moneyLimitRefusal } from '../core/money.js';
import { monthOfDate } from './monthOfDate.js';
import { PENDING, RECEIVABLE, RECEIVED } from './entryStatus.js';
import { PAID_DATE, paidDateOnSave } from './paidDate.js';

export const INCOME = 'income';
export const EXPENSE = 'expense';

export const TRANSACTION_RECORD_MESSAGES = Object.freeze({
  noAccount: 'Por favor, selecione uma conta.',
  invalidAmount: 'Valor inválido.',
  invalidDate: 'Data inválida.',
  amortizationStaysPaid: 'Uma amortização já foi paga e não pode voltar a ficar pendente. Para desfazê-la, exclua-a.',
});

/** Tags typed as "a, , b" -> ["a", "b"]: split at commas, trimmed, empty parts dropped. */
export function splitTags(text) {
  return String(text ?? '')
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

/** Installments and recurring instances are generated: locked in the form, never copied or deleted alone. */
export function isGeneratedEntry(entry) {
  return entry?.isFromInstallment === true || entry?.isRecurring === true;
}

/**
 * The record the form saves. `stored` is the edited entry (null for a new one, which gets
 * `newId`); `form` holds what the form says: type, description, amountText, date, category,
 * accountId, tagsText, incomeStatus, paymentStatus, and which controls were locked
 * (amountLocked, dateLocked, categoryLocked), whose stored values are then kept;
 * `dateIsPaymentDate` says that the date control holds the payment date of a receivable;
 * `today` is the day an expense paid with a locked date was paid on.
 */
export function buildTransactionRecord(stored, form, newId) {
  const record = stored ? { ...stored } : { id: newId, isFromInstallment: false, isRecurring: false };
  if (form.type === INCOME) {
    // Receiving a receivable keeps the date it was due on; any other save drops that memory.
    const receivable = stored?.status === RECEIVABLE;
    if (receivable && form.incomeStatus === RECEIVED) record.originalDueDate = stored.date;
    else delete record.originalDueDate;
    // A receivable saved without being received keeps its due date: a payment date without a
    // payment means nothing.
    record.date = receivable && form.incomeStatus === RECEIVABLE && form.dateIsPaymentDate ? stored.date : form.date;
    record.status = form.incomeStatus;
  } else {
    if (!(stored && form.dateLocked)) record.date = form.date;
    // A recurring instance paid with a date in another month keeps its due date, so that its
    // own month still knows it has its instance.
    if (
      stored?.recurringExpenseId !== undefined &&
      !stored.recurringDueDate &&
      String(record.date).slice(0, 7) !== String(stored.date).slice(0, 7)
    ) {
      record.recurringDueDate = stored.date;
    }
    record.paymentStatus = form.paymentStatus;
    const paidDate = paidDateOnSave(stored, record, { dateLocked: Boolean(stored && form.dateLocked), today: form.today });
    if (paidDate) record[PAID_DATE] = paidDate;
    else delete record[PAID_DATE];
  }
  record.type = form.type;
  record.description = form.description;
  // An amortization's amount is what its debt's installments were lowered by: it stays as recorded.
  const amountKept = stored && (form.amountLocked || stored.isAmortization === true);
  record.amount = amountKept ? stored.amount : maskedValueToFloat(form.amountText);
  record.category = stored && form.categoryLocked ? stored.category : form.category;
  record.accountId = form.accountId;
  record.tags = splitTags(form.tagsText);
  return record;
}

/** The refusal message for a record the form must not save, or null when it may be saved. */
export function validateTransactionRecord(record) {
  if (!record.accountId) return TRANSACTION_RECORD_MESSAGES.noAccount;
  if (typeof record.amount !== 'number' || !(record.amount > 0)) return TRANSACTION_RECORD_MESSAGES.invalidAmount;
  const beyondLimit = moneyLimitRefusal(record.amount);
  if (beyondLimit) return beyondLimit;
  if (!monthOfDate(record.date)) return TRANSACTION_RECORD_MESSAGES.invalidDate;
  // Pending again, its money would go back to the account while the installments stay lowered.
  if (record.isAmortization === true && record.paymentStatus === PENDING)
    return TRANSACTION_RECORD_MESSAGES.amortizationStaysPaid;
  return null;
}
