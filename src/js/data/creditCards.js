// Credit cards: the record the card form saves, the best purchase day, the search of the card
// list, the part of a card's limit taken by pending installments, the delete rule, and the
// card window (list with its search, the two tabs, the form in add and edit modes).
//
// The rules are plain functions over the data, apart from the window code below them.

import { appData } from './state.js';
import { forEachMonthRecord } from '../rules/ledger.js';
import { isPendingExpense, isReceivableIncome } from '../rules/entryStatus.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { cardTrashItem, putInTrash } from '../rules/trash.js';
import { bestPurchaseDay } from '../rules/cardCycle.js';
import { ui } from '../ui/uiElements.js';
import { maskedValueToFloat, formatFloatForMaskedInput, moneyLimitRefusal, formatCurrency } from '../core/money.js';
import { showStatus, closeModal, openConfirmationModal, setHidden } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';

export const CARD_MESSAGES = Object.freeze({
  limitRequired: 'O limite do cartão é obrigatório e deve ser maior que zero.',
  nameAndDigitsRequired: 'Nome e 4 últimos dígitos são obrigatórios.',
  daysRequired: 'Dias de fechamento e vencimento são obrigatórios.',
  daysOutOfRange: 'Os dias de fechamento e vencimento devem ser números inteiros de 1 a 31.',
  cardNotFound: 'Erro: Cartão não encontrado.',
});

// ---------------------------------------------------------------------------------------------
// Rules

export function findCard(cardId, data = appData) {
  if (!cardId) return null;
  return (data.settings?.creditCards ?? []).find((card) => card?.id === cardId) ?? null;
}

/**
 * The record the card form saves, from what the form says ({ id, name, bank, lastFour,
 * closingDay, dueDay, limitText }, texts as typed). A new card gets "cc-" and `now`.
 * Returns { record } or { refusal } with the message; the checks run in a fixed order
 * (limit, then name and digits, then days), the first that fails decides.
 */
export function buildCardRecord(form, now = Date.now()) {
  const name = String(form.name ?? '').trim();
  const bank = String(form.bank ?? '').trim();
  const lastFour = String(form.lastFour ?? '').replace(/\D/g, '');
  const closingDay = Number.parseInt(form.closingDay, 10);
  const dueDay = Number.parseInt(form.dueDay, 10);
  const limit = maskedValueToFloat(form.limitText ?? '');

  if (Number.isNaN(limit) || limit <= 0) return { refusal: CARD_MESSAGES.limitRequired };
  const beyondLimit = moneyLimitRefusal(limit);
  if (beyondLimit) return { refusal: beyondLimit };
  if (name === '' || lastFour.length !== 4) return { refusal: CARD_MESSAGES.nameAndDigitsRequired };
  if (Number.isNaN(closingDay) || Number.isNaN(dueDay) || closingDay < 1 || dueDay < 1)
    return { refusal: CARD_MESSAGES.daysRequired };
  // The form's own range stops these; a value that gets past it (31,5 or 40) must not be stored.
  if (!isDayOfMonth(form.closingDay) || !isDayOfMonth(form.dueDay)) return { refusal: CARD_MESSAGES.daysOutOfRange };

  return { record: { id: form.id || `cc-${now}`, name, bank, lastFour, closingDay, dueDay, limit } };
}

function isDayOfMonth(text) {
  const number = Number(String(text ?? '').trim());
  return Number.isInteger(number) && number >= 1 && number <= 31;
}

// Lower case without accents, so that "credito" finds "Crédito".
function searchable(text) {
  return String(text ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

/** Whether a card matches the search text by name, bank or final digits (an empty search matches all). */
export function cardMatchesSearch(card, query) {
  const wanted = searchable(query).trim();
  if (wanted === '') return true;
  return [card.name, card.bank, card.lastFour].some((field) => searchable(field).includes(wanted));
}

/** The ids of the debts charged to a card. */
export function linkedDebtIds(data, cardId) {
  const debtIds = new Set();
  for (const debt of data.settings?.debts ?? []) {
    if (debt && debt.creditCardId === cardId) debtIds.add(debt.id);
  }
  return debtIds;
}

/**
 * What one ledger entry adds to a card's open amount, the one rule that both its used limit and
 * the total of the statement it is in follow: a pending installment of a debt linked to the
 * card adds its amount; a refund on the card (an income entry with `cardRefund` and the card's
 * `creditCardId`, see data/statementReview.js) takes its amount off while it is "A Receber",
 * that is until it is received into the account that pays the bill; anything else adds 0.
 * `debtIds` are the card's debts (linkedDebtIds).
 */
export function cardLedgerAmount(entry, cardId, debtIds) {
  if (!entry || typeof entry.amount !== 'number') return 0;
  if (entry.cardRefund === true) return entry.creditCardId === cardId && isReceivableIncome(entry) ? -entry.amount : 0;
  return debtIds.has(entry.debtId) && isPendingExpense(entry) ? entry.amount : 0;
}

/** Whether an income entry is a refund on the card still open (it lowers the card's statement). */
export const isOpenCardRefund = (entry, cardId) =>
  entry?.cardRefund === true && entry.creditCardId === cardId && isReceivableIncome(entry);

/**
 * The part of a card's limit taken: the pending installments of the debts linked to the card,
 * less its refunds still open (cardLedgerAmount), over the whole ledger. 0 for a card without
 * either.
 */
export function usedCardLimit(data, cardId) {
  const debtIds = linkedDebtIds(data, cardId);
  let used = 0;
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) used += cardLedgerAmount(expense, cardId, debtIds);
    for (const income of monthRecord.income ?? [])
      if (income?.cardRefund === true) used += cardLedgerAmount(income, cardId, debtIds);
  });
  return used;
}

