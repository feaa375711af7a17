// Sequences of user changes played through the same handlers the windows call: a step fills
// the window's fields in the (happy-dom) main page and submits it, confirming the question
// window when one opens, as the user would. After every step the ledger rules of
// ledger-invariants.js are checked; a step whose save is made to fail checks that memory went
// back to the state before it.
//
// A step names what it acts on by position (`pick`), taken modulo what exists at that moment,
// so that any sequence can be played and a shorter one (as fast-check shrinks it) still means
// something. A step with nothing to act on does nothing.

import fc from 'fast-check';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './database.js';
import { months } from '../../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../../src/js/ui/uiElements.js';
import * as state from '../../../src/js/data/state.js';
import { closeModal, formatFloatForMaskedInput } from '../../../src/js/ui/utils.js';
import { loadAppData, saveAppData } from '../../../src/js/services/databaseService.js';
import { forEachMonthRecord } from '../../../src/js/rules/ledger.js';
import {
  openTransactionModalHandler,
  handleSaveTransaction,
  handleQuickPay,
  confirmDeleteTransactionHandler,
  handleSaveBalanceAdjustment,
} from '../../../src/js/data/transactions.js';
import {
  openMovementModal,
  openMovementModalForEdit,
  handleSaveMovement,
  confirmDeleteMovementHandler,
} from '../../../src/js/data/movements.js';
import {
  openAccountsModal,
  handleSaveAccount,
  deleteAccountHandler,
  openBalanceAdjustmentModal,
} from '../../../src/js/data/accounts.js';
import { openDebtModal, handleSaveDebt, handleDeleteDebt, setupDebtInstallmentPreview } from '../../../src/js/data/debtForm.js';
import { toggleInstallmentPayment, setupInstallmentManagerListeners } from '../../../src/js/data/installmentManager.js';
import {
  openAnticipatePaymentModal,
  handleCalculateAnticipation,
  confirmAndRegisterAnticipation,
  openAmortizationModal,
  handleConfirmAmortization,
  setupDebtPaymentListeners,
} from '../../../src/js/data/debtPayments.js';
import { openBudgetModal, handleSaveBudget } from '../../../src/js/data/budget.js';
import { appBoot, changeYear } from '../../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './main-page.js';
import {
  canRedo,
  canUndo,
  clearChangeHistory,
  inChangeTurn,
  onChangeRecorded,
  redoLastChange,
  undoLastChange,
} from '../../../src/js/data/savedChange.js';
import { openTrashWindow, setupTrashWindow } from '../../../src/js/features/trashWindow.js';
import { deleteCreditCardHandler, handleSaveCreditCard, resetCreditCardForm } from '../../../src/js/data/creditCards.js';
import {
  handleDeleteRecurringExpense,
  handleSaveRecurringExpense,
  openRecurringExpenseModal,
} from '../../../src/js/data/recurring.js';
import { HISTORY_LIMIT } from '../../../src/js/rules/changeHistory.js';
import { STATE_RULES, paidDebtHistoryIsKept, sameData } from './ledger-invariants.js';

/** The day the sequences are played on (the page's "today"); each step moves the clock a minute. */
export const TODAY = new Date('2025-05-20T08:00:00');
const STEP_MILLISECONDS = 60_000;

const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));

export function initialState() {
  return {
    settings: {
      currentYear: 2025,
      accounts: [
        { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1500 },
        { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 120.5 },
      ],
      creditCards: [{ id: 'cc-1', name: 'Nubank', bank: 'Nu', lastFour: '1234', closingDay: 5, dueDay: 12, limit: 3000 }],
      debts: [],
      recurringExpenses: [],
      categories: { income: ['Salário', 'Outros'], expense: ['Moradia', 'Mercado', 'Compras Parceladas'] },
      budgets: {},
      hasSeenWelcome: true,
    },
    2025: emptyYear(),
  };
}

// -------------------------------------------------------------------------------------------
// The steps

