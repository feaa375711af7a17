// Boot of the main page: binds the page, loads (or creates) the state, migrates and prepares
// it, wires the static controls and hands over to the renderer. Also owns the year
// navigation and the welcome window.
//
// A stored state that cannot be read is never overwritten: the boot stops before anything
// could save, leaves the page undrawn and says so in the status bar.

import '../services/earlyStateRead.js'; // first: the state is read while the rest loads
import { months } from './config.js';
import { publishPageActions } from './pageActions.js';
import { ui, initializeUiElements } from '../ui/uiElements.js';
import {
  appData,
  setAppData,
  currentConfirmAction,
  setCurrentConfirmAction,
  currentYear,
  setCurrentYear,
} from '../data/state.js';
import { initializeAllMonthsForYear, prepareYearInChange } from '../data/dataManager.js';
import {
  CURRENT_DATA_VERSION,
  buildDefaultState,
  fillMissingSettings,
  findUnreadablePart,
  yearBucketKeys,
  storedYear,
  collectAllExpenses,
  isRecord,
} from '../rules/stateLayout.js';
import { readFirstPictureForBoot, readStateForBoot, saveAppData } from '../services/databaseService.js';
import { applyLoggedAndSave, onChangeReplayed } from '../data/savedChange.js';
import { setupUndoControls } from '../ui/undoControls.js';
import { showStatus, closeModal, setupAccordion } from '../ui/utils.js';
import { applyTheme, toggleTheme } from '../ui/theme.js';
import { installFormRefusalMessages } from '../ui/formRefusals.js';
import { installDateFields } from '../ui/dateField.js';
import { installMoneyFields } from '../ui/moneyField.js';
import * as renderer from '../ui/renderer.js';
import * as security from '../features/security.js';
import * as io from '../features/io.js';
import { setupStatementImportListeners } from '../features/statementImport.js';
import * as analysis from '../features/analysis.js';
import * as transactions from '../data/transactions.js';
import * as accounts from '../data/accounts.js';
import * as movements from '../data/movements.js';
import * as categories from '../data/categories.js';
import * as recurring from '../data/recurring.js';
import { aiEngine } from '../ai/ai_engine.js';
import * as budget from '../data/budget.js';
import * as investments from '../data/investments.js';
import * as yields from '../data/yields.js';
import { fetchDIRate } from '../data/diRate.js';
import * as helpCenter from '../features/helpCenter.js';
import * as creditCards from '../data/creditCards.js';
import * as debtForm from '../data/debtForm.js';
import * as installmentManager from '../data/installmentManager.js';
import * as debtPayments from '../data/debtPayments.js';
import * as statements from '../features/statements.js';
import { setupPaymentCodePaste } from '../features/paymentCodePaste.js';
import * as trashWindow from '../features/trashWindow.js';
import * as autoBackup from '../features/autoBackup.js';
import * as backupsWindow from '../features/backupsWindow.js';

export const LOADED_STATUS = 'Dados carregados do banco local.';
export const WELCOME_STATUS = 'Bem-vindo! Planilha pronta.';
export const UNREADABLE_STATE_STATUS =
  'Erro: os dados salvos não puderam ser lidos. Eles foram mantidos intactos e nenhuma alteração será gravada.';
export const READ_FAILED_STATUS = 'Erro ao ler os dados salvos. Nada foi alterado; feche e abra o aplicativo novamente.';
export const BOOT_FAILED_STATUS = 'Erro ao iniciar o aplicativo.';

const BOOT_STATUS_DURATION = 2000;
// A stopped boot leaves the page undrawn, so its message stays up (the longest timer delay).
const STOPPED_BOOT_STATUS_DURATION = 2 ** 31 - 1;
const CLASSIFIER_TRAINING_DELAY = 500;

// ---------------------------------------------------------------------------------------------
// Boot steps whose modules arrive with their own features. Until then each does nothing;
// a feature replaces its line here by the real operation.

const bootHooks = {
  initializeClassifier: () => aiEngine.init(), // load the classifier's stored model
  trainClassifier: (expenses) => aiEngine.trainModel(expenses), // train it on the user's expenses
  fetchDIRate: () => {
    fetchDIRate();
  }, // fetch the CDI rate in the background (never fails)
  initializeDashboardAnalysis: analysis.init, // wire the advanced analysis window
  setupDebtInstallmentPreview: debtForm.setupDebtInstallmentPreview, // live installment figure of the debt form
};

