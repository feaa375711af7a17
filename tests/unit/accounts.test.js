// The accounts window: the record the form saves (name required, yields only on savings and
// investment accounts), add and edit modes, the delete rule (entries and transfer sides
// unlinked, nothing else touched), the balance adjustment hand-off and the visibility switch,
// on the real main page with an in-memory IndexedDB. (The balance and average-savings rules
// themselves are covered in ledger-figures.test.js.)
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import {
  ACCOUNT_MESSAGES,
  storeAccount,
  deleteAccountFromData,
  calculateAccountBalance,
  openAccountsModal,
  editAccountHandler,
  resetAccountForm,
  handleSaveAccount,
  deleteAccountHandler,
  setupAccountModalListeners,
  toggleBalanceVisibility,
} from '../../src/js/data/accounts.js';
import { buildAccountRecord } from '../../src/js/rules/accountRecord.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';
import { fullYear } from './support/month-records.js';

const NOW = new Date('2025-05-20T10:00:00');

const ACCOUNTS = [
  { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 0, yieldsEnabled: false },
  { id: 'acc-2', name: 'Poupança <b>X</b>', type: 'savings', balance: 100, yieldsEnabled: true },
  { id: 'acc-3', name: 'Banco', balance: 50 }, // as the default accounts: no type in the edit sense, no yields flag
];

const settings = (extra = {}) => ({ currentYear: 2025, accounts: structuredClone(ACCOUNTS), debts: [], ...extra });

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupAccountModalListeners();
  state.setAppData({ settings: settings() });
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const isShown = (element) => element.style.display === 'flex';
const submit = () => handleSaveAccount(new Event('submit', { cancelable: true }));
const yieldsShown = () => !ui.yieldsToggleContainer.classList.contains('hidden');

function fillForm({ name, balance, type, yields }) {
  if (name !== undefined) ui.accountName.value = name;
  if (balance !== undefined) ui.accountBalance.value = balance;
  if (type !== undefined) {
    ui.accountType.value = type;
    ui.accountType.dispatchEvent(new Event('change'));
  }
  if (yields !== undefined) ui.yieldsEnabled.checked = yields;
}

function formMode() {
  return {
    id: ui.accountId.value,
    title: ui.accountFormTitle.textContent,
    button: ui.saveAccountButton.textContent,
    cancelShown: !ui.cancelEditAccountButton.classList.contains('hidden'),
  };
}

const ADD_MODE = { id: '', title: 'Adicionar Nova Conta', button: 'Salvar Conta', cancelShown: false };

// ---------------------------------------------------------------------------------------------
// Rules

describe('the record the account form saves', () => {
  test('name trimmed and required, balance from the mask, yields kept only for savings and investment', () => {
    const CASES = [
      [
        { name: '  Nubank ', balanceText: '1.234,56', type: 'checking', yieldsChecked: true },
        { record: { id: 'acc-1747735200000', name: 'Nubank', balance: 1234.56, type: 'checking', yieldsEnabled: false } },
      ],
      [
        { name: 'Reserva', balanceText: '0,00', type: 'savings', yieldsChecked: true },
        { record: { id: 'acc-1747735200000', name: 'Reserva', balance: 0, type: 'savings', yieldsEnabled: true } },
      ],
      [
        { id: 'acc-7', name: 'CDB', balanceText: '10,00', type: 'investment', yieldsChecked: false },
        { record: { id: 'acc-7', name: 'CDB', balance: 10, type: 'investment', yieldsEnabled: false } },
      ],
      [
        { id: 'acc-7', name: 'Bolso', balanceText: '', type: 'cash', yieldsChecked: true },
        { record: { id: 'acc-7', name: 'Bolso', balance: 0, type: 'cash', yieldsEnabled: false } },
      ],
      [{ name: '   ', balanceText: '5,00', type: 'checking' }, { refusal: ACCOUNT_MESSAGES.nameRequired }],
      [{ name: '', balanceText: '5,00', type: 'checking' }, { refusal: 'O nome da conta é obrigatório.' }],
    ];
    for (const [form, expected] of CASES)
      assert.deepEqual(buildAccountRecord(form, NOW.getTime()), expected, JSON.stringify(form));
  });

  test('an edit replaces the record in its place; a new one is appended; an edited account that is gone is refused', () => {
    const accounts = structuredClone(ACCOUNTS);
    const edited = { id: 'acc-2', name: 'Reserva', balance: 5, type: 'cash', yieldsEnabled: false };
    assert.equal(storeAccount(accounts, edited, true, createChangeLog()), true);
    assert.deepEqual(
      accounts.map((account) => account.id),
      ['acc-1', 'acc-2', 'acc-3'],
    );
    assert.deepEqual(accounts[1], edited);

    assert.equal(storeAccount(accounts, { ...edited, id: 'acc-9' }, false, createChangeLog()), true);
    assert.deepEqual(
      accounts.map((account) => account.id),
      ['acc-1', 'acc-2', 'acc-3', 'acc-9'],
    );

    const before = structuredClone(accounts);
    assert.equal(storeAccount(accounts, { ...edited, id: 'acc-gone' }, true, createChangeLog()), false);
    assert.deepEqual(accounts, before);
  });
});