const pick = fc.nat({ max: 1000 });
const money = fc.integer({ min: 1, max: 300_000 }); // cents
const monthOffset = fc.integer({ min: -5, max: 14 }); // months from today's
const day = fc.integer({ min: 1, max: 28 });
const failSave = fc.oneof({ weight: 9, arbitrary: fc.constant(false) }, { weight: 1, arbitrary: fc.constant(true) });
const step = (kind, fields, weight = 1) => ({ weight, arbitrary: fc.record({ kind: fc.constant(kind), ...fields, failSave }) });

// Changes of entries, transfers, accounts, budgets and the viewed year.
const LEDGER_STEPS = [
  step(
    'addEntry',
    { type: fc.constantFrom('income', 'expense'), cents: money, monthOffset, day, account: pick, settled: fc.boolean() },
    4,
  ),
  step('editEntry', { pick, cents: money, monthOffset, day, account: pick, settled: fc.boolean() }, 2),
  step('deleteEntry', { pick }, 1),
  step(
    'payExpense',
    { pick, account: pick, status: fc.constantFrom('Pago', 'Conciliado'), monthOffset: fc.integer({ min: -1, max: 1 }), day },
    3,
  ),
  step('transfer', { from: pick, to: pick, cents: money, monthOffset, day }, 2),
  step('editTransfer', { pick, cents: money, monthOffset, day }, 1),
  step('deleteTransfer', { pick }, 1),
  step('adjustBalance', { account: pick, cents: fc.integer({ min: 0, max: 500_000 }) }, 1),
  step('addAccount', { cents: fc.integer({ min: 0, max: 200_000 }) }, 1),
  step('deleteAccount', { account: pick }, 1),
  step('budget', { category: pick, cents: fc.integer({ min: 0, max: 200_000 }) }, 1),
  step('changeYear', { direction: fc.constantFrom(-1, 1) }, 1),
  // Recurring bills: each month of their span gets one pending instance.
  step(
    'addRecurring',
    {
      cents: money,
      dueDay: fc.integer({ min: 1, max: 31 }),
      startOffset: fc.integer({ min: -4, max: 2 }),
      months: fc.option(fc.integer({ min: 0, max: 14 }), { nil: null }),
    },
    1,
  ),
  step('editRecurring', { pick, cents: money, dueDay: fc.integer({ min: 1, max: 31 }) }, 1),
  step('deleteRecurring', { pick }, 1),
  // Ctrl+Z and Ctrl+Y, and an item of the trash put back from its window.
  step('undo', {}, 2),
  step('redo', {}, 1),
  step('restoreFromTrash', { pick }, 1),
];

// Debts (card purchases and boletos) and what pays them.
const DEBT_STEPS = [
  step(
    'addDebt',
    {
      card: fc.boolean(),
      cents: money,
      count: fc.integer({ min: 1, max: 24 }),
      rate: fc.constantFrom('', '1', '1.99', '3.5'),
      monthOffset: fc.integer({ min: -3, max: 2 }),
      day,
    },
    3,
  ),
  step('editDebt', { pick, cents: money, count: fc.integer({ min: 1, max: 24 }) }, 2),
  step('deleteDebt', { pick }, 1),
  step('unpayInstallment', { pick }, 2),
  step(
    'anticipate',
    { pick, count: fc.integer({ min: 1, max: 6 }), rate: fc.constantFrom('1', '0.5', '2.25'), account: pick },
    2,
  ),
  step('amortize', { pick, share: fc.integer({ min: 1, max: 100 }), account: pick }, 2),
  step('deleteAmortization', { pick }, 1),
  // Cards come and go; a deleted one leaves its debts without it, until it is restored.
  step('addCard', { closingDay: day, dueDay: day, cents: fc.integer({ min: 0, max: 500_000 }) }, 1),
  step('deleteCard', { pick }, 1),
];

/** One user change, as plain data (printed as it is when a sequence fails). */
export const stepArbitrary = fc.oneof(...LEDGER_STEPS, ...DEBT_STEPS);

/** One change that touches no debt or card. */
export const stepArbitraryWithoutDebts = fc.oneof(...LEDGER_STEPS);

/** A sequence of 20 to 200 changes (or as given). */
export const sequenceArbitrary = ({ minLength = 20, maxLength = 200, debts = true } = {}) =>
  fc.array(debts ? stepArbitrary : stepArbitraryWithoutDebts, { minLength, maxLength });

// -------------------------------------------------------------------------------------------
// Playing a step