// ---------------------------------------------------------------------------------------------
// The page's actions (core/pageActions.js): the operations behind the names that the drawn
// page calls.

function pageActionOperations() {
  return {
    openTransactionModalHandler: transactions.openTransactionModalHandler,
    confirmDeleteTransactionHandler: transactions.confirmDeleteTransactionHandler,
    handleCopyTransaction: transactions.handleCopyTransaction,
    handleQuickPay: transactions.handleQuickPay,
    markAsReceivedHandler: transactions.markAsReceivedHandler,
    openMovementModalForEdit: movements.openMovementModalForEdit,
    confirmDeleteMovementHandler: movements.confirmDeleteMovementHandler,
    handleEditRecurringExpense: recurring.handleEditRecurringExpense,
    handleDeleteRecurringExpense: recurring.handleDeleteRecurringExpense,
    handleOpenCardEditorFromStatement: creditCards.handleOpenCardEditorFromStatement,
    handleEditDebt: debtForm.handleEditDebt,
    handleDeleteDebt: debtForm.handleDeleteDebt,
    openInstallmentManager: installmentManager.openInstallmentManager,
    openAmortizationModal: debtPayments.openAmortizationModal,
  };
}

// ---------------------------------------------------------------------------------------------
// Boot

export async function initApp() {
  initializeUiElements();
  installDateFields(document);
  installMoneyFields(document);
  // The first picture waits for nothing else: the classifier's model is read after it.
  const takeBackFirstPicture = drawFirstPicture(await readFirstPictureForBoot());
  await bootHooks.initializeClassifier();

  let loaded;
  let layout;
  let totalsStale;
  try {
    ({ state: loaded, layout, totalsStale } = await readStateForBoot());
  } catch (error) {
    takeBackFirstPicture();
    if (error?.name === 'IncompleteStateError') {
      stopBoot(UNREADABLE_STATE_STATUS, 'Estado salvo ilegível, mantido sem alteração:', error.message);
    } else {
      stopBoot(READ_FAILED_STATUS, 'Não foi possível ler o estado salvo:', error);
    }
    return;
  }

  if (loaded !== null) {
    const unreadablePart = findUnreadablePart(loaded);
    if (unreadablePart) {
      takeBackFirstPicture();
      stopBoot(UNREADABLE_STATE_STATUS, 'Estado salvo ilegível, mantido sem alteração:', unreadablePart);
      return;
    }
    if (runDataMigration(loaded)) {
      try {
        await saveAppData(loaded);
      } catch (error) {
        // saveAppData has already shown its error status; the page stays undrawn.
        takeBackFirstPicture();
        console.error('A inicialização parou: a atualização da estrutura de dados não foi salva.', error);
        return;
      }
    } else if (layout === 'single') {
      // A state still kept as one value moves to the records now, in one transaction. When that
      // fails it stays as it is, readable, and the next save tries the move again.
      try {
        await saveAppData(loaded);
      } catch (error) {
        console.error('Os dados continuam no formato anterior: a mudança de formato não foi salva.', error);
      }
    } else if (totalsStale) {
      // The head's month totals are missing or do not match the entries: the head is written
      // again with the ones just counted. When that fails the next save writes them.
      try {
        await saveAppData(loaded);
      } catch (error) {
        console.error('Os totais dos meses não foram corrigidos no banco local.', error);
      }
    }
  }

  publishPageActions(pageActionOperations());
  processAndPrepareData(loaded);
  showStatus(loaded !== null ? LOADED_STATUS : WELCOME_STATUS, BOOT_STATUS_DURATION);
  setupEventListeners();
  // What stayed in the trash past its time goes now, in the first change turn.
  trashWindow.purgeExpiredTrash();
  bootHooks.fetchDIRate();
  renderer.initializeRenderer();
  if (!appData.settings.hasSeenWelcome) openWelcome();
}

/** "as contas “A” e “B”", "a conta “A”" or "nenhuma conta ainda": the accounts the welcome names. */
export function welcomeAccountsText(accounts) {
  const names = (Array.isArray(accounts) ? accounts : []).map((account) => `“${String(account?.name ?? '').trim()}”`);
  if (names.length === 0) return 'nenhuma conta ainda';
  if (names.length === 1) return `a conta ${names[0]}`;
  return `as contas ${names.slice(0, -1).join(', ')} e ${names.at(-1)}`;
}