describe('the delete rule', () => {
  test('unlinks every entry and transfer side of the account in every year; nothing else changes', () => {
    const income = (id, accountId) => ({ id, accountId, amount: 10, status: 'Recebido' });
    const expense = (id, accountId) => ({ id, accountId, amount: 4, paymentStatus: 'Pago' });
    const investmentParameters = [{ accountId: 'acc-2', rate: 100 }];
    state.setAppData({
      settings: settings({ investmentParameters }),
      2024: fullYear({
        Dezembro: {
          income: [income('i1', 'acc-2'), income('i2', 'acc-1')],
          movements: [{ id: 'm1', sourceAccountId: 'acc-2', destinationAccountId: 'acc-1', amount: 30 }],
        },
      }),
      2031: fullYear({
        Janeiro: {
          expenses: [expense('e1', 'acc-2'), expense('e2', 'acc-3')],
          movements: [
            { id: 'm2', sourceAccountId: 'acc-3', destinationAccountId: 'acc-2', amount: 7 },
            { id: 'm3', sourceAccountId: 'acc-2', destinationAccountId: 'acc-2', amount: 1 },
          ],
        },
      }),
    });
    const otherBalances = () => ['acc-1', 'acc-3'].map(calculateAccountBalance);
    const balancesBefore = otherBalances();
    const expected = structuredClone(state.appData);
    expected['2024'].Dezembro.income[0].accountId = null;
    expected['2024'].Dezembro.movements[0].sourceAccountId = null;
    expected['2031'].Janeiro.expenses[0].accountId = null;
    expected['2031'].Janeiro.movements[0].destinationAccountId = null;
    expected['2031'].Janeiro.movements[1] = { id: 'm3', sourceAccountId: null, destinationAccountId: null, amount: 1 };
    expected.settings.accounts.splice(1, 1);

    const original = structuredClone(state.appData);
    const log = createChangeLog();
    deleteAccountFromData(state.appData, 'acc-2', log);

    assert.deepEqual(state.appData, expected);
    log.undo();
    assert.deepEqual(state.appData, original, 'every alteration went through the log');
    log.redo();
    assert.deepEqual(state.appData, expected);
    assert.deepEqual(otherBalances(), balancesBefore, 'every other balance stays as it was');
    assert.deepEqual(balancesBefore, [40, 39]);
    assert.equal(calculateAccountBalance('acc-2'), 0);
  });
});

// ---------------------------------------------------------------------------------------------
// The window

