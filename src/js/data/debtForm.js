// The debt form ("Parcelamentos"): opening it empty or loaded with a debt, the payment-type
// rule, the live installment figure, saving (with the card limit check) that generates the
// whole schedule, editing that regenerates it, and deleting a debt with all its entries.
//
// The rules live in debtSchedule.js; a failed save takes every change back (changeLog.js) and
// leaves the form open as typed.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { appData } from './state.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { monthOfDate } from './transactions.js';
import { getAllInstallmentsForDebt } from './debts.js';
import { DEBT_MESSAGES, buildDebtPlan, buildInstallmentEntries, installmentAmountFor, removeDebtEntries } from './debtSchedule.js';
import { findCard, usedCardLimit } from './creditCards.js';
import { refreshInstallmentManager } from './installmentManager.js';
import { applyLoggedAndSave } from './savedChange.js';
import * as ui from '../ui/uiElements.js';
import {
  showStatus, closeModal, openConfirmationModal, formatCurrency, formatFloatForMaskedInput, maskedValueToFloat,
  getTodayLocalISOString, generateId, debounce,
} from '../ui/utils.js';
import { h } from '../ui/dom.js';
import { renderUI } from '../ui/renderer.js';

const PREVIEW_DELAY = 300;

function setHidden(element, hidden) {
  element?.classList.toggle('hidden', hidden);
}

function setValue(element, value) {
  if (element) element.value = value;
}

function option(value, label) {
  const element = document.createElement('option');
  element.value = value;
  element.textContent = label;
  return element;
}

const findDebt = (debtId) => (appData.settings?.debts ?? []).find((debt) => debt?.id === debtId) ?? null;

// ---------------------------------------------------------------------------------------------
// Opening

/** Opens the debt form, empty (new debt) or loaded with a stored debt; an unknown id does nothing. */
export function openDebtModal(debtId = null) {
  const debt = debtId ? findDebt(debtId) : null;
  if (debtId && !debt) return;
  const settings = appData.settings ?? {};

  ui.debtForm?.reset();
  setValue(ui.debtId, debt ? debt.id : '');
  if (ui.debtModalTitle) ui.debtModalTitle.textContent = debt ? 'Editar Parcelamento' : 'Novo Parcelamento';
  setHidden(ui.debtInterestRateContainer, true);
  setValue(ui.debtInterestType, 'none');
  setValue(ui.debtInstallmentAmountDisplay, '');

  const categories = settings.categories?.expense ?? [];
  ui.debtCategory?.replaceChildren(...categories.map((name) => option(name, name)));
  selectOrAdd(ui.debtCategory, INSTALLMENT_SYSTEM_CATEGORY);
  ui.debtCreditCardSelect?.replaceChildren(option('', '-- Selecione um Cartão --'),
    ...(settings.creditCards ?? []).filter(Boolean).map((card) => option(card.id, `${card.name ?? ''} (Final ${card.lastFour ?? ''})`)));

  const today = getTodayLocalISOString();
  if (!debt) {
    setValue(ui.debtPaymentType, 'credit-card');
    setPurchaseDate(today);
    setValue(ui.debtFirstDueDate, today);
  } else {
    setValue(ui.debtDescription, debt.description ?? '');
    setValue(ui.debtTotalAmount, formatFloatForMaskedInput(debt.totalAmount));
    setValue(ui.debtTotalInstallments, debt.totalInstallments ?? '');
    setPurchaseDate(debt.purchaseDate ?? '');
    selectOrAdd(ui.debtCategory, debt.category || INSTALLMENT_SYSTEM_CATEGORY);
    setValue(ui.debtInterestType, debt.interestType === 'compound' ? 'compound' : 'none');
    if (debt.interestType === 'compound') {
      setHidden(ui.debtInterestRateContainer, false);
      setValue(ui.debtInterestRate, debt.interestRate ?? '');
    }
    if (debt.creditCardId) {
      setValue(ui.debtPaymentType, 'credit-card');
      // A card that is gone is not offered: the form then asks for a valid card.
      setValue(ui.debtCreditCardSelect, findCard(debt.creditCardId) ? debt.creditCardId : '');
    } else {
      setValue(ui.debtPaymentType, 'boleto');
      setValue(ui.debtFirstDueDate, getAllInstallmentsForDebt(debt.id)[0]?.date ?? '');
    }
  }
  applyPaymentTypeRule();
  if (ui.debtModalEl) ui.debtModalEl.style.display = 'flex';
  ui.debtDescription?.focus();
}