// The welcome window, naming the accounts the ledger already has.
function openWelcome() {
  if (ui.welcomeAccountNames) ui.welcomeAccountNames.textContent = welcomeAccountsText(appData.settings.accounts);
  openModal(ui.welcomeModalEl);
}

// The parts of the page the first picture draws into (ids), put back as they were when the
// whole state turns out unreadable.
const FIRST_PICTURE_PARTS = [
  'globalDashboardSection',
  'accountsDashboard',
  'intelligentReceivablesAlertPanel',
  'fixedExpensesAlertPanel',
  'receivables-dashboard-container',
  'triggerTitle',
  'monthsGrid',
  'monthContent',
  'monthSummary',
  'currentYearDisplay',
  'themeIcon',
];

/**
 * Draws the page's first picture from what was read ahead of the whole state (nothing when
 * there is none), with the stored theme. Gives what takes it back, should the whole state
 * turn out unreadable: the page then shows what it showed before, undrawn.
 */
function drawFirstPicture(first) {
  if (first === null || findUnreadablePart(first.state) !== null) return () => {};
  const partsBefore = FIRST_PICTURE_PARTS.map((id) => document.getElementById(id))
    .filter((element) => element !== null)
    .map((element) => /** @type {[HTMLElement, Node]} */ ([element, element.cloneNode(true)]));
  const bodyClassesBefore = document.body.className;
  const themeColorBefore = ui.themeColorMeta?.getAttribute('content');
  const settings = first.state.settings ?? {};
  setCurrentYear(storedYear(settings) ?? new Date().getFullYear());
  applyTheme(settings.theme || 'light');
  renderer.renderFirstPicture(first.state, first.totals);
  return () => {
    for (const [element, before] of partsBefore) element.replaceWith(before);
    document.body.className = bodyClassesBefore;
    if (themeColorBefore != null) ui.themeColorMeta?.setAttribute('content', themeColorBefore);
    initializeUiElements();
  };
}

// Ends the boot before anything is wired, so no handler can save over the stored state.
function stopBoot(statusMessage, consoleMessage, detail) {
  console.error(consoleMessage, detail);
  showStatus(statusMessage, STOPPED_BOOT_STATUS_DURATION, true);
}

/**
 * Brings a stored state to the current layout version. Only the version stamp changes: the
 * entries need no conversion. Reports whether anything changed (then the state must be saved).
 */
export function runDataMigration(data) {
  const settings = data?.settings;
  if (!isRecord(settings)) return false;
  const version = settings.dataVersion;
  if (version !== undefined && version !== null && !(Number(version) < CURRENT_DATA_VERSION)) return false;
  console.log(`Atualizando a estrutura dos dados para a versão ${CURRENT_DATA_VERSION}...`);
  settings.dataVersion = CURRENT_DATA_VERSION;
  console.log('Estrutura de dados atualizada com sucesso.');
  return true;
}

/**
 * Makes the loaded state (or the default state when nothing was loaded) the app's state and
 * prepares it: missing settings filled, the viewed year, all twelve
 * months of every stored year and of the year to show, the theme. Nothing is saved here; the
 * result is saved with the next change. The state must have passed findUnreadablePart.
 */
export function processAndPrepareData(loaded) {
  setAppData(loaded ?? buildDefaultState());
  const { settings } = appData;
  fillMissingSettings(settings);

  const yearToShow = storedYear(settings) ?? new Date().getFullYear();
  setCurrentYear(yearToShow);

  // One generator for every year: the ledger is walked once for the bills paid away from their month.
  const generateRecurring = recurring.recurringGeneratorForBatch();
  for (const yearKey of yearBucketKeys(appData)) initializeAllMonthsForYear(yearKey, generateRecurring);
  initializeAllMonthsForYear(yearToShow, generateRecurring);

  applyTheme(settings.theme || 'light');

  const expenses = collectAllExpenses(appData);
  setTimeout(() => bootHooks.trainClassifier(expenses), CLASSIFIER_TRAINING_DELAY);
}

// ---------------------------------------------------------------------------------------------
// Year navigation