/**
 * The total of a card's statement due on `dueDate`, as the statement viewer gives it: its
 * pending installments carrying the card's id, less its open refunds, with `extra` entries (not
 * stored yet) counted as if they were.
 */
export function cardStatementTotal(data, cardId, dueDate, extra = []) {
  const debtIds = linkedDebtIds(data, cardId);
  let total = 0;
  const add = (entry) => {
    if (entry?.date !== dueDate) return;
    if (entry.cardRefund === true) total += cardLedgerAmount(entry, cardId, debtIds);
    else if (entry.creditCardId === cardId && isPendingExpense(entry)) total += entry.amount;
  };
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) add(expense);
    for (const income of monthRecord.income ?? []) if (income?.cardRefund === true) add(income);
  });
  for (const entry of extra) add(entry);
  return total;
}

/**
 * Stores a card record through `log`: an edit replaces the record with its id in its place,
 * a new one is appended. Returns false (nothing changed) when an edited card is gone.
 */
function storeCard(cards, record, editing, log) {
  if (!editing) {
    log.push(cards, record);
    return true;
  }
  const index = cards.findIndex((card) => card?.id === record.id);
  if (index < 0) return false;
  log.set(cards, index, record);
  return true;
}

/**
 * The delete rule: the card goes to the trash, leaves the list and every debt that pointed
 * to it loses the link (null). The installments keep the card's id: they are not touched.
 * False when the card is not stored.
 */
