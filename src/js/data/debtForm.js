// The debt form ("Parcelamentos"): opening it empty or loaded with a debt, the payment-type
// rule, the live installment figure, saving (with the card limit check) that generates the
// whole schedule, editing, and deleting a debt.
//
// An edit never gives back money that left an account: a change of the description or category
// keeps every installment as it is (the pending ones take the new texts); a change of what
// shapes the schedule keeps the paid installments and amortizations and generates only the
// pending installments again, after asking when something was paid. Deleting a debt removes
// its pending installments and keeps what was paid as ordinary expenses.
//
// The rules live in debtSchedule.js; a failed save takes every change back (changeLog.js) and
// leaves the form open as typed.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { appData } from './state.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { monthOfCheckedDate, monthOfDate } from '../rules/monthOfDate.js';
import { findDebt, getAllInstallmentsForDebt } from './debts.js';
import { byInstallmentNumber } from '../rules/debtFigures.js';
import {
  DEBT_MESSAGES,
  boletoFirstDueDate,
  buildDebtPlan,
  buildInstallmentEntries,
  debtEntriesByFate,
  planDebtEdit,
  readDebtFigures,
  scheduleAmounts,
  scheduleShapeChanged,
  sumAmounts,
} from '../rules/debtSchedule.js';
import { forEachMonthRecord } from '../rules/ledger.js';
import { findCard } from './creditCards.js';
import { usedCardLimit } from '../rules/cardLimit.js';
import { refreshInstallmentManager } from './installmentManager.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { deleteDebtFromData } from '../rules/debtDeletion.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency, formatFloatForMaskedInput } from '../core/money.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { showStatus, closeModal, openConfirmationModal, generateId, debounce, setHidden, setValue } from '../ui/utils.js';
import { h } from '../ui/dom.js';

const PREVIEW_DELAY = 300;

function option(value, label) {
  const element = document.createElement('option');
  element.value = value;
  element.textContent = label;
  return element;
}

// The first due date the form showed when it was opened on a stored boleto debt: the save
// compares with it to know whether the user changed the schedule's dates.
let loadedFirstDueDate = '';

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
  ui.debtCreditCardSelect?.replaceChildren(
    option('', '-- Selecione um Cartão --'),
    ...(settings.creditCards ?? [])
      .filter(Boolean)
      .map((card) => option(card.id, `${card.name ?? ''} (Final ${card.lastFour ?? ''})`)),
  );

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
      // Shown with the decimal comma, as the user types it.
      setValue(ui.debtInterestRate, Number.isFinite(debt.interestRate) ? String(debt.interestRate).replace('.', ',') : '');
    }
    if (debt.creditCardId) {
      setValue(ui.debtPaymentType, 'credit-card');
      // A card that is gone is not offered: the form then asks for a valid card.
      setValue(ui.debtCreditCardSelect, findCard(debt.creditCardId) ? debt.creditCardId : '');
    } else {
      setValue(ui.debtPaymentType, 'boleto');
      setValue(ui.debtFirstDueDate, boletoFirstDueDate(debt, getAllInstallmentsForDebt(debt.id)));
    }
  }
  loadedFirstDueDate = ui.debtFirstDueDate?.value ?? '';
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
  /** @type {[HTMLInputElement | null, number | undefined][]} */
  const shownDays = [
    [ui.debtClosingDay, card?.closingDay],
    [ui.debtDueDay, card?.dueDay],
  ];
  for (const [field, day] of shownDays) {
    if (!field) continue;
    field.value = String(day ?? '');
    field.readOnly = true;
    field.classList.add('form-input-readonly');
  }
}

/**
 * The text of the live "Valor Final da Parcela" for the form's figures ({ totalText,
 * installmentsText, interestType, rateText }): the installment the save would store, with the
 * last one's amount when the rounding leaves it different ("R$ 333,33 (última R$ 333,34)"), or
 * empty while the save would refuse the figures.
 */
function installmentPreviewText(figuresForm) {
  const figures = readDebtFigures(figuresForm);
  if (figures.refusal) return '';
  const amounts = scheduleAmounts(figures);
  const first = amounts[0];
  const last = amounts[amounts.length - 1];
  return last === first ? formatCurrency(first) : `${formatCurrency(first)} (última ${formatCurrency(last)})`;
}