/**
 * Moves the viewed year by `direction` (-1 or +1), prepares its months, saves and redraws.
 *
 * Moving to another year is navigation, not a change of the user's data: it stays out of the
 * undo history, so that "Desfazer" takes back the user's last change, not the view. What it
 * stores is saved all the same: the viewed year (the next start opens on it) and, for a year
 * never stored, its months with the recurring bills due in them, as any visit to the year
 * makes them.
 */
export async function changeYear(direction) {
  let fromYear = currentYear;
  try {
    // The year is read in the change's turn, so that two quick clicks move two years; it is
    // the viewed year before the save ends, so that the save's redraw shows it.
    await applyLoggedAndSave(
      (log) => {
        fromYear = currentYear;
        const nextYear = fromYear + direction;
        prepareYearInChange(nextYear, log);
        log.set(appData.settings, 'currentYear', nextYear);
        setCurrentYear(nextYear);
      },
      { undoable: false },
    );
  } catch (error) {
    // Not saved: the page stays on the year that memory and the database still hold. A redraw
    // that came while the save was under way (the CDI rate arriving) drew the other year: the
    // kept one is drawn again.
    setCurrentYear(fromYear);
    if (ui.currentYearDisplay && ui.currentYearDisplay.textContent !== String(fromYear)) renderer.renderUI();
    console.error('A troca de ano não foi salva:', error);
  }
}

/**
 * Makes sure the viewed year has its months (and their recurring bills) after an undo or a
 * redo: one may take away a year that a change had created while the page shows it. As at the
 * boot, this is not saved by itself; the next change saves it.
 */
export function prepareViewedYear() {
  const yearKey = String(currentYear);
  const bucket = appData[yearKey];
  if (isRecord(bucket) && months.every((monthName) => isRecord(bucket[monthName]))) return;
  try {
    initializeAllMonthsForYear(currentYear);
  } catch (error) {
    console.error('Os meses do ano exibido não puderam ser preparados:', error);
  }
}

// ---------------------------------------------------------------------------------------------
// Wiring of the static page

function openModal(modalEl) {
  if (modalEl) modalEl.style.display = 'flex';
}

// A window is open while it is displayed.
function isOpen(modalEl) {
  return modalEl.style.display !== '' && modalEl.style.display !== 'none';
}

// Closing the confirmation window by any way but its confirm button drops its action.
function closeWindow(modalEl) {
  if (modalEl === ui.confirmationModalEl) setCurrentConfirmAction(null);
  closeModal(modalEl);
}

// Runs an event handler, logging a failure instead of leaving it unhandled. A failed save
// has already told the user through the status bar.
function guarded(handler) {
  return async (event) => {
    try {
      await handler(event);
    } catch (error) {
      console.error('Erro ao executar a ação:', error);
    }
  };
}

// The confirm button: runs the stored action (waiting for it), then closes the window and
// clears the action. Clicks while the action runs are ignored, so it cannot run twice.
let confirmActionRunning = false;

async function runConfirmAction() {
  if (confirmActionRunning) return;
  confirmActionRunning = true;
  try {
    const action = currentConfirmAction;
    if (typeof action === 'function') await action();
  } finally {
    confirmActionRunning = false;
    closeModal(ui.confirmationModalEl);
    setCurrentConfirmAction(null);
  }
}

async function dismissWelcome() {
  // Nothing on the page shows it: no redraw.
  await applyLoggedAndSave((log) => log.set(appData.settings, 'hasSeenWelcome', true), { redraw: false, undoable: false });
  closeModal(ui.welcomeModalEl);
}

