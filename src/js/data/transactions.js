// Income and expense entries: finding them, the transaction form in its modes (add, edit,
// copy, payment of a pending expense, receipt of a receivable), saving with placement in the
// month of the entry's date, quick pay, copy, delete (with the reversal of a debt
// amortization) and the balance adjustment of an account.
//
// The record the form saves and its refusals are rules (rules/transactionRecord.js), as is the
// adjustment of a balance (rules/balanceAdjustment.js); placement, month moves and the
// amortization reversal are plain functions over appData, apart from the form code below them.

import { months } from '../core/config.js';
import { monthOfCheckedDate, monthOfDate } from '../rules/monthOfDate.js';
import {
  buildTransactionRecord,
  EXPENSE,
  INCOME,
  isGeneratedEntry,
  TRANSACTION_RECORD_MESSAGES,
  validateTransactionRecord,
} from '../rules/transactionRecord.js';
import { balanceAdjustmentFor, buildAdjustmentEntry } from '../rules/balanceAdjustment.js';
import { appData, currentMonth } from './state.js';
import { yearBucketKeys } from '../rules/stateLayout.js';
import { PENDING, RECEIVABLE, RECEIVED } from '../rules/entryStatus.js';
import { PAID_DATE } from '../rules/paidDate.js';
import { otherMonthNotice } from '../rules/otherMonthNotice.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { calculateAccountBalance } from './accountFigures.js';
import { suggestCategoryWhileTyping } from './categories.js';
import { applyLoggedAndSave } from './savedChange.js';
import { moveEntryToTrash } from '../rules/trash.js';

/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {{ yearKey: string, monthName: string, type: string }} EntryLocation */
import { deletionNaming } from '../rules/changeLabels.js';
import { amortizationDeletionRefusal, installmentsSettledBy } from '../rules/earlyPayment.js';
import { ui } from '../ui/uiElements.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { openMonth } from '../ui/openMonth.js';
import { maskedValueToFloat, formatFloatForMaskedInput, formatCurrency, moneyLimitRefusal } from '../core/money.js';
import { formatDateForDisplay, getTodayLocalISOString } from '../core/dates.js';
import { showStatus, closeModal, openConfirmationModal, generateId, setHidden, setValue } from '../ui/utils.js';

const LIST_OF_TYPE = { [INCOME]: 'income', [EXPENSE]: 'expenses' };

const MODE_ADD_EDIT = 'add_edit';
const MODE_PAYMENT = 'reconcile';

// The button of the message after an entry is saved into another month than the one on screen.
export const OPEN_MONTH_LABEL = 'Abrir o mês';

export const MESSAGES = Object.freeze({
  ...TRANSACTION_RECORD_MESSAGES,
  originalNotFound: 'Erro: Transação original não encontrada.',
  updated: 'Transação atualizada!',
  added: 'Transação adicionada!',
  expenseNotFound: 'Erro: Despesa não encontrada para conciliação.',
  copyFailed: 'Erro ao tentar copiar transação.',
  copyRefused: 'Não é possível copiar uma despesa gerada automaticamente.',
  copied: 'Transação copiada. Ajuste os dados e salve.',
  deleteRefused: 'Não é possível excluir uma ocorrência individual. Use a tela de gerenciamento.',
  onlyLastAmortization: 'Erro: Apenas a última amortização pode ser excluída para manter a integridade dos cálculos.',
  amortizationReversed: 'Amortização estornada e parcelas restauradas.',
  anticipationReversed: 'Antecipação excluída: as parcelas quitadas por ela voltaram a ficar pendentes.',
  deleted: 'Transação excluída.',
  invalidRealBalance: 'Por favor, insira um valor de saldo real válido.',
  accountNotFound: 'Erro: Conta não encontrada.',
  noAdjustmentNeeded: 'O saldo real informado é o mesmo do sistema. Nenhum ajuste necessário.',
});

// ---------------------------------------------------------------------------------------------
// Finding, placing and reversing entries