const nth = (list, index) => (list.length === 0 ? null : list[index % list.length]);
const maskedMoney = (centsValue) => formatFloatForMaskedInput(centsValue / 100);

function dateAt(offset, dayOfMonth) {
  const date = new Date(TODAY.getFullYear(), TODAY.getMonth() + offset, dayOfMonth);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
}

function allEntries(type) {
  const list = [];
  forEachMonthRecord(state.appData, (monthRecord) => {
    for (const entry of monthRecord[type === 'income' ? 'income' : 'expenses'] ?? []) list.push(entry);
  });
  return list;
}

function allMovements() {
  const list = [];
  forEachMonthRecord(state.appData, (monthRecord) => list.push(...(monthRecord.movements ?? [])));
  return list;
}

const accounts = () => state.appData.settings.accounts ?? [];
const debts = () => state.appData.settings.debts ?? [];
const isGenerated = (entry) => entry.isFromInstallment === true || entry.isRecurring === true;

function set(element, value, eventName = null) {
  if (!element) return;
  element.value = value;
  if (eventName) element.dispatchEvent(new Event(eventName, { bubbles: true }));
}

const submitEvent = () => new Event('submit', { cancelable: true });

// The confirm button of the question window, as the page runs it.
async function confirmIfAsked() {
  while (ui.confirmationModalEl?.style.display === 'flex' && typeof state.currentConfirmAction === 'function') {
    const action = state.currentConfirmAction;
    state.setCurrentConfirmAction(null);
    closeModal(ui.confirmationModalEl);
    await action();
  }
}

function closeEveryWindow() {
  for (const modal of document.querySelectorAll('.modal')) modal.style.display = 'none';
  state.setCurrentConfirmAction(null);
}

// What an undo or a redo acts on: whatever the change it replays touched.
const EVERY_ENTRY = { has: () => true };

/**
 * Plays one step. Returns the ids of the entries the user paid, un-paid or deleted in it (the
 * ones whose paid history may change).
 */