export function handleEditDebt(debtId) {
  openDebtModal(debtId);
}

// A category that is no longer in the list is added, so that an edit does not silently change it.
function selectOrAdd(select, value) {
  if (!select || !value) return;
  if (![...select.options].some((candidate) => candidate.value === value)) select.append(option(value, value));
  select.value = value;
}

function setPurchaseDate(value) {
  setValue(ui.debtPurchaseDate, value);
  setValue(ui.debtBoletoPurchaseDate, value);
}

/** Card: the card choice and the card's days; boleto: the first due date. */
function applyPaymentTypeRule() {
  const isCard = ui.debtPaymentType?.value !== 'boleto';
  setHidden(ui.debtCreditCardContainer, !isCard);
  setHidden(ui.cardDateFields, !isCard);
  setHidden(ui.boletoFirstDueDateContainer, isCard);
  // Only the visible date fields are required, or the page would refuse to submit for a hidden one.
  if (ui.debtPurchaseDate) ui.debtPurchaseDate.required = isCard;
  if (ui.debtBoletoPurchaseDate) ui.debtBoletoPurchaseDate.required = !isCard;
  if (ui.debtFirstDueDate) ui.debtFirstDueDate.required = !isCard;
  const card = isCard ? findCard(ui.debtCreditCardSelect?.value) : null;
  // The days shown are the chosen card's: the save reads them from the card, so they are not typed here.
  for (const [field, day] of [[ui.debtClosingDay, card?.closingDay], [ui.debtDueDay, card?.dueDay]]) {
    if (!field) continue;
    field.value = day ?? '';
    field.readOnly = true;
    field.classList.add('form-input-readonly');
  }
}

/** The live "Valor Final da Parcela": the installment amount while total and count are above zero. */
export function updateInstallmentPreview() {
  const totalAmount = maskedValueToFloat(ui.debtTotalAmount?.value ?? '');
  const totalInstallments = Number.parseInt(ui.debtTotalInstallments?.value ?? '', 10);
  const interestRate = Number.parseFloat(ui.debtInterestRate?.value ?? '');
  const shown = totalAmount > 0 && totalInstallments > 0
    ? formatCurrency(installmentAmountFor({
      totalAmount, totalInstallments, interestType: ui.debtInterestType?.value, interestRate: Number.isNaN(interestRate) ? 0 : interestRate,
    }))
    : '';
  setValue(ui.debtInstallmentAmountDisplay, shown);
}

const wiredElements = new WeakSet();

function wireOnce(element, eventName, listener) {
  if (!element || wiredElements.has(element)) return;
  wiredElements.add(element);
  element.addEventListener(eventName, listener);
}

/**
 * Boot step: the live installment figure (300 ms after the last input in the total, the count
 * or the rate; at once when the interest type changes, which also shows or hides the rate),
 * the payment-type rule and the mirrored purchase dates.
 */
export function setupDebtInstallmentPreview() {
  const delayed = debounce(updateInstallmentPreview, PREVIEW_DELAY);
  for (const field of [ui.debtTotalAmount, ui.debtTotalInstallments, ui.debtInterestRate]) wireOnce(field, 'input', delayed);
  wireOnce(ui.debtInterestType, 'change', () => {
    setHidden(ui.debtInterestRateContainer, ui.debtInterestType.value === 'none');
    updateInstallmentPreview();
  });
  wireOnce(ui.debtPaymentType, 'change', applyPaymentTypeRule);
  wireOnce(ui.debtCreditCardSelect, 'change', applyPaymentTypeRule);
  wireOnce(ui.debtPurchaseDate, 'change', () => setValue(ui.debtBoletoPurchaseDate, ui.debtPurchaseDate.value));
  wireOnce(ui.debtBoletoPurchaseDate, 'change', () => setValue(ui.debtPurchaseDate, ui.debtBoletoPurchaseDate.value));
}

// ---------------------------------------------------------------------------------------------
// Saving