/**
 * Looks an entry up by id in the given type ("income" or "expense"), or in income and then
 * expenses when no type is given, walking the years in ascending order and the months in
 * calendar order. Returns { transaction, location: { yearKey, monthName, type } }, or nulls.
 * @param {unknown} transactionId
 * @param {string} [type]
 * @returns {{ transaction: Entry, location: EntryLocation } | { transaction: null, location: null }}
 */
export function findTransactionById(transactionId, type) {
  const types = type ? [type] : [INCOME, EXPENSE];
  const yearKeys = yearBucketKeys(appData).sort((a, b) => Number(a) - Number(b));
  for (const entryType of types) {
    const listKey = LIST_OF_TYPE[entryType];
    if (!listKey) continue;
    for (const yearKey of yearKeys) {
      for (const monthName of months) {
        const list = appData[yearKey]?.[monthName]?.[listKey];
        const transaction = Array.isArray(list) ? list.find((entry) => entry?.id === transactionId) : undefined;
        if (transaction) return { transaction, location: { yearKey, monthName, type: entryType } };
      }
    }
  }
  return { transaction: null, location: null };
}

/**
 * Puts a record into the month of its date, through `log`: prepares that month (with its
 * recurring instances), takes the record out of the month it lay in before when that is
 * another one, then replaces the entry with the same id or appends it. Returns the new
 * location.
 */
export function placeTransaction(record, type, previousLocation, log) {
  const target = monthOfDate(record.date);
  if (!target) throw new RangeError(`Data inválida: ${record.date}`);
  const listKey = LIST_OF_TYPE[type];
  initializeYearAndMonthStructure(target.yearKey, target.monthName);

  const movedAway =
    previousLocation && (previousLocation.yearKey !== target.yearKey || previousLocation.monthName !== target.monthName);
  if (movedAway) {
    const oldList = appData[previousLocation.yearKey]?.[previousLocation.monthName]?.[listKey];
    removeById(oldList, record.id, log);
  }

  const list = appData[target.yearKey][target.monthName][listKey];
  const index = list.findIndex((entry) => entry?.id === record.id);
  if (index >= 0) log.set(list, index, record);
  else log.push(list, record);
  return { ...target, type };
}

function removeById(list, id, log) {
  if (!Array.isArray(list)) return;
  const index = list.findIndex((entry) => entry?.id === id);
  if (index >= 0) log.removeAt(list, index);
}

const listOf = (location, listKey) => appData[location.yearKey]?.[location.monthName]?.[listKey] ?? null;

function expensesById() {
  const byId = new Map();
  for (const yearKey of yearBucketKeys(appData)) {
    for (const monthName of months) {
      for (const entry of appData[yearKey]?.[monthName]?.expenses ?? []) {
        if (entry && !byId.has(entry.id)) byId.set(entry.id, entry);
      }
    }
  }
  return byId;
}

const debtOf = (expense) => (appData.settings?.debts ?? []).find((candidate) => candidate?.id === expense.debtId) ?? null;

/**
 * Why the amortization entry cannot be deleted (an older one, one whose lowered installments
 * were paid since, one the debt no longer lists), or null.
 */
export function amortizationDeletionRefusalOf(expense) {
  return amortizationDeletionRefusal(debtOf(expense), expense, expensesById(), MESSAGES.onlyLastAmortization);
}

/**
 * Undoes the debt side of an amortization entry before it is deleted, through `log`. Only the latest amortization of a debt may go, and only while the
 * installments it lowered are still pending: its history entry is dropped, the debt's
 * installment amount and the amounts of those installments come back, and the ones it had
 * settled are pending again. Returns "reversed", "refused" (nothing changed) or "none" (debt
 * gone or without history).
 */