async function play(action) {
  const actedOn = new Set();
  switch (action.kind) {
    case 'addEntry': {
      const year = TODAY.getFullYear();
      openTransactionModalHandler(action.type, state.currentMonth, year, null);
      set(ui.descriptionInputEl, `${action.type === 'income' ? 'Receita' : 'Despesa'} ${action.cents}`);
      set(ui.amountInputEl, maskedMoney(action.cents));
      set(ui.dateInputEl, dateAt(action.monthOffset, action.day));
      set(ui.transactionAccount, nth(accounts(), action.account)?.id ?? '');
      if (action.type === 'income') set(ui.incomeStatus, action.settled ? 'Recebido' : 'A Receber');
      else set(ui.paymentStatus, action.settled ? 'Pago' : 'Pendente');
      await handleSaveTransaction(submitEvent());
      break;
    }
    case 'editEntry': {
      const candidates = [
        ...allEntries('income').map((entry) => ['income', entry]),
        ...allEntries('expense').map((entry) => ['expense', entry]),
      ];
      const target = nth(candidates, action.pick);
      if (!target) break;
      const [type, entry] = target;
      openTransactionModalHandler(type, state.currentMonth, TODAY.getFullYear(), entry.id);
      // Locked fields (a generated entry's amount and date) keep what they show.
      if (!ui.amountInputEl.readOnly) set(ui.amountInputEl, maskedMoney(action.cents));
      if (!ui.dateInputEl.readOnly) set(ui.dateInputEl, dateAt(action.monthOffset, action.day));
      set(ui.transactionAccount, nth(accounts(), action.account)?.id ?? '');
      if (type === 'income') set(ui.incomeStatus, action.settled ? 'Recebido' : 'A Receber', 'change');
      else set(ui.paymentStatus, action.settled ? 'Pago' : 'Pendente');
      actedOn.add(entry.id);
      await handleSaveTransaction(submitEvent());
      break;
    }
    case 'deleteEntry': {
      const candidates = [
        ...allEntries('income').map((entry) => ['income', entry]),
        ...allEntries('expense').map((entry) => ['expense', entry]),
      ].filter(([, entry]) => !isGenerated(entry));
      const target = nth(candidates, action.pick);
      if (!target) break;
      actedOn.add(target[1].id);
      confirmDeleteTransactionHandler(target[0], state.currentMonth, TODAY.getFullYear(), target[1].id);
      await confirmIfAsked();
      break;
    }
    case 'deleteAmortization': {
      const target = nth(
        allEntries('expense').filter((entry) => entry.isAmortization === true),
        action.pick,
      );
      if (!target) break;
      actedOn.add(target.id);
      confirmDeleteTransactionHandler('expense', state.currentMonth, TODAY.getFullYear(), target.id);
      await confirmIfAsked();
      break;
    }
    case 'payExpense': {
      const target = nth(
        allEntries('expense').filter((entry) => entry.paymentStatus === 'Pendente'),
        action.pick,
      );
      if (!target) break;
      actedOn.add(target.id);
      handleQuickPay(target.id);
      set(ui.paymentStatus, action.status);
      set(ui.transactionAccount, nth(accounts(), action.account)?.id ?? '');
      set(ui.dateInputEl, dateAt(action.monthOffset, action.day));
      await handleSaveTransaction(submitEvent());
      break;
    }
    case 'unpayInstallment': {
      const target = nth(
        allEntries('expense').filter((entry) => entry.isFromInstallment === true && entry.paymentStatus !== 'Pendente'),
        action.pick,
      );
      if (!target) break;
      actedOn.add(target.id);
      await toggleInstallmentPayment(target.id, target.debtId, 'isUnpay');
      break;
    }
    case 'transfer': {
      openMovementModal();
      set(ui.sourceAccount, nth(accounts(), action.from)?.id ?? '');
      set(ui.destinationAccount, nth(accounts(), action.to)?.id ?? '');
      set(ui.movementAmount, maskedMoney(action.cents));
      set(ui.movementDate, dateAt(action.monthOffset, action.day));
      await handleSaveMovement(submitEvent());
      break;
    }
    case 'editTransfer': {
      const target = nth(allMovements(), action.pick);
      if (!target) break;
      openMovementModalForEdit(target.id);
      set(ui.movementAmount, maskedMoney(action.cents));
      set(ui.movementDate, dateAt(action.monthOffset, action.day));
      await handleSaveMovement(submitEvent());
      break;
    }
    case 'deleteTransfer': {
      const target = nth(allMovements(), action.pick);
      if (!target) break;
      confirmDeleteMovementHandler(target.id);
      await confirmIfAsked();
      break;
    }
    case 'adjustBalance': {
      const account = nth(accounts(), action.account);
      if (!account) break;
      openBalanceAdjustmentModal(account.id);
      set(ui.newAccountBalance, maskedMoney(action.cents));
      await handleSaveBalanceAdjustment(submitEvent());
      break;
    }
    case 'addAccount': {
      openAccountsModal();
      set(ui.accountName, `Conta ${action.cents}`);
      set(ui.accountBalance, maskedMoney(action.cents));
      set(ui.accountType, 'savings', 'change');
      await handleSaveAccount(submitEvent());
      break;
    }
    case 'deleteAccount': {
      const account = nth(accounts(), action.account);
      if (!account) break;
      deleteAccountHandler(account.id);
      await confirmIfAsked();
      break;
    }
    case 'addDebt': {
      openDebtModal();
      set(ui.debtDescription, `Compra ${action.cents}`);
      set(ui.debtTotalAmount, maskedMoney(action.cents));
      set(ui.debtTotalInstallments, String(action.count));
      set(ui.debtInterestType, action.rate === '' ? 'none' : 'compound', 'change');
      set(ui.debtInterestRate, action.rate);
      const date = dateAt(action.monthOffset, action.day);
      if (action.card) {
        set(ui.debtPaymentType, 'credit-card', 'change');
        set(ui.debtCreditCardSelect, state.appData.settings.creditCards?.[0]?.id ?? '', 'change');
        set(ui.debtPurchaseDate, date, 'change');
      } else {
        set(ui.debtPaymentType, 'boleto', 'change');
        set(ui.debtBoletoPurchaseDate, date, 'change');
        set(ui.debtFirstDueDate, dateAt(action.monthOffset + 1, action.day));
      }
      await handleSaveDebt(submitEvent());
      await confirmIfAsked();
      break;
    }
    case 'addRecurring':
      openRecurringExpenseModal();
      set(ui.recurringExpenseDescription, `Conta ${action.cents}`);
      set(ui.recurringExpenseAmount, maskedMoney(action.cents));
      set(ui.recurringExpenseDueDay, String(action.dueDay));
      set(ui.recurringExpenseStartDate, dateAt(action.startOffset, 1));
      set(ui.recurringExpenseEndDate, action.months === null ? '' : dateAt(action.startOffset + action.months, 28));
      await handleSaveRecurringExpense(submitEvent());
      break;
    case 'editRecurring': {
      const template = nth(state.appData.settings.recurringExpenses ?? [], action.pick);
      if (!template) break;
      openRecurringExpenseModal(template.id);
      set(ui.recurringExpenseAmount, maskedMoney(action.cents));
      set(ui.recurringExpenseDueDay, String(action.dueDay));
      await handleSaveRecurringExpense(submitEvent());
      break;
    }
    case 'deleteRecurring': {
      const template = nth(state.appData.settings.recurringExpenses ?? [], action.pick);
      if (!template) break;
      handleDeleteRecurringExpense(template.id);
      await confirmIfAsked();
      break;
    }
    case 'addCard':
      resetCreditCardForm();
      set(ui.creditCardName, `Cartão ${action.cents}`);
      set(ui.creditCardBank, 'Banco');
      set(ui.creditCardLastFour, String(action.cents % 10_000).padStart(4, '0'));
      set(ui.creditCardClosingDay, String(action.closingDay));
      set(ui.creditCardDueDay, String(action.dueDay));
      set(ui.creditCardLimit, maskedMoney(action.cents));
      await handleSaveCreditCard(submitEvent());
      break;
    case 'deleteCard': {
      const card = nth(state.appData.settings.creditCards ?? [], action.pick);
      if (!card) break;
      deleteCreditCardHandler(card.id);
      await confirmIfAsked();
      break;
    }
    case 'editDebt': {
      const debt = nth(debts(), action.pick);
      if (!debt) break;
      openDebtModal(debt.id);
      set(ui.debtTotalAmount, maskedMoney(action.cents));
      set(ui.debtTotalInstallments, String(action.count));
      await handleSaveDebt(submitEvent());
      await confirmIfAsked();
      break;
    }
    case 'deleteDebt': {
      const debt = nth(debts(), action.pick);
      if (!debt) break;
      handleDeleteDebt(debt.id);
      await confirmIfAsked();
      break;
    }
    case 'anticipate': {
      const debt = nth(debts(), action.pick);
      if (!debt) break;
      openAnticipatePaymentModal(debt.id);
      if (ui.anticipatePaymentModalEl?.style.display !== 'flex') break;
      const options = [...ui.anticipateNumInstallments.options];
      set(ui.anticipateNumInstallments, options[Math.min(action.count, options.length) - 1].value);
      set(ui.anticipateDiscountRate, action.rate);
      // Where the window asks which account pays, the step chooses one.
      const paying = document.getElementById('anticipateAccount');
      if (paying) set(paying, nth(accounts(), action.account)?.id ?? '');
      handleCalculateAnticipation();
      await confirmAndRegisterAnticipation();
      break;
    }
    case 'amortize': {
      const debt = nth(debts(), action.pick);
      if (!debt) break;
      const pending = allEntries('expense').filter(
        (entry) => entry.debtId === debt.id && entry.isFromInstallment === true && entry.paymentStatus === 'Pendente',
      );
      const remaining = Math.round(pending.reduce((sum, entry) => sum + entry.amount, 0) * 100);
      if (remaining <= 0) break;
      openAmortizationModal(debt.id);
      set(ui.amortizationAmount, maskedMoney(Math.max(1, Math.round((remaining * action.share) / 100))));
      set(ui.amortizationAccount, nth(accounts(), action.account)?.id ?? '');
      await handleConfirmAmortization();
      break;
    }
    case 'budget': {
      openBudgetModal();
      const inputs = [...(ui.budgetCategoryList?.querySelectorAll('input') ?? [])];
      const input = nth(inputs, action.category);
      if (input) input.value = maskedMoney(action.cents);
      await handleSaveBudget(submitEvent());
      break;
    }
    case 'changeYear':
      await changeYear(action.direction);
      break;
    // Taking a change back or making it again may change any paid entry it touched.
    case 'undo':
      if (await undoLastChange()) expectedHistory.undid();
      return EVERY_ENTRY;
    case 'redo':
      if (await redoLastChange()) expectedHistory.redid();
      return EVERY_ENTRY;
    case 'restoreFromTrash': {
      await openTrashWindow();
      const button = nth([...ui.trashList.querySelectorAll('button[data-action="restore"]')], action.pick);
      if (!button) break;
      button.click();
      // The click starts the restore in a change turn of its own: the next turn comes after it.
      await inChangeTurn(async () => {});
      break;
    }
    default:
      throw new Error(`passo desconhecido: ${action.kind}`);
  }
  return actedOn;
}