/** The live "Valor Final da Parcela", read from the form as the save reads it. */
export function updateInstallmentPreview() {
  setValue(
    ui.debtInstallmentAmountDisplay,
    installmentPreviewText({
      totalText: ui.debtTotalAmount?.value ?? '',
      installmentsText: ui.debtTotalInstallments?.value ?? '',
      interestType: ui.debtInterestType?.value,
      rateText: ui.debtInterestRate?.value ?? '',
    }),
  );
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
    setHidden(ui.debtInterestRateContainer, ui.debtInterestType?.value === 'none');
    updateInstallmentPreview();
  });
  wireOnce(ui.debtPaymentType, 'change', applyPaymentTypeRule);
  wireOnce(ui.debtCreditCardSelect, 'change', applyPaymentTypeRule);
  wireOnce(ui.debtPurchaseDate, 'change', () => setValue(ui.debtBoletoPurchaseDate, ui.debtPurchaseDate?.value ?? ''));
  wireOnce(ui.debtBoletoPurchaseDate, 'change', () => setValue(ui.debtPurchaseDate, ui.debtBoletoPurchaseDate?.value ?? ''));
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
    // A date the calendar lacks (31/02) reaches the page as an empty value with badInput set.
    firstDueDateUnreadable: ui.debtFirstDueDate?.validity?.badInput === true,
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
  if (plan.refusal !== undefined) {
    showStatus(plan.refusal, 4000, true);
    return;
  }
  if (editing) {
    await editDebt(plan, form.firstDueDate !== loadedFirstDueDate);
    return;
  }
  // A new purchase that would pass the card's limit is stored only once the user confirms.
  const { card, debt } = plan;
  if (card && card.limit > 0 && usedCardLimit(appData, card.id) + debt.totalAmount > card.limit) {
    openConfirmationModal('Alerta de Limite Excedido', limitQuestion(debt.totalAmount, card), () => storeNewDebt(plan));
    return;
  }
  await storeNewDebt(plan);
}

function limitQuestion(total, card) {
  return h(
    'div',
    {},
    'Atenção: Esta compra de ',
    h('strong', { text: formatCurrency(total) }),
    ' fará com que o limite do cartão ',
    h('strong', { text: `"${card.name ?? ''}"` }),
    ' seja ultrapassado.',
    h('br'),
    h('br'),
    'Deseja registrar a compra mesmo assim?',
  );
}

function afterStored(message) {
  refreshInstallmentManager();
  closeModal(ui.debtModalEl);
  showStatus(message, 2500);
}

/** Adds the debt with its whole schedule, saves, redraws and closes the form. */
async function storeNewDebt({ debt, dueDates }) {
  await applyLoggedAndSave((log) => {
    if (!Array.isArray(appData.settings.debts)) log.set(appData.settings, 'debts', []);
    pushEntries(buildInstallmentEntries(debt, dueDates, generateId), log);
    log.push(appData.settings.debts, debt);
  });
  afterStored('Parcelamento adicionado!');
}

function pushEntries(entries, log) {
  for (const entry of entries) {
    const { yearKey, monthName } = monthOfCheckedDate(entry.date);
    initializeYearAndMonthStructure(yearKey, monthName);
    log.push(appData[yearKey][monthName].expenses, entry);
  }
}

/**
 * The edit of a stored debt as planned against the state as it is now (planDebtEdit). One walk
 * of the ledger gives both the installments and the amortizations; a change of the details
 * alone needs the pending installments only, found by the same walk.
 */
function currentEditPlan(plan, firstDueDateChanged) {
  const stored = findDebt(plan.debt.id);
  if (!stored) return { refusal: DEBT_MESSAGES.debtNotFound };
  const fates = debtEntriesByFate(appData, stored.id);
  const installments = [...fates.paid, ...fates.settled, ...fates.pending].sort(byInstallmentNumber);
  return planDebtEdit(stored, plan, installments, fates.amortizations, { firstDueDateChanged, newId: generateId });
}

/**
 * Saves an edit. A change of the schedule of a debt with something paid asks first, saying
 * what is kept and what is generated again; the plan is made once more in the change's turn,
 * and when what was paid changed meanwhile the question is asked again.
 */