export function reverseAmortization(expense, log) {
  const debt = debtOf(expense);
  const history = debt?.amortizationHistory;
  if (!Array.isArray(history) || history.length === 0) return 'none';
  const byId = expensesById();
  if (amortizationDeletionRefusal(debt, expense, byId, MESSAGES.onlyLastAmortization)) return 'refused';
  const last = history[history.length - 1];

  log.removeAt(history, history.length - 1);
  log.set(debt, 'installmentAmount', last.previousInstallmentAmount);
  const settled = new Set(last.settledInstallmentIds ?? []);
  for (const { id, amount } of last.affectedInstallments ?? []) {
    const installment = byId.get(id);
    if (!installment) continue;
    log.set(installment, 'amount', amount);
    if (settled.has(id) && installment.settledByAmortization === expense.id) {
      log.set(installment, 'paymentStatus', PENDING);
      log.remove(installment, 'settledByAmortization');
      log.remove(installment, PAID_DATE);
    }
  }
  return 'reversed';
}

// ---------------------------------------------------------------------------------------------
// The transaction form

const wiredElements = new WeakSet();

// The receipt of a receivable: the date control holds the payment date (today at first) while
// the status says received or has not been changed; choosing "A Receber" shows the due date
// there instead, which may then be changed. Null when the form is not receiving.
/** @type {{ dueDate: string, paymentDate: string, dueDateShown: boolean } | null} */
let receipt = null;

// Listeners the form needs once per element: the suggestion while typing a description and
// the date label that follows the income status.
function wireFormOnce() {
  suggestCategoryWhileTyping(ui.descriptionInputEl, ui.categorySelectEl, () => ui.transactionTypeInternal?.value);
  const incomeStatus = ui.incomeStatus;
  if (incomeStatus && !wiredElements.has(incomeStatus)) {
    wiredElements.add(incomeStatus);
    incomeStatus.addEventListener('change', () => {
      if (ui.transactionTypeInternal?.value !== INCOME) return;
      const dueDateShown = incomeStatus.value === RECEIVABLE;
      if (receipt && ui.dateInputEl && dueDateShown !== receipt.dueDateShown) {
        if (dueDateShown) receipt.paymentDate = ui.dateInputEl.value;
        else receipt.dueDate = ui.dateInputEl.value;
        ui.dateInputEl.value = dueDateShown ? receipt.dueDate : receipt.paymentDate;
        receipt.dueDateShown = dueDateShown;
      }
      if (ui.dateInputLabelText) ui.dateInputLabelText.textContent = dueDateShown ? 'Data de Vencimento' : 'Data do Recebimento';
    });
  }
}

function lockEntryFields({ descriptionAndAmount, date, category }) {
  if (ui.descriptionInputEl) ui.descriptionInputEl.readOnly = descriptionAndAmount;
  if (ui.amountInputEl) ui.amountInputEl.readOnly = descriptionAndAmount;
  if (ui.dateInputEl) ui.dateInputEl.readOnly = date;
  if (ui.categorySelectEl) ui.categorySelectEl.disabled = category;
}

function fillChoice(select, options) {
  if (!select) return;
  select.replaceChildren(
    ...options.map(({ value, label }) => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = label;
      return option;
    }),
  );
}

// Selects `value`; a value that is not offered (a category removed from the list, the
// adjustment category) is added, so that saving an edit does not silently change it.
function selectOrAdd(select, value) {
  if (!select || value === undefined || value === null || value === '') return;
  if (![...select.options].some((option) => option.value === value)) {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = value;
    select.append(option);
  }
  select.value = value;
}

function accountChoiceLabel(account) {
  return `${account.name} (Saldo: ${formatCurrency(calculateAccountBalance(account.id))})`;
}

/**
 * Prepares and opens the transaction form. `month` and `year` only say where the action
 * started; an existing entry is found by id. With `isCopy` the form is a new entry filled
 * from the original; mode "reconcile" is the payment of a pending expense.
 */
