// The installment manager of one debt: its installments with their state (paid, overdue,
// pending), paying one through the payment form, undoing a payment, and paying several
// selected installments at once from one account.

import { appData } from './state.js';
import { findDebt, getAllInstallmentsForDebt } from './debts.js';
import { PENDING, PAID } from '../rules/entryStatus.js';
import { PAID_DATE } from '../rules/paidDate.js';
import { findTransactionById, handleQuickPay } from './transactions.js';
import { calculateAccountBalance } from './accountFigures.js';
import { openAnticipatePaymentModal } from './debtPayments.js';
import { applyLoggedAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { toCents } from '../rules/cents.js';
import { formatDateForDisplay, getDaysUntil, getTodayLocalISOString } from '../core/dates.js';
import { showStatus, closeModal, openConfirmationModal } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';

const ANTICIPATE_BUTTON_ID = 'anticipateInstallmentsBtn';
const PAY_SELECTED_ACCOUNT_ID = 'paySelectedAccount';

const MANAGER_MESSAGES = Object.freeze({
  installmentNotFound: 'Erro: Parcela não encontrada.',
  unpaid: 'Pagamento desfeito.',
  noAccount: 'Cadastre uma conta antes de pagar parcelas.',
  chooseAccount: 'Selecione a conta de onde o valor será debitado.',
  nothingSelected: 'Selecione ao menos uma parcela pendente.',
  settledByAmortization: 'Esta parcela foi quitada por uma amortização: para desfazer, exclua a amortização.',
  settledByAnticipation: 'Esta parcela foi quitada por uma antecipação: para desfazer, exclua a antecipação.',
});

// The debt shown in the manager, so that a change made elsewhere can redraw it.
let shownDebtId = null;

const isOpen = () => ui.installmentManagerModalEl?.style.display === 'flex';

/** "paid", "overdue" or "pending". */
function installmentState(installment, daysUntil = getDaysUntil) {
  if (installment.paymentStatus !== PENDING) return 'paid';
  return daysUntil(installment.date) < 0 ? 'overdue' : 'pending';
}

/**
 * "R$ 100,00 x 12 parcelas", followed by the last installment's amount when the rounding to
 * cents left it different ("R$ 333,33 x 3 parcelas (última R$ 333,34)").
 */
function managerSubtitle(debt, installments) {
  const text = `${formatCurrency(debt.installmentAmount)} x ${debt.totalInstallments ?? installments.length} parcelas`;
  const last = installments[installments.length - 1];
  const differs =
    installments.length > 1 && last?.paymentStatus === PENDING && toCents(last.amount) !== toCents(debt.installmentAmount);
  return differs ? `${text} (última ${formatCurrency(last.amount)})` : text;
}

/** Status message of a payment of several installments. */
function paidSelectionMessage(count) {
  return count === 1 ? '1 parcela paga.' : `${count} parcelas pagas.`;
}

// ---------------------------------------------------------------------------------------------
// Drawing

/** Opens the manager of a debt (an unknown id does nothing). */
export function openInstallmentManager(debtId) {
  const debt = findDebt(debtId);
  if (!debt) return;
  shownDebtId = debtId;
  const installments = getAllInstallmentsForDebt(debtId);
  const hasPending = installments.some((installment) => installment.paymentStatus === PENDING);

  if (ui.installmentManagerTitle) ui.installmentManagerTitle.textContent = debt.description ?? '';
  if (ui.installmentManagerSubtitle) ui.installmentManagerSubtitle.textContent = managerSubtitle(debt, installments);
  ui.installmentListContainer?.replaceChildren(
    ...(installments.length > 0
      ? installments.map((installment) => installmentRow(installment, debtId))
      : [h('p', { className: 'no-entries-message', text: 'Nenhuma parcela encontrada.' })]),
  );

  ui.selectAllContainer?.classList.toggle('hidden', !hasPending);
  const selectAll = selectAllBox();
  if (selectAll) selectAll.checked = false;
  ui.paySelectedInstallmentsButton?.classList.add('hidden');

  document.getElementById(ANTICIPATE_BUTTON_ID)?.remove();
  if (hasPending && ui.installmentManagerFooter) {
    ui.installmentManagerFooter.prepend(
      h(
        'button',
        {
          type: 'button',
          id: ANTICIPATE_BUTTON_ID,
          className: 'btn btn-warning mr-auto',
          onClick: () => openAnticipatePaymentModal(debtId),
        },
        icon('fas fa-fast-forward mr-2'),
        'Antecipar',
      ),
    );
  }
  if (ui.installmentManagerModalEl) ui.installmentManagerModalEl.style.display = 'flex';
}

/** Redraws the manager when it is open: its debt may have been changed or deleted elsewhere. */
export function refreshInstallmentManager() {
  if (!isOpen() || !shownDebtId) return;
  if (findDebt(shownDebtId)) openInstallmentManager(shownDebtId);
  else closeModal(ui.installmentManagerModalEl);
}

function installmentRow(installment, debtId) {
  const state = installmentState(installment);
  const id = String(installment.id);
  const stateIcon = {
    paid: 'fas fa-check-circle text-green-600 dark:text-green-400',
    overdue: 'fas fa-exclamation-triangle text-red-600 dark:text-red-400',
    pending: 'fas fa-hourglass-half text-gray-500 dark:text-gray-400',
  }[state];
  const row = h(
    'div',
    { className: 'installment-item', dataset: { id } },
    state !== 'paid' &&
      h('input', {
        type: 'checkbox',
        className: 'installment-checkbox h-4 w-4 shrink-0',
        value: id,
        'aria-label': `Selecionar parcela ${installment.installmentNumber ?? ''}`,
      }),
    icon(`${stateIcon} shrink-0`),
    h(
      'div',
      { className: 'installment-item-info' },
      h('p', { className: 'font-medium', text: `Parcela ${installment.installmentNumber ?? ''}` }),
      h('p', {
        className: 'text-xs text-gray-600 dark:text-gray-300',
        text: `Vencimento: ${formatDateForDisplay(installment.date)}`,
      }),
    ),
    h('span', { className: 'shrink-0 whitespace-nowrap text-sm font-semibold', text: formatCurrency(installment.amount) }),
    installmentAction(installment, state, id, debtId),
  );
  if (state !== 'pending') row.classList.add(state);
  return row;
}

// A paid row offers "Desfazer", except one settled by an amortization or an early payment
// (nothing was paid on it: deleting that entry brings it back); a pending row offers "Pagar".
function installmentAction(installment, state, id, debtId) {
  if (state !== 'paid')
    return h(
      'button',
      { type: 'button', className: 'btn btn-success btn-xs shrink-0', dataset: { action: 'pay', id, debtId } },
      'Pagar',
    );
  if (installment.settledByAmortization) {
    return h('span', { className: 'shrink-0 text-xs text-gray-600 dark:text-gray-300', text: 'Quitada por amortização' });
  }
  if (installment.settledByAnticipation) {
    return h('span', { className: 'shrink-0 text-xs text-gray-600 dark:text-gray-300', text: 'Quitada por antecipação' });
  }
  return h(
    'button',
    { type: 'button', className: 'btn btn-warning btn-xs shrink-0', dataset: { action: 'unpay', id, debtId } },
    'Desfazer',
  );
}

// The installment checkboxes of the list (with ":checked", the ticked ones only).
function installmentBoxes(selector = '.installment-checkbox') {
  return /** @type {HTMLInputElement[]} */ ([...(ui.installmentListContainer?.querySelectorAll(selector) ?? [])]);
}

const selectAllBox = () => /** @type {HTMLInputElement | null} */ (document.getElementById('selectAllInstallmentsCheckbox'));

function selectedIds() {
  return installmentBoxes('.installment-checkbox:checked').map((box) => box.value);
}

function updateSelectionControls() {
  const boxes = installmentBoxes();
  const checked = boxes.filter((box) => box.checked).length;
  ui.paySelectedInstallmentsButton?.classList.toggle('hidden', checked === 0);
  const selectAll = selectAllBox();
  if (selectAll) selectAll.checked = boxes.length > 0 && checked === boxes.length;
}

// ---------------------------------------------------------------------------------------------
// Paying and undoing one installment

/**
 * "isPay": hides the manager and opens the payment form for the installment. "isUnpay": puts
 * it back to pending without account or tags (its date stays), saves and redraws.
 */
export async function toggleInstallmentPayment(expenseId, debtId, actionType = 'isPay') {
  const { transaction } = findTransactionById(expenseId, 'expense');
  if (!transaction) {
    showStatus(MANAGER_MESSAGES.installmentNotFound, 3000, true);
    return;
  }
  if (actionType !== 'isUnpay') {
    closeModal(ui.installmentManagerModalEl);
    handleQuickPay(expenseId);
    return;
  }
  const refusal = await applyLoggedAndSave((log) => {
    if (transaction.settledByAmortization) return MANAGER_MESSAGES.settledByAmortization;
    if (transaction.settledByAnticipation) return MANAGER_MESSAGES.settledByAnticipation;
    log.set(transaction, 'paymentStatus', PENDING);
    log.remove(transaction, PAID_DATE);
    log.remove(transaction, 'accountId');
    log.remove(transaction, 'tags');
    return null;
  });
  if (refusal) {
    showStatus(refusal, 4000, true);
    return;
  }
  openInstallmentManager(debtId);
  showStatus(MANAGER_MESSAGES.unpaid, 2000);
}

// ---------------------------------------------------------------------------------------------
// Paying several at once

/**
 * Marks the given installments paid from one account, through `log`: each that is still
 * pending becomes "Pago" with the account and no tags, keeping its due date. Returns how many
 * were paid.
 */
function payInstallments(expenseIds, accountId, log) {
  const today = getTodayLocalISOString();
  let paid = 0;
  for (const id of expenseIds) {
    const { transaction } = findTransactionById(id, 'expense');
    if (!transaction || transaction.isFromInstallment !== true || transaction.paymentStatus !== PENDING) continue;
    log.set(transaction, 'type', 'expense');
    log.set(transaction, 'paymentStatus', PAID);
    log.set(transaction, PAID_DATE, today);
    log.set(transaction, 'accountId', accountId);
    log.set(transaction, 'tags', []);
    paid += 1;
  }
  return paid;
}

/**
 * The line under the account choice: the chosen account's balance now and after paying
 * `total`. A negative balance is allowed (the payment happened) and shown in red.
 */
function payingAccountNote(balance, total) {
  const after = balance - total;
  return {
    text: `Saldo atual: ${formatCurrency(balance)}. Após o pagamento: ${formatCurrency(after)}.`,
    negative: balance < 0 || after < 0,
  };
}

function accountChoice(total) {
  const select = h('select', { id: PAY_SELECTED_ACCOUNT_ID, className: 'form-input mt-1' });
  for (const account of appData.settings?.accounts ?? []) {
    select.append(
      h('option', {
        value: account.id,
        text: `${account.name ?? ''} (Saldo: ${formatCurrency(calculateAccountBalance(account.id))})`,
      }),
    );
  }
  const note = h('p', { id: `${PAY_SELECTED_ACCOUNT_ID}Balance`, className: 'mt-1 text-xs' });
  const showBalance = () => {
    const { text, negative } = payingAccountNote(calculateAccountBalance(select.value), total);
    note.textContent = text;
    note.classList.toggle('text-red-600', negative);
    note.classList.toggle('dark:text-red-400', negative);
    note.classList.toggle('text-gray-600', !negative);
    note.classList.toggle('dark:text-gray-300', !negative);
  };
  select.addEventListener('change', showBalance);
  showBalance();
  return [select, note];
}

/** "Pagar Selecionadas": asks for the paying account, then pays the selected installments in one save. */
function paySelectedInstallments() {
  const ids = selectedIds();
  if (ids.length === 0) {
    showStatus(MANAGER_MESSAGES.nothingSelected, 3000, true);
    return;
  }
  if ((appData.settings?.accounts ?? []).length === 0) {
    showStatus(MANAGER_MESSAGES.noAccount, 4000, true);
    return;
  }
  const total = ids.reduce((sum, id) => sum + (findTransactionById(id, 'expense').transaction?.amount ?? 0), 0);
  const debtId = shownDebtId;
  const question = h(
    'div',
    {},
    h(
      'p',
      {},
      `Pagar ${ids.length === 1 ? '1 parcela selecionada' : `${ids.length} parcelas selecionadas`}, no total de `,
      h('strong', { text: formatCurrency(total) }),
      '?',
    ),
    h('label', { className: 'form-label mt-3 block', for: PAY_SELECTED_ACCOUNT_ID, text: 'Debitar da Conta' }),
    ...accountChoice(total),
  );
  // Paying records money that left an account: nothing is removed, so the button is not red.
  openConfirmationModal('Pagar Parcelas Selecionadas', question, () => confirmPaySelected(ids, debtId), 'Pagar', {
    destructive: false,
  });
}

async function confirmPaySelected(ids, debtId) {
  const accountId = /** @type {HTMLSelectElement | null} */ (document.getElementById(PAY_SELECTED_ACCOUNT_ID))?.value ?? '';
  if (!(appData.settings?.accounts ?? []).some((account) => account.id === accountId)) {
    showStatus(MANAGER_MESSAGES.chooseAccount, 3000, true);
    return;
  }
  const paid = await applyLoggedAndSave((log) => payInstallments(ids, accountId, log));
  if (paid === 0) {
    showStatus(MANAGER_MESSAGES.nothingSelected, 3000, true);
    return;
  }
  if (findDebt(debtId)) openInstallmentManager(debtId);
  showStatus(paidSelectionMessage(paid), 3000);
}

// Element -> the event names already wired on it, so that a second boot wires nothing twice.
const wiredEvents = new WeakMap();

function wireOnce(element, eventName, listener) {
  if (!element) return;
  const events = wiredEvents.get(element) ?? new Set();
  if (events.has(eventName)) return;
  events.add(eventName);
  wiredEvents.set(element, events);
  element.addEventListener(eventName, listener);
}

/** Wires the rows' buttons and checkboxes, "Selecionar Todas as Pendentes" and "Pagar Selecionadas"; once, at boot. */
export function setupInstallmentManagerListeners() {
  wireOnce(ui.installmentListContainer, 'click', (event) => {
    const button = event.target?.closest?.('button[data-action]');
    if (!button) return;
    const actionType = button.dataset.action === 'unpay' ? 'isUnpay' : 'isPay';
    toggleInstallmentPayment(button.dataset.id, button.dataset.debtId, actionType).catch((error) =>
      console.error('Erro ao atualizar a parcela:', error),
    );
  });
  wireOnce(ui.installmentListContainer, 'change', updateSelectionControls);
  const selectAll = selectAllBox();
  wireOnce(selectAll, 'change', () => {
    for (const box of installmentBoxes()) box.checked = Boolean(selectAll?.checked);
    updateSelectionControls();
  });
  wireOnce(ui.paySelectedInstallmentsButton, 'click', paySelectedInstallments);
}
