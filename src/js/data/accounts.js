// Accounts: the switch that masks the balances on the main page, and the accounts window
// (list, form in add and edit mode, the delete rule, the hand-off to the balance adjustment).
// The balance figures are in accountFigures.js and re-exported here.
//
// The rules (the record the form saves, the delete rule) are plain functions over the data,
// apart from the window code below them.

import { appData, subscribe } from './state.js';
import { forEachMonthRecord } from '../rules/ledger.js';
import { areBalancesVisible, calculateAccountBalance, findAccount } from './accountFigures.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming, quotedName } from '../rules/changeLabels.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency, formatFloatForMaskedInput } from '../core/money.js';
import { showStatus, openConfirmationModal, setHidden } from '../ui/utils.js';
import { renderAccountsList } from '../ui/accountsList.js';
import { ACCOUNT_RECORD_MESSAGES, DEFAULT_ACCOUNT_TYPE, allowsYields, buildAccountRecord } from '../rules/accountRecord.js';

// The figures live apart (no page code), so that modules the redraw imports can read balances
// without importing this window's module.
export { calculateAccountBalance, calculateAverageMonthlySavings, areBalancesVisible, findAccount } from './accountFigures.js';

/** Flips the balances between shown and masked and saves the state (raises when the save fails). */
export async function toggleBalanceVisibility() {
  // The caller draws the balances again; the rest of the page does not change.
  await applyLoggedAndSave((log) => log.set(appData.settings, 'balancesVisible', !areBalancesVisible(appData.settings)), {
    redraw: false,
  });
}

// ---------------------------------------------------------------------------------------------
// Rules of the accounts window

export const ACCOUNT_MESSAGES = Object.freeze({
  ...ACCOUNT_RECORD_MESSAGES,
  accountNotFound: 'Erro: Conta não encontrada.',
  updated: 'Conta atualizada com sucesso!',
  saved: 'Conta salva com sucesso!',
  deleted: (name) => `Conta ${quotedName(name) || 'sem nome'} excluída; suas transações ficaram sem conta.`,
});

/**
 * Stores an account record through `log`: an edit replaces the record with its id, all fields
 * at once, in its place; a new one is appended. Returns false (nothing changed) when an edited
 * account is no longer there.
 */
export function storeAccount(accounts, record, editing, log) {
  if (!editing) {
    log.push(accounts, record);
    return true;
  }
  const index = accounts.findIndex((account) => account.id === record.id);
  if (index < 0) return false;
  log.set(accounts, index, record);
  return true;
}

/**
 * The delete rule, through `log`: every entry and every movement side that pointed to the
 * account is unlinked (null) in every month of every year, and the account leaves the list.
 * Amounts, statuses and every other reference to the account (such as investment parameters)
 * stay.
 */
export function deleteAccountFromData(data, accountId, log) {
  forEachMonthRecord(data, (monthRecord) => {
    for (const entry of [...(monthRecord.income ?? []), ...(monthRecord.expenses ?? [])]) {
      if (entry && entry.accountId === accountId) log.set(entry, 'accountId', null);
    }
    for (const movement of monthRecord.movements ?? []) {
      if (!movement) continue;
      if (movement.sourceAccountId === accountId) log.set(movement, 'sourceAccountId', null);
      if (movement.destinationAccountId === accountId) log.set(movement, 'destinationAccountId', null);
    }
  });
  const accounts = data.settings?.accounts;
  if (Array.isArray(accounts)) {
    const index = accounts.findIndex((account) => account.id === accountId);
    if (index >= 0) log.removeAt(accounts, index);
  }
}

// ---------------------------------------------------------------------------------------------
// The accounts window

// Shown for savings and investment accounts only; for any other type it is hidden and unchecked.
function applyYieldsRule() {
  const allowed = allowsYields(ui.accountType?.value);
  setHidden(ui.yieldsToggleContainer, !allowed);
  if (!allowed && ui.yieldsEnabled) ui.yieldsEnabled.checked = false;
}

/** Puts the account form in add mode (also the "Cancelar" button's handler). */
export function resetAccountForm() {
  ui.accountForm?.reset();
  if (ui.accountType) ui.accountType.value = DEFAULT_ACCOUNT_TYPE;
  if (ui.accountId) ui.accountId.value = '';
  if (ui.accountFormTitle) ui.accountFormTitle.textContent = 'Adicionar Nova Conta';
  if (ui.saveAccountButton) ui.saveAccountButton.textContent = 'Salvar Conta';
  setHidden(ui.cancelEditAccountButton, true);
  applyYieldsRule();
}

/** Opens the accounts window in add mode with the list drawn. */
export function openAccountsModal() {
  resetAccountForm();
  renderAccountsList();
  if (ui.manageAccountsModalEl) ui.manageAccountsModalEl.style.display = 'flex';
}

/** Puts the form in edit mode for an account (an unknown id does nothing). */
export function editAccountHandler(accountId) {
  const account = findAccount(accountId);
  if (!account) return;
  if (ui.accountId) ui.accountId.value = account.id;
  if (ui.accountName) ui.accountName.value = account.name ?? '';
  if (ui.accountBalance) ui.accountBalance.value = formatFloatForMaskedInput(account.balance);
  if (ui.accountType) ui.accountType.value = account.type || DEFAULT_ACCOUNT_TYPE;
  if (ui.yieldsEnabled) ui.yieldsEnabled.checked = account.yieldsEnabled === true;
  if (ui.accountFormTitle) ui.accountFormTitle.textContent = 'Editar Conta';
  if (ui.saveAccountButton) ui.saveAccountButton.textContent = 'Atualizar Conta';
  setHidden(ui.cancelEditAccountButton, false);
  applyYieldsRule();
  ui.accountName?.focus();
}