// Static controls: [registry binding, event, handler]. Each feature adds its controls here.
/** @returns {[string, string, (event: Event) => unknown][]} */
function controlWiring() {
  return [
    ['confirmActionButton', 'click', runConfirmAction],
    [
      'openHelpCenterButton',
      'click',
      () => {
        helpCenter.closeHelpTopic();
        openModal(ui.helpCenterModalEl);
      },
    ],
    ['prevYearButton', 'click', () => changeYear(-1)],
    ['nextYearButton', 'click', () => changeYear(1)],
    ['themeToggleButton', 'click', toggleTheme],
    ['securitySettingsButton', 'click', security.openSecurityModal],
    ['savePinButton', 'click', security.handleSavePinButton],
    ['removePinButton', 'click', security.handleRemovePin],
    ['importJsonCardBtn', 'click', () => ui.importDataInput?.click()],
    ['importDataInput', 'change', io.importDataFromFile],
    ['exportJsonCardBtn', 'click', io.exportDataToJSON],
    ['exportCsvCardBtn', 'click', io.exportMonthToCSV],
    ['openTrashCardBtn', 'click', trashWindow.openTrashWindow],
    ['openAutoBackupsCardBtn', 'click', backupsWindow.openBackupsWindow],
    ['transactionForm', 'submit', transactions.handleSaveTransaction],
    ['balanceAdjustmentForm', 'submit', transactions.handleSaveBalanceAdjustment],
    ['manageAccountsButton', 'click', accounts.openAccountsModal],
    ['accountForm', 'submit', accounts.handleSaveAccount],
    ['cancelEditAccountButton', 'click', accounts.resetAccountForm],
    ['newMovementButton', 'click', movements.openMovementModal],
    ['movementForm', 'submit', movements.handleSaveMovement],
    ['manageCategoriesButton', 'click', categories.openCategoriesModal],
    ['addIncomeCategoryBtn', 'click', () => categories.handleAddCategory('income')],
    ['addExpenseCategoryBtn', 'click', () => categories.handleAddCategory('expense')],
    ['manageRecurringExpensesButton', 'click', () => recurring.openRecurringExpenseModal(null)],
    ['recurringExpenseForm', 'submit', recurring.handleSaveRecurringExpense],
    ['manageBudgetButton', 'click', budget.openBudgetModal],
    ['budgetForm', 'submit', budget.handleSaveBudget],
    ['launchYieldsButton', 'click', yields.openYieldsModal],
    ['yieldsForm', 'submit', yields.handleRegisterYield],
    ['investmentParamsForm', 'submit', investments.handleSaveInvestmentParams],
    ['investmentType', 'change', investments.toggleRateInputVisibility],
    ['manageCreditCardsButton', 'click', creditCards.openCreditCardsModal],
    ['creditCardForm', 'submit', creditCards.handleSaveCreditCard],
    ['cancelEditCreditCardButton', 'click', creditCards.resetCreditCardForm],
    ['manageDebtsButton', 'click', () => debtForm.openDebtModal()],
    ['debtForm', 'submit', debtForm.handleSaveDebt],
    ['calculateAnticipationButton', 'click', debtPayments.handleCalculateAnticipation],
    ['confirmAnticipationButton', 'click', debtPayments.confirmAndRegisterAnticipation],
    ['confirmAmortizationButton', 'click', debtPayments.handleConfirmAmortization],
    ['viewStatementsButton', 'click', statements.openStatementViewer],
    ['statementCardSelector', 'change', () => statements.renderStatementDetails(ui.statementCardSelector?.value ?? '')],
  ];
}

// Collapsible blocks: [trigger id, content id, chevron selector inside the trigger].
const ACCORDIONS = [
  ['accordionTrigger', 'accordionContent', '#accordionChevron'],
  ['recurring-expenses-accordion-trigger', 'recurringExpenseListContainer', '.accordion-chevron'],
  ['debts-accordion-trigger', 'debtListContainer', '.accordion-chevron'],
  ['cdb-simulator-accordion-trigger', 'cdbSimulatorContent', '.accordion-chevron'],
  ...[1, 2, 3, 4, 5, 6].map((n) => [`help-trigger-${n}`, `help-content-${n}`, '.accordion-chevron']),
];