// -------------------------------------------------------------------------------------------
// Playing a sequence

export class RuleBroken extends Error {
  constructor(rule, stepIndex, action, problems) {
    super(`${rule}, depois do passo ${stepIndex + 1} ${JSON.stringify(action)}:\n  ${problems.slice(0, 5).join('\n  ')}`);
    this.name = 'RuleBroken';
    this.rule = rule;
  }
}

export const CHANGE_RULES = [
  'paidDebtHistoryIsKept',
  'memoryEqualsTheStoredState',
  'aFailedChangeIsTakenBack',
  'everyChangeIsUndoneAndRedone',
];
export const ALL_RULES = [...Object.keys(STATE_RULES), ...CHANGE_RULES];

let putPatched = false;
let failNextSave = false;
let saveFailed = false;

// IndexedDB's put throws for the one save a step asks to fail: that save's transaction is
// aborted and nothing of it is stored.
function patchPut() {
  if (putPatched) return;
  putPatched = true;
  const realPut = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function put(...args) {
    if (failNextSave) {
      failNextSave = false;
      saveFailed = true;
      throw new DOMException('Simulated: the disk is full.', 'QuotaExceededError');
    }
    return realPut.apply(this, args);
  };
}

// happy-dom keeps every MutationObserver, and what it watches, until it is disconnected, even
// once the page it watched has been replaced (a browser lets both go): over a long run the
// pages of all the sequences before would stay in memory.
function disconnectPageObservers() {
  const list = Object.getOwnPropertySymbols(globalThis).find((symbol) => symbol.description === 'mutationObservers');
  for (const observer of [...(list ? globalThis[list] : [])]) observer.disconnect();
}