export function deleteCardFromData(data, cardId, log) {
  const cards = data.settings?.creditCards ?? [];
  const index = cards.findIndex((card) => card?.id === cardId);
  if (index < 0) return false;
  putInTrash(data, cardTrashItem(data, cardId), log);
  for (const debt of data.settings?.debts ?? []) {
    if (debt && debt.creditCardId === cardId) log.set(debt, 'creditCardId', null);
  }
  log.removeAt(cards, index);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The card window

const TAB_LIST = 'cards-list';
const TAB_FORM = 'add-card';

/** Marks one tab active and shows its content; the others are hidden. */
export function showCardTab(tabName) {
  const modal = ui.manageCreditCardsModalEl;
  if (!modal) return;
  for (const button of modal.querySelectorAll('.tab-button')) {
    const active = button.dataset.tab === tabName;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', active ? 'true' : 'false');
  }
  for (const content of modal.querySelectorAll('.tab-content')) {
    content.classList.toggle('active', content.id === `tab-content-${tabName}`);
  }
}

/** The main page's "Cartões": the form in add mode, the list drawn, the last active tab shown. */
export function openCreditCardsModal() {
  resetCreditCardForm();
  clearSearch();
  renderCreditCardsList();
  if (ui.manageCreditCardsModalEl) ui.manageCreditCardsModalEl.style.display = 'flex';
}

// A search typed at an earlier opening must not hide cards from the list drawn now.
function clearSearch() {
  const search = document.getElementById('creditCardSearch');
  if (search) search.value = '';
}

/** Draws the card list, filtered by the search field. */
export function renderCreditCardsList() {
  const container = ui.creditCardsListContainer;
  if (!container) return;
  const cards = appData.settings?.creditCards ?? [];
  if (cards.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhum cartão cadastrado.' }));
    return;
  }
  const query = document.getElementById('creditCardSearch')?.value ?? '';
  const shown = cards.filter((card) => card && cardMatchesSearch(card, query));
  if (shown.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhum cartão encontrado.' }));
    return;
  }
  container.replaceChildren(...shown.map(cardRow));
}

function cardRow(card) {
  const id = String(card.id);
  const button = (action, title, iconClasses) =>
    h(
      'button',
      {
        type: 'button',
        className: 'icon-button',
        title,
        'aria-label': title,
        dataset: { action, id },
      },
      icon(iconClasses),
    );
  const bank = card.bank ? String(card.bank) : 'Banco não informado';
  return h(
    'div',
    {
      className:
        'credit-card-item flex items-center justify-between gap-3 border-b border-gray-200 py-2 last:border-b-0 dark:border-gray-700',
    },
    h(
      'div',
      { className: 'flex min-w-0 items-center gap-3' },
      icon('fas fa-credit-card text-blue-500'),
      h(
        'div',
        { className: 'min-w-0' },
        h('p', { className: 'truncate font-medium', text: card.name ?? '' }),
        h('p', {
          className: 'truncate text-xs text-gray-500 dark:text-gray-400',
          text: `${bank} - Final ${card.lastFour ?? ''}`,
        }),
      ),
    ),
    h(
      'div',
      { className: 'flex shrink-0 items-center gap-1' },
      button('edit', 'Editar', 'fas fa-edit'),
      button('delete', 'Excluir', 'fas fa-trash'),
    ),
  );
}

function showBestPurchaseDay() {
  const day = bestPurchaseDay(ui.creditCardClosingDay?.value);
  if (day === null) {
    setHidden(ui.bestPurchaseDayInfo, true);
    return;
  }
  if (ui.bestPurchaseDayText) ui.bestPurchaseDayText.textContent = String(day);
  setHidden(ui.bestPurchaseDayInfo, false);
}

/** Puts the card form in add mode (also the "Cancelar" button's handler). */
export function resetCreditCardForm() {
  ui.creditCardForm?.reset();
  if (ui.creditCardId) ui.creditCardId.value = '';
  if (ui.creditCardFormTitle) ui.creditCardFormTitle.textContent = 'Adicionar Novo Cartão';
  if (ui.saveCreditCardButton) ui.saveCreditCardButton.textContent = 'Salvar Cartão';
  setHidden(ui.cancelEditCreditCardButton, true);
  setHidden(ui.bestPurchaseDayInfo, true);
}

/** Loads a card into the form (edit mode); an unknown id does nothing. */
export function editCreditCardHandler(cardId) {
  const card = findCard(cardId);
  if (!card) return;
  const field = (element, value) => {
    if (element) element.value = value;
  };
  field(ui.creditCardId, card.id);
  field(ui.creditCardName, card.name ?? '');
  field(ui.creditCardBank, card.bank ?? '');
  field(ui.creditCardLastFour, card.lastFour ?? '');
  field(ui.creditCardClosingDay, card.closingDay ?? '');
  field(ui.creditCardDueDay, card.dueDay ?? '');
  field(ui.creditCardLimit, card.limit > 0 ? formatFloatForMaskedInput(card.limit) : '');
  if (ui.creditCardFormTitle) ui.creditCardFormTitle.textContent = 'Editar Cartão';
  if (ui.saveCreditCardButton) ui.saveCreditCardButton.textContent = 'Atualizar Cartão';
  setHidden(ui.cancelEditCreditCardButton, false);
  ui.creditCardName?.focus();
  showBestPurchaseDay();
}

// A second submit while a save runs (a double click) is ignored, so a card is not added twice.
let cardSaveRunning = false;

/** Submit handler of the card form. A failed save takes the change back and keeps the form as typed. */
export async function handleSaveCreditCard(event) {
  event?.preventDefault();
  if (cardSaveRunning) return;
  cardSaveRunning = true;
  try {
    await saveCardFromForm();
  } finally {
    cardSaveRunning = false;
  }
}

async function saveCardFromForm() {
  const editedId = ui.creditCardId?.value ?? '';
  const editing = editedId !== '';
  const { record, refusal } = buildCardRecord({
    id: editedId,
    name: ui.creditCardName?.value,
    bank: ui.creditCardBank?.value,
    lastFour: ui.creditCardLastFour?.value,
    closingDay: ui.creditCardClosingDay?.value,
    dueDay: ui.creditCardDueDay?.value,
    limitText: ui.creditCardLimit?.value,
  });
  if (refusal) {
    showStatus(refusal, refusal === CARD_MESSAGES.nameAndDigitsRequired ? 3000 : 4000, true);
    return;
  }
  // A card deleted while it was in the form must not come back.
  const stored = await applyLoggedAndSave((log) => {
    if (!Array.isArray(appData.settings.creditCards)) log.set(appData.settings, 'creditCards', []);
    return storeCard(appData.settings.creditCards, record, editing, log);
  });
  if (!stored) {
    showStatus(CARD_MESSAGES.cardNotFound, 4000, true);
    resetCreditCardForm();
    renderCreditCardsList();
    return;
  }
  renderCreditCardsList();
  resetCreditCardForm();
}

// The question of the confirmation window, built as nodes so that the name stays text.
/** The paid installments of the debts charged to a card: { count, total }. */
function paidCardInstallments(data, cardId) {
  const debtIds = linkedDebtIds(data, cardId);
  let count = 0;
  let total = 0;
  if (debtIds.size === 0) return { count, total };
  forEachMonthRecord(data, (monthRecord) => {
    for (const expense of monthRecord.expenses ?? []) {
      if (expense && debtIds.has(expense.debtId) && expense.isFromInstallment === true && !isPendingExpense(expense)) {
        count += 1;
        total += Number(expense.amount) || 0;
      }
    }
  });
  return { count, total };
}

function deletionQuestion(card) {
  const name = h('strong', { text: `"${card.name ?? ''}"` });
  const paid = paidCardInstallments(appData, card.id);
  // The debts stay (without the card), so nothing that was paid is removed.
  const kept =
    paid.count === 0
      ? null
      : `${paid.count === 1 ? 'A parcela já paga' : `As ${paid.count} parcelas já pagas`} (${formatCurrency(paid.total)}) ` +
        `${paid.count === 1 ? 'continua' : 'continuam'} nas despesas e os saldos das contas não mudam.`;
  return h(
    'div',
    {},
    'Tem certeza que deseja excluir o cartão ',
    name,
    '?',
    h('br'),
    h('br'),
    h('span', {
      className: 'text-amber-600 dark:text-amber-400',
      text: 'As dívidas já lançadas neste cartão perderão o vínculo.',
    }),
    kept && h('br'),
    kept && h('span', { text: kept }),
  );
}

/** Asks for confirmation, then deletes the card by the delete rule (an unknown id does nothing). */
export function deleteCreditCardHandler(cardId) {
  const card = findCard(cardId);
  if (!card) return;
  openConfirmationModal('Excluir Cartão de Crédito', deletionQuestion(card), () => deleteCreditCard(cardId));
}

/** The confirmed deletion: unlinks the debts, removes the card, saves and redraws. */
async function deleteCreditCard(cardId) {
  await applyLoggedAndSave(
    (log) => deleteCardFromData(appData, cardId, log),
    deletionNaming('o', 'cartão', findCard(cardId)?.name),
  );
  // The form must not keep editing a card that is gone.
  if (ui.creditCardId && ui.creditCardId.value === cardId) resetCreditCardForm();
  renderCreditCardsList();
}

/** The statement viewer's "Cadastrar Limite": closes the viewer and opens the card in the form. */
export function handleOpenCardEditorFromStatement(cardId) {
  closeModal(ui.statementViewerModalEl);
  resetCreditCardForm();
  clearSearch();
  renderCreditCardsList();
  editCreditCardHandler(cardId);
  showCardTab(TAB_FORM);
  if (ui.manageCreditCardsModalEl) ui.manageCreditCardsModalEl.style.display = 'flex';
  ui.creditCardName?.focus();
}

const LIST_ACTIONS = {
  edit: (id) => {
    showCardTab(TAB_FORM);
    editCreditCardHandler(id);
  },
  delete: deleteCreditCardHandler,
};

const wiredElements = new WeakSet();

function wireOnce(element, eventName, listener) {
  if (!element || wiredElements.has(element)) return;
  wiredElements.add(element);
  element.addEventListener(eventName, listener);
}

/** Wires the list's buttons, the search, the tab bar and the best purchase day hint; once, at boot. */
export function setupCreditCardModalListeners() {
  wireOnce(ui.creditCardsListContainer, 'click', (event) => {
    const button = event.target?.closest?.('button[data-action]');
    const action = button?.dataset.action;
    if (!action || !Object.hasOwn(LIST_ACTIONS, action)) return;
    LIST_ACTIONS[action](button.dataset.id);
  });
  wireOnce(document.getElementById('creditCardSearch'), 'input', renderCreditCardsList);
  wireOnce(ui.creditCardClosingDay, 'input', showBestPurchaseDay);
  for (const button of ui.manageCreditCardsModalEl?.querySelectorAll('.tab-button') ?? []) {
    wireOnce(button, 'click', () => {
      showCardTab(button.dataset.tab);
      if (button.dataset.tab === TAB_FORM) resetCreditCardForm();
    });
  }
}

export { TAB_LIST, TAB_FORM };