async function editDebt(plan, firstDueDateChanged) {
  const stored = findDebt(plan.debt.id);
  // A new description or category asks nothing: it is planned once, in the change's turn.
  if (stored && !scheduleShapeChanged(stored, plan.debt, { firstDueDateChanged })) {
    await applyEdit(plan, firstDueDateChanged, { kind: 'details' });
    return;
  }
  const edit = currentEditPlan(plan, firstDueDateChanged);
  if (edit.refusal !== undefined) {
    showStatus(edit.refusal, 4000, true);
    return;
  }
  if (edit.kind === 'schedule' && edit.hasHistory) {
    openConfirmationModal(
      'Alterar Parcelamento',
      rescheduleQuestion(edit),
      () => applyEdit(plan, firstDueDateChanged, edit),
      'Alterar',
    );
    return;
  }
  await applyEdit(plan, firstDueDateChanged, edit);
}

// Whether the plan made in the change's turn is the one the user agreed to: the same kind of
// edit and, for a schedule change, the same paid part.
const sameHistory = (a, b) =>
  a.kind === b.kind &&
  (a.kind === 'details' ||
    (a.hasHistory === b.hasHistory &&
      a.paid.length === b.paid.length &&
      a.paidTotal === b.paidTotal &&
      a.amortizedTotal === b.amortizedTotal));

async function applyEdit(plan, firstDueDateChanged, agreed) {
  const outcome = await applyLoggedAndSave((log) => {
    const edit = currentEditPlan(plan, firstDueDateChanged);
    if (edit.refusal !== undefined) return { refusal: edit.refusal };
    if (!sameHistory(edit, agreed)) return { changedMeanwhile: true };
    const { debts } = appData.settings;
    const index = debts.findIndex((candidate) => candidate?.id === edit.debt.id);
    if (edit.kind === 'details') {
      for (const { installment, description, category } of edit.renamed) {
        if (installment.description !== description) log.set(installment, 'description', description);
        if (installment.category !== category) log.set(installment, 'category', category);
      }
    } else {
      removeEntries(edit.removed, log);
      pushEntries(edit.entries, log);
    }
    log.set(debts, index, edit.debt);
    return { stored: true };
  });
  if (outcome.refusal) {
    showStatus(outcome.refusal, 4000, true);
    return;
  }
  if (outcome.changedMeanwhile) {
    await editDebt(plan, firstDueDateChanged);
    return;
  }
  afterStored('Parcelamento atualizado!');
}

// Removes the given entries. Each is looked for in the month of its date, where entries are
// kept; the few that are not there are looked for in the whole ledger.
function removeEntries(entries, log) {
  const elsewhere = new Set();
  for (const entry of entries) {
    const month = monthOfDate(entry.date);
    const expenses = month ? appData[month.yearKey]?.[month.monthName]?.expenses : null;
    const index = Array.isArray(expenses) ? expenses.indexOf(entry) : -1;
    if (index >= 0) log.removeAt(expenses, index);
    else elsewhere.add(entry);
  }
  if (elsewhere.size === 0) return;
  forEachMonthRecord(appData, (monthRecord) => {
    const expenses = monthRecord.expenses;
    if (!Array.isArray(expenses)) return;
    for (let index = expenses.length - 1; index >= 0; index -= 1) {
      if (elsewhere.has(expenses[index])) log.removeAt(expenses, index);
    }
  });
}

const installmentsPhrase = (count) => (count === 1 ? '1 parcela' : `${count} parcelas`);