function readDebtForm() {
  return {
    id: ui.debtId?.value ?? '',
    description: ui.debtDescription?.value,
    totalText: ui.debtTotalAmount?.value,
    installmentsText: ui.debtTotalInstallments?.value,
    purchaseDate: ui.debtPurchaseDate?.value,
    category: ui.debtCategory?.value,
    interestType: ui.debtInterestType?.value,
    rateText: ui.debtInterestRate?.value,
    paymentType: ui.debtPaymentType?.value,
    cardId: ui.debtCreditCardSelect?.value,
    firstDueDate: ui.debtFirstDueDate?.value,
  };
}

// A second submit while a save runs (a double click) is ignored, so a debt is not stored twice.
let debtSaveRunning = false;

/** Submit handler of the debt form. */
export async function handleSaveDebt(event) {
  event?.preventDefault();
  if (debtSaveRunning) return;
  debtSaveRunning = true;
  try {
    await saveDebtFromForm();
  } finally {
    debtSaveRunning = false;
  }
}

async function saveDebtFromForm() {
  const form = readDebtForm();
  const editing = form.id !== '';
  const plan = buildDebtPlan({ ...form, id: editing ? form.id : generateId() }, appData.settings?.creditCards);
  if (plan.refusal) {
    showStatus(plan.refusal, 4000, true);
    return;
  }
  if (editing && !findDebt(form.id)) {
    showStatus(DEBT_MESSAGES.debtNotFound, 4000, true);
    return;
  }
  // A new purchase that would pass the card's limit is stored only once the user confirms.
  const { card, debt } = plan;
  if (!editing && card && card.limit > 0 && usedCardLimit(appData, card.id) + debt.totalAmount > card.limit) {
    openConfirmationModal('Alerta de Limite Excedido', limitQuestion(debt.totalAmount, card), () => storeDebt(plan, editing));
    return;
  }
  await storeDebt(plan, editing);
}

function limitQuestion(total, card) {
  return h('div', {},
    'Atenção: Esta compra de ', h('strong', { text: formatCurrency(total) }),
    ' fará com que o limite do cartão ', h('strong', { text: `"${card.name ?? ''}"` }), ' seja ultrapassado.',
    h('br'), h('br'), 'Deseja registrar a compra mesmo assim?');
}

/** Replaces (edit) or adds the debt with its whole new schedule, saves, redraws and closes the form. */
async function storeDebt({ debt, dueDates }, editing) {
  const stored = await applyLoggedAndSave((log) => {
    if (!Array.isArray(appData.settings.debts)) log.set(appData.settings, 'debts', []);
    const { debts } = appData.settings;
    const index = debts.findIndex((candidate) => candidate?.id === debt.id);
    if (editing && index < 0) return false;
    if (editing) removeDebtEntries(appData, debt.id, log);
    for (const entry of buildInstallmentEntries(debt, dueDates, generateId)) {
      const { yearKey, monthName } = monthOfDate(entry.date);
      initializeYearAndMonthStructure(yearKey, monthName);
      log.push(appData[yearKey][monthName].expenses, entry);
    }
    if (editing) log.set(debts, index, debt);
    else log.push(debts, debt);
    return true;
  });
  if (!stored) {
    showStatus(DEBT_MESSAGES.debtNotFound, 4000, true);
    return;
  }
  renderUI();
  refreshInstallmentManager();
  closeModal(ui.debtModalEl);
  showStatus(editing ? 'Parcelamento atualizado!' : 'Parcelamento adicionado!', 2500);
}

// ---------------------------------------------------------------------------------------------
// Deleting

/** Asks for confirmation, then deletes the debt with every entry that carries its id. */
export function handleDeleteDebt(debtId) {
  const debt = findDebt(debtId);
  if (!debt) return;
  const question = h('div', {},
    `Tem certeza que deseja excluir "${debt.description ?? ''}"?`, h('br'), 'TODAS as parcelas serão removidas.');
  openConfirmationModal('Excluir Parcelamento', question, () => deleteDebt(debtId));
}

/** The confirmed deletion. Early-payment entries carry no debt id and stay. */
export async function deleteDebt(debtId) {
  const deleted = await applyLoggedAndSave((log) => {
    const debts = appData.settings?.debts ?? [];
    const index = debts.findIndex((debt) => debt?.id === debtId);
    if (index < 0) return false;
    log.removeAt(debts, index);
    removeDebtEntries(appData, debtId, log);
    return true;
  });
  if (!deleted) return;
  renderUI();
  refreshInstallmentManager();
  showStatus('Parcelamento e suas despesas foram excluídos.', 2500);
}