export function openTransactionModalHandler(type, month, year, id, isCopy = false, mode = MODE_ADD_EDIT) {
  const paymentMode = mode === MODE_PAYMENT;
  const { transaction: entry } = id ? findTransactionById(id, type) : { transaction: null };
  const editing = entry !== null && !isCopy;
  const settings = appData.settings ?? {};

  // 1. Reset
  ui.transactionForm?.reset();
  setHidden(ui.installmentInfo, true);
  setHidden(ui.amortizationInfo, true);
  setHidden(ui.originalDueDateInfo, true);
  ui.originalDueDateInfo?.replaceChildren();
  setValue(ui.tagsInputEl, '');
  lockEntryFields({ descriptionAndAmount: false, date: false, category: false });
  if (ui.dateInputLabelText) ui.dateInputLabelText.textContent = 'Data';

  // 2. What is being edited, and where the action started
  setValue(ui.transactionTypeInternal, type);
  setValue(ui.transactionId, id && !isCopy ? id : '');
  setValue(ui.transactionMonthInternal, month ?? '');
  setValue(ui.transactionYearInternal, year ?? '');
  setValue(ui.transactionModeInternal, paymentMode ? MODE_PAYMENT : MODE_ADD_EDIT);
  setValue(ui.originalExpenseToReconcileId, paymentMode && id ? id : '');

  // 3. Suggestion and status listeners
  wireFormOnce();

  // 4. Title, save button, payment-mode locks
  const typeWord = type === INCOME ? 'Receita' : 'Despesa';
  let title = paymentMode ? 'Registrar Pagamento de Despesa' : `${editing ? 'Editar' : 'Adicionar'} ${typeWord}`;
  if (ui.saveTransactionButton) ui.saveTransactionButton.textContent = paymentMode ? 'Confirmar Pagamento' : 'Salvar';
  if (paymentMode) lockEntryFields({ descriptionAndAmount: true, date: false, category: true });

  // 5. Choices
  const categories = settings.categories?.[type] ?? [];
  fillChoice(
    ui.categorySelectEl,
    categories.map((name) => ({ value: name, label: name })),
  );
  const accounts = settings.accounts ?? [];
  fillChoice(
    ui.transactionAccount,
    accounts.map((account) => ({ value: account.id, label: accountChoiceLabel(account) })),
  );
  if (ui.transactionAccount && accounts.length > 0) ui.transactionAccount.selectedIndex = 0;

  // 6. Status controls
  setHidden(ui.incomeStatusContainer, type !== INCOME);
  setHidden(ui.paymentStatusContainer, type !== EXPENSE);
  setValue(ui.incomeStatus, RECEIVED);
  setValue(ui.paymentStatus, PENDING);

  // 7. Receiving a receivable
  const receiving = type === INCOME && editing && entry.status === RECEIVABLE;
  receipt = receiving ? { dueDate: entry.date ?? '', paymentDate: getTodayLocalISOString(), dueDateShown: false } : null;
  if (receiving) {
    title = 'Registrar Recebimento';
    if (ui.originalDueDateInfo) {
      const dueDate = document.createElement('strong');
      dueDate.textContent = formatDateForDisplay(entry.date);
      ui.originalDueDateInfo.replaceChildren('Vencimento Original: ', dueDate);
      setHidden(ui.originalDueDateInfo, false);
    }
    if (ui.dateInputLabelText) ui.dateInputLabelText.textContent = 'Data do Pagamento';
  }
  if (ui.modalTitle) ui.modalTitle.textContent = title;

  // 8. / 9. Fields
  if (entry) {
    setValue(ui.descriptionInputEl, entry.description ?? '');
    setValue(ui.amountInputEl, formatFloatForMaskedInput(entry.amount));
    setValue(ui.dateInputEl, isCopy || receiving ? getTodayLocalISOString() : (entry.date ?? ''));
    selectOrAdd(ui.categorySelectEl, entry.category);
    const account = accounts.find((candidate) => candidate.id === entry.accountId);
    if (ui.transactionAccount && account) ui.transactionAccount.value = account.id;
    setValue(ui.tagsInputEl, Array.isArray(entry.tags) ? entry.tags.join(', ') : '');
    setValue(ui.incomeStatus, isCopy ? RECEIVED : entry.status || RECEIVED);
    setValue(ui.paymentStatus, isCopy ? PENDING : entry.paymentStatus || PENDING);
    if (!paymentMode && !isCopy && isGeneratedEntry(entry)) {
      lockEntryFields({ descriptionAndAmount: true, date: true, category: true });
      setHidden(ui.installmentInfo, false);
    } else if (!paymentMode && !isCopy && entry.isAmortization === true) {
      if (ui.amountInputEl) ui.amountInputEl.readOnly = true;
      setHidden(ui.amortizationInfo, false);
    }
  } else if (!paymentMode) {
    setValue(ui.dateInputEl, getTodayLocalISOString());
  }

  // 10. Open
  if (ui.transactionModalEl) ui.transactionModalEl.style.display = 'flex';
  ui.descriptionInputEl?.focus();
}