/**
 * The page set up for a sequence: a fresh main page, database and state (saved once, as a
 * page that has booted has it stored), the clock at TODAY. `clock.setTime(ms)` moves the
 * page's Date (node:test's mocked timers).
 */
export async function preparePage(clock) {
  // Importing the page's main module boots it once (on an empty database): that boot must be
  // over before the sequence's page takes its place.
  await appBoot;
  patchPut();
  failNextSave = false;
  clock.setTime(TODAY.getTime());
  resetDatabase();
  disconnectPageObservers();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupDebtInstallmentPreview();
  setupInstallmentManagerListeners();
  setupDebtPaymentListeners();
  setupTrashWindow();
  state.setAppData(initialState());
  state.setCurrentMonth(months[TODAY.getMonth()]);
  state.setCurrentYear(TODAY.getFullYear());
  await saveAppData(state.appData);
}

/**
 * Plays `actions` on a prepared page and checks the rules named in `rules` after every step.
 * Throws RuleBroken at the first step that breaks one of them.
 */
export async function playSequence(actions, clock, rules = ALL_RULES) {
  const checked = new Set(rules);
  await preparePage(clock);
  clearChangeHistory();
  expectedHistory.clear();
  for (const [index, action] of actions.entries()) {
    clock.setTime(TODAY.getTime() + (index + 1) * STEP_MILLISECONDS);
    const before = structuredClone(state.appData);
    expectedHistory.stepStarts(before);
    failNextSave = action.failSave === true;
    saveFailed = false;
    let actedOn;
    try {
      actedOn = await play(action);
    } catch (error) {
      // A handler passes a failed save on to the page (which logs it); anything else is a fault.
      if (!saveFailed)
        throw new RuleBroken('aChangeRunsWithoutError', index, action, [
          String(error?.stack ?? error),
          String(error?.cause ?? ''),
        ]);
      actedOn = new Set();
    }
    failNextSave = false;
    closeEveryWindow();

    const after = state.appData;
    const problemsOf = {
      ...Object.fromEntries(
        Object.entries(STATE_RULES)
          .filter(([name]) => checked.has(name))
          .map(([name, rule]) => [name, () => rule(after)]),
      ),
      paidDebtHistoryIsKept: () => paidDebtHistoryIsKept(before, after, actedOn),
      aFailedChangeIsTakenBack: () => (saveFailed ? sameData('memória após falha / antes da mudança', before, after) : []),
    };
    for (const [name, problems] of Object.entries(problemsOf)) {
      if (!checked.has(name)) continue;
      const found = problems();
      if (found.length > 0) throw new RuleBroken(name, index, action, found);
    }
    if (checked.has('memoryEqualsTheStoredState')) {
      const found = sameData('salvo / memória', await loadAppData(), after);
      if (found.length > 0) throw new RuleBroken('memoryEqualsTheStoredState', index, action, found);
    }
  }
  if (checked.has('everyChangeIsUndoneAndRedone')) await undoAndRedoEverything(actions.length);
}