/** The question before a schedule change of a debt with paid installments or amortizations. */
function rescheduleQuestion(edit) {
  const paidParts = [];
  if (edit.paid.length > 0) {
    paidParts.push(
      `${installmentsPhrase(edit.paid.length)} ${edit.paid.length === 1 ? 'paga' : 'pagas'} (${formatCurrency(edit.paidTotal)})`,
    );
  }
  if (edit.amortizedTotal > 0) paidParts.push(`amortizações de ${formatCurrency(edit.amortizedTotal)}`);
  const amounts = edit.entries.map((entry) => entry.amount);
  const generated =
    amounts.length === 0
      ? 'Nenhuma parcela pendente será gerada.'
      : `Serão geradas de novo ${installmentsPhrase(amounts.length)} ${amounts.length === 1 ? 'pendente' : 'pendentes'} com os novos dados, ` +
        `somando ${formatCurrency(sumAmounts(edit.entries))} (${installmentValues(amounts)}); ` +
        `as ${installmentsPhrase(edit.removed.length)} ${edit.removed.length === 1 ? 'pendente' : 'pendentes'} de agora serão substituídas.`;
  return h(
    'div',
    {},
    h('p', {}, `Este parcelamento já tem ${paidParts.join(' e ')}.`),
    h(
      'p',
      { className: 'mt-2' },
      'O que já foi pago fica como está: as parcelas pagas mantêm suas datas, contas e valores, e os saldos das contas não mudam.',
    ),
    h('p', { className: 'mt-2' }, generated),
    h('p', { className: 'mt-2' }, 'Deseja alterar o parcelamento?'),
  );
}

function installmentValues(amounts) {
  const first = amounts[0];
  const last = amounts[amounts.length - 1];
  if (amounts.length === 1) return `parcela de ${formatCurrency(first)}`;
  if (first === last) return `cada uma de ${formatCurrency(first)}`;
  return `${formatCurrency(first)} cada, a última de ${formatCurrency(last)}`;
}

// ---------------------------------------------------------------------------------------------
// Deleting

/** The question before deleting a debt: what goes (pending installments) and what stays (what was paid). */
function deleteDebtQuestion(debt, fates) {
  const lines = [h('p', {}, `Tem certeza que deseja excluir "${debt.description ?? ''}"?`)];
  lines.push(
    h(
      'p',
      { className: 'mt-2' },
      fates.pending.length > 0
        ? `${fates.pending.length === 1 ? 'A parcela pendente' : `As ${fates.pending.length} parcelas pendentes`} (${formatCurrency(sumAmounts(fates.pending))}) ${fates.pending.length === 1 ? 'será removida' : 'serão removidas'}.`
        : 'Não há parcelas pendentes a remover.',
    ),
  );
  const kept = [...fates.paid, ...fates.amortizations];
  if (kept.length > 0) {
    const parts = [];
    if (fates.paid.length > 0)
      parts.push(
        `${fates.paid.length === 1 ? 'a parcela paga' : `as ${fates.paid.length} parcelas pagas`} (${formatCurrency(sumAmounts(fates.paid))})`,
      );
    if (fates.amortizations.length > 0)
      parts.push(
        `${fates.amortizations.length === 1 ? 'a amortização' : `as ${fates.amortizations.length} amortizações`} (${formatCurrency(sumAmounts(fates.amortizations))})`,
      );
    const subject = parts.join(' e ');
    lines.push(
      h(
        'p',
        { className: 'mt-2' },
        `${subject.charAt(0).toUpperCase()}${subject.slice(1)} ${kept.length === 1 ? 'continua' : 'continuam'} nas despesas como ${kept.length === 1 ? 'gasto comum' : 'gastos comuns'}, sem vínculo com o parcelamento: os saldos das contas não mudam.`,
      ),
    );
  }
  return h('div', {}, ...lines);
}

/** Asks for confirmation, then deletes the debt: pending installments go, what was paid stays. */
export function handleDeleteDebt(debtId) {
  const debt = findDebt(debtId);
  if (!debt) return;
  const naming = deletionNaming('o', 'parcelamento', debt.description);
  openConfirmationModal('Excluir Parcelamento', deleteDebtQuestion(debt, debtEntriesByFate(appData, debtId)), () =>
    deleteDebt(debtId, naming),
  );
}

/** The confirmed deletion. Early-payment entries carry no debt id and stay. */
export async function deleteDebt(debtId, naming = deletionNaming('o', 'parcelamento', findDebt(debtId)?.description)) {
  const deleted = await applyLoggedAndSave((log) => {
    const fates = debtEntriesByFate(appData, debtId);
    if (!deleteDebtFromData(appData, debtId, log)) return false;
    return { kept: fates.paid.length + fates.amortizations.length };
  }, naming);
  if (!deleted) return;
  refreshInstallmentManager();
  showStatus(
    deleted.kept > 0
      ? 'Parcelamento excluído; o que já foi pago continua nas despesas.'
      : 'Parcelamento e suas despesas foram excluídos.',
    2500,
  );
}