// What the form says, as buildTransactionRecord reads it.
function readTransactionForm() {
  return {
    type: ui.transactionTypeInternal?.value,
    description: ui.descriptionInputEl?.value ?? '',
    amountText: ui.amountInputEl?.value ?? '',
    amountLocked: Boolean(ui.amountInputEl?.readOnly),
    date: ui.dateInputEl?.value ?? '',
    dateLocked: Boolean(ui.dateInputEl?.readOnly),
    category: ui.categorySelectEl?.value ?? '',
    categoryLocked: Boolean(ui.categorySelectEl?.disabled),
    accountId: ui.transactionAccount?.value ?? '',
    tagsText: ui.tagsInputEl?.value ?? '',
    incomeStatus: ui.incomeStatus?.value,
    dateIsPaymentDate: receipt !== null && !receipt.dueDateShown,
    paymentStatus: ui.paymentStatus?.value,
    today: getTodayLocalISOString(),
  };
}

// A second submit while a save is running (a double click on "Salvar") is ignored, so a new
// entry is not stored twice.
let transactionSaveRunning = false;

/** Submit handler of the transaction form. */
export async function handleSaveTransaction(event) {
  event?.preventDefault();
  if (transactionSaveRunning) return;
  transactionSaveRunning = true;
  try {
    await saveTransactionFromForm();
  } finally {
    transactionSaveRunning = false;
  }
}

async function saveTransactionFromForm() {
  const form = readTransactionForm();
  const editedId = ui.transactionId?.value ?? '';
  const editing = editedId !== '';

  /** @type {Entry | null} */
  let stored = null;
  /** @type {EntryLocation | null} */
  let previousLocation = null;
  if (editing) {
    const found = findTransactionById(editedId, form.type);
    if (!found.transaction) {
      showStatus(MESSAGES.originalNotFound, 3000, true);
      return;
    }
    stored = found.transaction;
    previousLocation = found.location;
  }

  const record = buildTransactionRecord(stored, form, generateId());
  const refusal = validateTransactionRecord(record);
  if (refusal) {
    showStatus(refusal, 3000, true);
    return;
  }

  const target = monthOfCheckedDate(record.date);
  await applyLoggedAndSave((log) => placeTransaction(record, form.type, previousLocation, log), {
    label: record.description ? `lançamento “${record.description}”` : undefined,
  });
  closeModal(ui.transactionModalEl);
  // A new entry, or one moved by its date, that went into a month other than the one on
  // screen: say where it went, with a way there. (An entry saved where it already lay was
  // opened from there and is not looked for.)
  const year = Number(target.yearKey);
  const moved =
    !previousLocation || previousLocation.yearKey !== target.yearKey || previousLocation.monthName !== target.monthName;
  const elsewhere = moved
    ? otherMonthNotice(form.type, { year, monthName: target.monthName }, { year: viewedYear(), monthName: viewedMonthName() })
    : null;
  if (elsewhere) {
    showStatus(`${elsewhere}.`, 6000, false, {
      actions: [{ label: OPEN_MONTH_LABEL, run: () => openMonth(year, target.monthName) }],
    });
    return;
  }
  showStatus(editing ? MESSAGES.updated : MESSAGES.added, 2000);
}