// A second submit while a save is running (a double click) is ignored, so an account is not
// added twice.
let accountSaveRunning = false;

/** Submit handler of the account form. */
export async function handleSaveAccount(event) {
  event?.preventDefault();
  if (accountSaveRunning) return;
  accountSaveRunning = true;
  try {
    await saveAccountFromForm();
  } finally {
    accountSaveRunning = false;
  }
}

async function saveAccountFromForm() {
  const editedId = ui.accountId?.value ?? '';
  const editing = editedId !== '';
  const built = buildAccountRecord({
    id: editedId,
    name: ui.accountName?.value,
    balanceText: ui.accountBalance?.value ?? '',
    type: ui.accountType?.value,
    yieldsChecked: Boolean(ui.yieldsEnabled?.checked),
  });
  if (built.refusal !== undefined) {
    showStatus(built.refusal, 3000, true);
    return;
  }
  const { record } = built;
  // An account deleted while it was in the form must not come back.
  if (editing && !(appData.settings.accounts ?? []).some((account) => account.id === record.id)) {
    showStatus(ACCOUNT_MESSAGES.accountNotFound, 4000, true);
    resetAccountForm();
    return;
  }
  await applyLoggedAndSave((log) => {
    if (appData.settings.accounts === undefined || appData.settings.accounts === null) {
      log.set(appData.settings, 'accounts', []);
    }
    return storeAccount(appData.settings.accounts, record, editing, log);
  });
  renderAccountsList();
  resetAccountForm();
  showStatus(editing ? ACCOUNT_MESSAGES.updated : ACCOUNT_MESSAGES.saved, 2000);
}

// The question of the confirmation window, built as nodes so that the name stays text.
function deletionQuestion(account) {
  const bold = (text, className) => {
    const strong = document.createElement('strong');
    if (className) strong.className = className;
    strong.textContent = text;
    return strong;
  };
  const message = document.createElement('div');
  message.append(
    'Tem certeza que deseja excluir a conta ',
    bold(`"${account.name ?? ''}"`),
    '?',
    document.createElement('br'),
    document.createElement('br'),
    bold('Atenção:', 'text-red-600 dark:text-red-400'),
    ' Todas as transações associadas a esta conta perderão o vínculo.',
  );
  return message;
}

/** Asks for confirmation, then deletes the account by the delete rule (an unknown id does nothing). */
export function deleteAccountHandler(accountId) {
  const account = findAccount(accountId);
  if (!account) return;
  openConfirmationModal('Excluir Conta', deletionQuestion(account), () => deleteAccount(accountId));
}

/** The confirmed deletion: unlinks, removes, saves and redraws. */
export async function deleteAccount(accountId) {
  const name = findAccount(accountId)?.name;
  await applyLoggedAndSave((log) => deleteAccountFromData(appData, accountId, log), {
    ...deletionNaming('a', 'conta', name),
    risky: true,
  });
  // The form must not keep editing an account that is gone.
  if (ui.accountId && ui.accountId.value === accountId) resetAccountForm();
  renderAccountsList();
  showStatus(ACCOUNT_MESSAGES.deleted(name), 3000);
}

// While the window is open, its list follows every saved change, an undo or a redo of one
// included (the window lets them run: see undoControls.js), and the form leaves an account
// that is gone.
function redrawWhenOpen() {
  if (ui.manageAccountsModalEl?.style.display !== 'flex') return;
  renderAccountsList();
  const editedId = ui.accountId?.value ?? '';
  if (editedId !== '' && !findAccount(editedId)) resetAccountForm();
}

/** The list's "Ajustar Saldo": fills and opens the balance adjustment window for the account. */
export function openBalanceAdjustmentModal(accountId) {
  const account = findAccount(accountId);
  if (!account) {
    console.error('Conta não encontrada para ajuste:', accountId);
    showStatus(ACCOUNT_MESSAGES.accountNotFound, 4000, true);
    return;
  }
  ui.balanceAdjustmentForm?.reset();
  if (ui.adjustmentAccountId) ui.adjustmentAccountId.value = account.id;
  if (ui.adjustmentAccountName) ui.adjustmentAccountName.textContent = account.name ?? '';
  if (ui.currentSystemBalance) ui.currentSystemBalance.textContent = formatCurrency(calculateAccountBalance(account.id));
  if (ui.balanceAdjustmentModalEl) ui.balanceAdjustmentModalEl.style.display = 'flex';
  ui.newAccountBalance?.focus();
}

const LIST_ACTIONS = {
  'adjust-balance': openBalanceAdjustmentModal,
  'edit-account': editAccountHandler,
  'delete-account': deleteAccountHandler,
};

const wiredElements = new WeakSet();

/** Wires the type's yields rule and the list's buttons; once per element, at boot. */
export function setupAccountModalListeners() {
  subscribe(redrawWhenOpen);
  const typeSelect = ui.accountType;
  if (typeSelect && !wiredElements.has(typeSelect)) {
    wiredElements.add(typeSelect);
    typeSelect.addEventListener('change', applyYieldsRule);
  }
  const list = ui.accountsListContainer;
  if (list && !wiredElements.has(list)) {
    wiredElements.add(list);
    list.addEventListener('click', (event) => {
      const button = event.target instanceof Element ? event.target.closest('button') : null;
      const action = button?.dataset.action;
      const id = button?.dataset.id;
      if (!action || !id || !Object.hasOwn(LIST_ACTIONS, action)) return;
      LIST_ACTIONS[action](id);
    });
  }
}