/**
 * What the page's history should hold, kept beside it: for each change that can be undone, the
 * state before it (null when the step that made it had made another one before). Undo and
 * redo steps move changes between the two lists as the page's history does when they succeed.
 */
const expectedHistory = {
  done: [],
  undone: [],
  stepBefore: null,
  recordedInStep: 0,
  clear() {
    this.done = [];
    this.undone = [];
  },
  stepStarts(before) {
    this.stepBefore = before;
    this.recordedInStep = 0;
  },
  recorded() {
    this.done.push({ before: this.recordedInStep === 0 ? this.stepBefore : null });
    this.recordedInStep += 1;
    if (this.done.length > HISTORY_LIMIT) this.done.splice(0, this.done.length - HISTORY_LIMIT);
    this.undone = [];
  },
  undid() {
    this.undone.push(this.done.pop());
  },
  redid() {
    this.done.push(this.undone.pop());
  },
};
onChangeRecorded(() => expectedHistory.recorded());

// `state` with the viewed year of `viewed`.
function withViewedYear(state, viewed) {
  const settings = { ...state.settings };
  if (viewed.settings && Object.hasOwn(viewed.settings, 'currentYear')) settings.currentYear = viewed.settings.currentYear;
  else delete settings.currentYear;
  return { ...state, settings };
}

/**
 * Undoes every change the history still holds (Ctrl+Z until nothing is left), which must give
 * back the state from before the oldest of them, in memory and stored; then redoes as many,
 * which must give back the state the sequence ended with.
 */
async function undoAndRedoEverything(stepCount) {
  const phase = { kind: 'desfazer e refazer tudo' };
  const expectedUndos = expectedHistory.done.length;
  const start = expectedHistory.done[0]?.before ?? null;
  const ended = structuredClone(state.appData);
  let undone = 0;
  while (canUndo() && undone <= HISTORY_LIMIT) {
    await undoLastChange();
    undone += 1;
  }
  const problems = [];
  if (undone !== expectedUndos) problems.push(`${undone} mudanças desfeitas de ${expectedUndos}`);
  // The year changes are navigation, out of the history: the viewed year stays where it is.
  if (start) problems.push(...sameData('desfeito / antes', withViewedYear(start, state.appData), state.appData));
  problems.push(...sameData('desfeito: salvo / memória', await loadAppData(), state.appData));
  // Changes undone by the sequence's own steps stay undone: only the ones just undone come back.
  for (let redone = 0; redone < undone && canRedo(); redone += 1) await redoLastChange();
  problems.push(...sameData('refeito / fim', ended, state.appData));
  problems.push(...sameData('refeito: salvo / memória', await loadAppData(), state.appData));
  if (problems.length > 0) throw new RuleBroken('everyChangeIsUndoneAndRedone', stepCount - 1, phase, problems);
}