// ---------------------------------------------------------------------------------------------
// Quick pay, receiving, copy

/** Opens the payment form of a pending expense (the "Pagar" button of generated entries). */
export function handleQuickPay(expenseId) {
  const { transaction, location } = findTransactionById(expenseId, EXPENSE);
  if (!transaction) {
    showStatus(MESSAGES.expenseNotFound, 3000, true);
    return;
  }
  openTransactionModalHandler(EXPENSE, location.monthName, Number(location.yearKey), expenseId, false, MODE_PAYMENT);
}

/** The receivables window's "Receber": closes it and opens the income form for the entry. */
export function markAsReceivedHandler(transactionId) {
  closeModal(ui.receivablesManagerModalEl);
  openTransactionModalHandler(INCOME, currentMonth, appData.settings?.currentYear, transactionId);
}

/** Opens the form as a new entry copied from another; nothing is stored until it is saved. */
export function handleCopyTransaction(type, year, month, id) {
  const { transaction } = findTransactionById(id, type);
  if (!transaction) {
    showStatus(MESSAGES.copyFailed, 3000, true);
    return;
  }
  if (isGeneratedEntry(transaction)) {
    showStatus(MESSAGES.copyRefused, 4000, true);
    return;
  }
  openTransactionModalHandler(type, month, year, id, true);
  showStatus(MESSAGES.copied, 3000);
}

// ---------------------------------------------------------------------------------------------
// Delete

function isAmortizationEntry(entry, type) {
  return type === EXPENSE && entry.isAmortization === true;
}

// The installments an early-payment entry settled; none for any other entry.
function anticipatedInstallmentsOf(entry, type) {
  return type === EXPENSE ? installmentsSettledBy(appData, entry.id) : [];
}

const bold = (text) => {
  const strong = document.createElement('strong');
  strong.textContent = text;
  return strong;
};

// The question of the confirmation window, built as nodes so that the description stays text.
function deletionQuestion(entry, type) {
  const message = document.createElement('div');
  const anticipated = anticipatedInstallmentsOf(entry, type).length;
  if (anticipated > 0) {
    message.append(
      'Tem certeza que deseja excluir esta antecipação?',
      document.createElement('br'),
      document.createElement('br'),
      bold('Atenção:'),
      ` ${anticipated === 1 ? 'a parcela quitada' : `as ${anticipated} parcelas quitadas`} por ela `,
      bold(anticipated === 1 ? 'voltará a ficar pendente' : 'voltarão a ficar pendentes'),
      '.',
    );
    return message;
  }
  if (!isAmortizationEntry(entry, type)) {
    message.textContent = `Tem certeza que deseja excluir a transação "${entry.description ?? ''}"?`;
    return message;
  }
  message.append(
    'Tem certeza que deseja excluir esta amortização?',
    document.createElement('br'),
    document.createElement('br'),
    bold('Atenção:'),
    ' Isso irá ',
    bold('estornar'),
    ' o valor e ',
    bold('recalcular'),
    ' as parcelas da dívida associada.',
  );
  return message;
}

/** Asks for confirmation, then deletes the entry (generated entries are refused). */
export function confirmDeleteTransactionHandler(type, month, year, id) {
  const { transaction } = findTransactionById(id, type);
  if (!transaction) return;
  if (isGeneratedEntry(transaction)) {
    showStatus(MESSAGES.deleteRefused, 5000, true);
    return;
  }
  const naming = isAmortizationEntry(transaction, type)
    ? deletionNaming('a', 'amortização', transaction.description)
    : deletionNaming('a', type === INCOME ? 'receita' : 'despesa', transaction.description);
  openConfirmationModal('Confirmar Exclusão', deletionQuestion(transaction, type), () => deleteTransaction(type, id, naming));
}