// Windows and their close and cancel/done buttons (registry bindings). The welcome window's
// button is wired apart: it also records that the welcome was seen.
/** @typedef {keyof import('../ui/uiElements.js').UiBindings} Binding */
/** @type {[Binding, Binding | null, Binding | null][]} */
const WINDOW_CLOSERS = [
  ['transactionModalEl', 'closeTransactionModal', 'cancelModalButton'],
  ['confirmationModalEl', 'closeConfirmationModal', 'cancelConfirmationButton'],
  ['manageCategoriesModalEl', 'closeCategoriesModal', 'doneCategoriesModal'],
  ['debtModalEl', 'closeDebtModal', 'cancelDebtModal'],
  ['installmentManagerModalEl', 'closeInstallmentManagerModal', 'doneInstallmentManagerModal'],
  ['recurringExpenseModalEl', 'closeRecurringExpenseModal', 'cancelRecurringExpenseModal'],
  ['anticipatePaymentModalEl', 'closeAnticipatePaymentModal', 'cancelAnticipatePaymentModal'],
  ['amortizationModalEl', 'closeAmortizationModal', 'cancelAmortizationModal'],
  ['budgetModalEl', 'closeBudgetModal', 'cancelBudgetModal'],
  ['manageAccountsModalEl', 'closeAccountsModal', 'doneAccountsModal'],
  ['balanceAdjustmentModalEl', 'closeBalanceAdjustmentModal', 'cancelAdjustmentModal'],
  ['movementModalEl', 'closeMovementModal', 'cancelMovementModal'],
  ['manageCreditCardsModalEl', 'closeCreditCardsModal', 'doneCreditCardsModal'],
  ['securityModalEl', 'closeSecurityModal', 'cancelSecurityModal'],
  ['statementViewerModalEl', 'closeStatementViewerModal', 'doneStatementViewerModal'],
  ['welcomeModalEl', null, null],
  ['yieldsModalEl', 'closeYieldsModal', 'cancelYieldsModal'],
  ['investmentParamsModalEl', 'closeInvestmentParamsModal', 'cancelInvestmentParamsModal'],
  ['receivablesManagerModalEl', 'closeReceivablesManagerModal', 'doneReceivablesManagerModal'],
  ['helpCenterModalEl', 'closeHelpCenterModal', null],
  ['trashModalEl', 'closeTrashModal', 'doneTrashModal'],
  ['autoBackupsModalEl', 'closeAutoBackupsModal', 'doneAutoBackupsModal'],
];

export function setupEventListeners() {
  bootHooks.initializeDashboardAnalysis();
  installFormRefusalMessages(document);

  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    const firstOpen = [...document.querySelectorAll('.modal')].find(isOpen);
    if (firstOpen) closeWindow(firstOpen);
  });

  for (const [binding, eventName, handler] of controlWiring()) {
    ui[binding]?.addEventListener(eventName, guarded(handler));
  }
  accounts.setupAccountModalListeners();
  helpCenter.setupHelpCenter();
  creditCards.setupCreditCardModalListeners();
  installmentManager.setupInstallmentManagerListeners();
  debtPayments.setupDebtPaymentListeners();
  setupPaymentCodePaste();
  setupStatementImportListeners();
  setupUndoControls();
  onChangeReplayed(prepareViewedYear);
  trashWindow.setupTrashWindow();
  void autoBackup.setupAutoBackups();
  backupsWindow.setupBackupsWindow();

  for (const [triggerId, contentId, chevronSelector] of ACCORDIONS) setupAccordion(triggerId, contentId, chevronSelector);

  bootHooks.setupDebtInstallmentPreview();

  for (const [modalBinding, closeBinding, cancelBinding] of WINDOW_CLOSERS) {
    const modalEl = ui[modalBinding];
    if (!modalEl) continue;
    wireBackdropClosing(modalEl);
    for (const buttonBinding of [closeBinding, cancelBinding]) {
      if (buttonBinding) ui[buttonBinding]?.addEventListener('click', () => closeWindow(modalEl));
    }
  }

  ui.closeWelcomeModal?.addEventListener('click', guarded(dismissWelcome));
}

// A click on the backdrop (outside the window's content) closes the window, unless the window
// handles its own clicks (it then sets its onclick). The press must also start on the
// backdrop: selecting text in a field and releasing the mouse outside must not close a form.
function wireBackdropClosing(modalEl) {
  let pressStartedOnBackdrop = false;
  modalEl.addEventListener('pointerdown', (event) => {
    pressStartedOnBackdrop = event.target === modalEl;
  });
  modalEl.addEventListener('click', (event) => {
    const startedOnBackdrop = pressStartedOnBackdrop;
    pressStartedOnBackdrop = false;
    if (event.target !== modalEl || !startedOnBackdrop || modalEl.onclick) return;
    closeWindow(modalEl);
  });
}

// ---------------------------------------------------------------------------------------------
// Start: once, when the document has been parsed (module scripts usually run after that).

function documentParsed() {
  if (document.readyState !== 'loading') return Promise.resolve();
  return new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }));
}

/** The boot of this page; settles when the page is drawn or the boot has stopped. */
export const appBoot = documentParsed()
  .then(initApp)
  .catch((error) => stopBoot(BOOT_FAILED_STATUS, 'Erro ao iniciar o aplicativo:', error));
