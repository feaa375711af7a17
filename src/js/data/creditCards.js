// Credit cards: finding a card, and the card window (list with its search, the two tabs, the
// form in add and edit modes). Its rules are in rules/: the record the form saves
// (cardRecord.js), the search (cardSearch.js), the part of a card's limit taken by pending
// installments (cardLimit.js), the delete rule (cardDeletion.js) and the best purchase day
// (cardCycle.js).

import { appData } from './state.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { buildCardRecord, CARD_RECORD_MESSAGES } from '../rules/cardRecord.js';
import { cardMatchesSearch } from '../rules/cardSearch.js';
import { paidCardInstallments } from '../rules/cardLimit.js';
import { deleteCardFromData } from '../rules/cardDeletion.js';
import { bestPurchaseDay } from '../rules/cardCycle.js';
import { ui } from '../ui/uiElements.js';
import { formatFloatForMaskedInput, formatCurrency } from '../core/money.js';
import { showStatus, closeModal, openConfirmationModal, setHidden } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';

export const CARD_MESSAGES = Object.freeze({
  ...CARD_RECORD_MESSAGES,
  cardNotFound: 'Erro: Cartão não encontrado.',
});

// ---------------------------------------------------------------------------------------------
// Finding a card

export function findCard(cardId, data = appData) {
  if (!cardId) return null;
  return (data.settings?.creditCards ?? []).find((card) => card?.id === cardId) ?? null;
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

// ---------------------------------------------------------------------------------------------
// The card window

const TAB_LIST = 'cards-list';
const TAB_FORM = 'add-card';

/** Marks one tab active and shows its content; the others are hidden. */
export function showCardTab(tabName) {
  const modal = ui.manageCreditCardsModalEl;
  if (!modal) return;
  for (const button of /** @type {NodeListOf<HTMLElement>} */ (modal.querySelectorAll('.tab-button'))) {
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
  const search = /** @type {HTMLInputElement | null} */ (document.getElementById('creditCardSearch'));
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
  const query = /** @type {HTMLInputElement | null} */ (document.getElementById('creditCardSearch'))?.value ?? '';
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
  field(ui.creditCardLimit, (card.limit ?? 0) > 0 ? formatFloatForMaskedInput(card.limit) : '');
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
  await applyLoggedAndSave((log) => deleteCardFromData(appData, cardId, log), {
    ...deletionNaming('o', 'cartão', findCard(cardId)?.name),
    risky: true,
  });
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
  const tabButtons = /** @type {NodeListOf<HTMLElement> | undefined} */ (
    ui.manageCreditCardsModalEl?.querySelectorAll('.tab-button')
  );
  for (const button of tabButtons ?? []) {
    wireOnce(button, 'click', () => {
      showCardTab(button.dataset.tab);
      if (button.dataset.tab === TAB_FORM) resetCreditCardForm();
    });
  }
}

export { TAB_LIST, TAB_FORM };