/**
 * The confirmed deletion: reverses an amortization when it is one, makes the installments an
 * early payment settled pending again when it is one, removes, saves, redraws.
 */
async function deleteTransaction(type, id, naming) {
  // Looked up in the change's turn: the entry may have changed or gone while the question was
  // open. A gone entry changes nothing, not even its debt.
  const outcome = await applyLoggedAndSave((log) => {
    const { transaction, location } = findTransactionById(id, type);
    if (!transaction) return null;
    const amortization = isAmortizationEntry(transaction, type);
    if (amortization) {
      const refusal = amortizationDeletionRefusalOf(transaction);
      if (refusal) return { refusal };
    }
    let reversal = amortization ? reverseAmortization(transaction, log) : 'none';
    for (const installment of anticipatedInstallmentsOf(transaction, type)) {
      log.set(installment, 'paymentStatus', PENDING);
      log.remove(installment, 'settledByAnticipation');
      log.remove(installment, PAID_DATE);
      reversal = 'anticipation';
    }
    const list = listOf(location, LIST_OF_TYPE[type]);
    // An amortization or an early payment changed its debt and its deletion changes the debt
    // back, so it is not kept to be restored; any other entry goes to the trash.
    if (reversal === 'none') moveEntryToTrash(appData, { ...location, list: LIST_OF_TYPE[type], id }, log);
    else
      log.removeAt(
        list,
        list.findIndex((entry) => entry?.id === id),
      );
    return { transaction, reversal };
  }, naming);
  if (!outcome) return;
  if (outcome.refusal) {
    showStatus(outcome.refusal, 5000, true);
    return;
  }
  if (outcome.reversal === 'reversed') showStatus(MESSAGES.amortizationReversed, 3000);
  else if (outcome.reversal === 'anticipation') showStatus(MESSAGES.anticipationReversed, 3000);
  else showStatus(MESSAGES.deleted, 2000);
}

// ---------------------------------------------------------------------------------------------
// Balance adjustment

/** Submit handler of the balance adjustment form. */
export async function handleSaveBalanceAdjustment(event) {
  event?.preventDefault();
  const accountId = ui.adjustmentAccountId?.value ?? '';
  const realBalance = maskedValueToFloat(ui.newAccountBalance?.value ?? '');
  const notes = (ui.adjustmentNotes?.value ?? '').trim();

  if (Number.isNaN(realBalance)) {
    showStatus(MESSAGES.invalidRealBalance, 3000, true);
    return;
  }
  const beyondLimit = moneyLimitRefusal(realBalance);
  if (beyondLimit) {
    showStatus(beyondLimit, 3000, true);
    return;
  }
  // An account deleted while the window was open must not receive an entry.
  if (!(appData.settings?.accounts ?? []).some((account) => account.id === accountId)) {
    showStatus(MESSAGES.accountNotFound, 4000, true);
    return;
  }

  const adjustment = balanceAdjustmentFor(calculateAccountBalance(accountId), realBalance);
  if (!adjustment) {
    showStatus(MESSAGES.noAdjustmentNeeded, 3000);
    closeModal(ui.balanceAdjustmentModalEl);
    return;
  }

  const today = getTodayLocalISOString();
  const entry = buildAdjustmentEntry({ id: generateId(), accountId, adjustment, notes, today });
  const { yearKey, monthName } = monthOfCheckedDate(today);
  await applyLoggedAndSave((log) => {
    initializeYearAndMonthStructure(yearKey, monthName);
    log.push(appData[yearKey][monthName][LIST_OF_TYPE[adjustment.type]], entry);
  });
  showStatus(`Saldo ajustado com sucesso com um lançamento de ${formatCurrency(adjustment.amount)}.`, 4000);
  closeModal(ui.balanceAdjustmentModalEl);
}