describe('the accounts window', () => {
  test('opens in add mode with the list; edit mode fills the form; "Cancelar" goes back to add mode', () => {
    openAccountsModal();
    assert.equal(isShown(ui.manageAccountsModalEl), true);
    assert.deepEqual(formMode(), ADD_MODE);
    assert.equal(ui.accountsListContainer.querySelectorAll('.account-list-item').length, 3);

    ui.accountsListContainer.querySelector('[data-action="edit-account"][data-id="acc-2"]').click();
    assert.deepEqual(formMode(), { id: 'acc-2', title: 'Editar Conta', button: 'Atualizar Conta', cancelShown: true });
    assert.deepEqual(
      [ui.accountName.value, ui.accountBalance.value, ui.accountType.value, ui.yieldsEnabled.checked, yieldsShown()],
      ['Poupança <b>X</b>', '100,00', 'savings', true, true],
    );
    assert.equal(document.activeElement, ui.accountName);

    editAccountHandler('acc-3');
    assert.deepEqual(
      [ui.accountType.value, ui.yieldsEnabled.checked, yieldsShown()],
      ['checking', false, false],
      'a missing type shows as checking',
    );

    editAccountHandler('acc-unknown');
    assert.equal(ui.accountId.value, 'acc-3', 'an unknown id changes nothing');

    resetAccountForm();
    assert.deepEqual(formMode(), ADD_MODE);
    assert.deepEqual([ui.accountName.value, ui.accountType.value, yieldsShown()], ['', 'checking', false]);
  });

  test('the yields checkbox follows the type: shown for savings and investment, hidden and unchecked otherwise', () => {
    openAccountsModal();
    for (const [type, shown] of [
      ['savings', true],
      ['cash', false],
      ['investment', true],
      ['other', false],
      ['checking', false],
    ]) {
      ui.yieldsEnabled.checked = true;
      fillForm({ type });
      assert.equal(yieldsShown(), shown, type);
      assert.equal(ui.yieldsEnabled.checked, shown, `${type}: checkbox`);
    }
  });

  test('a new account is appended and saved; an edit replaces it; each redraws and reports', async () => {
    openAccountsModal();
    fillForm({ name: ' Nubank ', balance: '1.000,00', type: 'investment', yields: true });
    await submit();
    const created = { id: `acc-${NOW.getTime()}`, name: 'Nubank', balance: 1000, type: 'investment', yieldsEnabled: true };
    let saved = await loadAppData();
    assert.deepEqual(saved.settings.accounts.at(-1), created);
    assert.deepEqual(statusBar(), { text: ACCOUNT_MESSAGES.saved, error: false });
    assert.deepEqual(formMode(), ADD_MODE, 'back in add mode');
    assert.equal(ui.accountsListContainer.querySelectorAll('.account-list-item').length, 4);
    assert.match(ui.accountsDashboard.textContent, /Nubank/, 'the balance cards follow');

    // A savings account with yields changed to cash stores yields off.
    editAccountHandler('acc-2');
    fillForm({ name: 'Reserva', type: 'cash' });
    await submit();
    saved = await loadAppData();
    assert.deepEqual(saved.settings.accounts[1], {
      id: 'acc-2',
      name: 'Reserva',
      balance: 100,
      type: 'cash',
      yieldsEnabled: false,
    });
    assert.deepEqual(
      saved.settings.accounts.map((account) => account.id),
      ['acc-1', 'acc-2', 'acc-3', created.id],
    );
    assert.deepEqual(statusBar(), { text: 'Conta atualizada com sucesso!', error: false });
  });

  test('refusals change nothing: an empty name, and an edit of an account deleted meanwhile', async () => {
    openAccountsModal();
    fillForm({ name: '   ', balance: '10,00' });
    await submit();
    assert.deepEqual(statusBar(), { text: 'O nome da conta é obrigatório.', error: true });

    editAccountHandler('acc-1');
    state.appData.settings.accounts.splice(0, 1); // gone while the form was open
    const before = structuredClone(state.appData);
    fillForm({ name: 'Carteira nova' });
    await submit();
    assert.deepEqual(statusBar(), { text: ACCOUNT_MESSAGES.accountNotFound, error: true });
    assert.deepEqual(state.appData, before);
    assert.equal(await loadAppData(), null, 'nothing saved');
  });

  test('a double submit adds the account once', async () => {
    openAccountsModal();
    fillForm({ name: 'Cofre', balance: '1,00' });
    await Promise.all([submit(), submit()]);
    assert.deepEqual(
      (await loadAppData()).settings.accounts.map((account) => account.name),
      ['Carteira', 'Poupança <b>X</b>', 'Banco', 'Cofre'],
    );
  });

  test('delete asks with the name as text, then unlinks, saves and redraws; the form leaves the deleted account', async () => {
    state.setAppData({
      settings: settings(),
      2025: fullYear({ Maio: { income: [{ id: 'i1', accountId: 'acc-2', amount: 9, status: 'Recebido' }] } }),
    });
    openAccountsModal();
    editAccountHandler('acc-2');
    ui.accountsListContainer.querySelector('[data-action="delete-account"][data-id="acc-2"]').click();
    assert.equal(isShown(ui.confirmationModalEl), true);
    assert.equal(ui.confirmationTitle.textContent, 'Excluir Conta');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir a conta "Poupança <b>X</b>"?Atenção: Todas as transações associadas a esta conta perderão o vínculo.',
    );
    assert.deepEqual(
      [...ui.confirmationMessage.querySelectorAll('strong')].map((s) => s.textContent),
      ['"Poupança <b>X</b>"', 'Atenção:'],
    );
    assert.equal(ui.confirmationMessage.querySelector('b'), null);
    assert.equal(await loadAppData(), null, 'nothing happens before the confirmation');

    await state.currentConfirmAction();
    const saved = await loadAppData();
    assert.deepEqual(
      saved.settings.accounts.map((account) => account.id),
      ['acc-1', 'acc-3'],
    );
    assert.equal(saved['2025'].Maio.income[0].accountId, null);
    assert.equal(saved['2025'].Maio.income[0].amount, 9);
    assert.equal(ui.accountsListContainer.querySelectorAll('.account-list-item').length, 2);
    assert.doesNotMatch(ui.accountsDashboard.textContent, /Poupança/);
    assert.deepEqual(formMode(), ADD_MODE);

    state.setCurrentConfirmAction(null);
    ui.confirmationModalEl.style.display = 'none';
    deleteAccountHandler('acc-unknown');
    assert.equal(isShown(ui.confirmationModalEl), false);
    assert.equal(state.currentConfirmAction, null, 'an unknown id asks nothing');
  });

  test('the adjustment hand-off fills the adjustment window with the current balance; a missing account is reported', (t) => {
    state.setAppData({
      settings: settings(),
      2026: fullYear({ Março: { expenses: [{ accountId: 'acc-2', amount: 30.5, paymentStatus: 'Conciliado' }] } }),
    });
    openAccountsModal();
    ui.adjustmentNotes.value = 'antiga';
    ui.accountsListContainer.querySelector('[data-action="adjust-balance"][data-id="acc-2"]').click();
    assert.equal(isShown(ui.balanceAdjustmentModalEl), true);
    assert.deepEqual(
      [
        ui.adjustmentAccountId.value,
        ui.adjustmentAccountName.textContent,
        ui.currentSystemBalance.textContent,
        ui.adjustmentNotes.value,
      ],
      ['acc-2', 'Poupança <b>X</b>', 'R$\u00A069,50', ''],
    );
    assert.equal(ui.adjustmentAccountName.querySelector('b'), null);
    assert.equal(document.activeElement, ui.newAccountBalance);

    ui.balanceAdjustmentModalEl.style.display = 'none';
    const button = ui.accountsListContainer.querySelector('[data-action="adjust-balance"][data-id="acc-2"]');
    button.dataset.id = 'acc-gone';
    const consoleErrorsAre = expectConsoleErrors(t);
    button.click();
    consoleErrorsAre(['Conta não encontrada para ajuste: acc-gone']);
    assert.deepEqual(statusBar(), { text: 'Erro: Conta não encontrada.', error: true });
    assert.equal(isShown(ui.balanceAdjustmentModalEl), false);
  });

  test('clicks on the list without an action and id, or with an unknown action, do nothing', () => {
    openAccountsModal();
    const button = ui.accountsListContainer.querySelector('[data-action="delete-account"]');
    delete button.dataset.id;
    button.click();
    const other = ui.accountsListContainer.querySelector('[data-action="edit-account"]');
    other.dataset.action = 'toString';
    other.click();
    assert.equal(isShown(ui.confirmationModalEl), false);
    assert.deepEqual(formMode(), ADD_MODE);
  });
});

test('balances visibility: an absent setting reads as shown, so the first toggle masks; each toggle saves', async () => {
  delete state.appData.settings.balancesVisible;
  await toggleBalanceVisibility();
  assert.equal((await loadAppData()).settings.balancesVisible, false);
  await toggleBalanceVisibility();
  assert.equal((await loadAppData()).settings.balancesVisible, true);
});
