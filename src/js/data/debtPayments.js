// The two windows that pay a debt ahead of its schedule: early payment ("Antecipar Parcelas")
// of the last pending installments at a discount, paid from an account, and amortization
// ("Amortizar Dívida") that lowers every pending installment. The figures come from earlyPayment.js; a failed save
// takes every change back (changeLog.js) and leaves the window open as typed.

import {
  appData,
  currentAnticipationDebtId,
  currentAnticipationCalculatedAmount,
  currentAmortizationDebtId,
  setCurrentAnticipationDebtId,
  setCurrentAnticipationCalculatedAmount,
  setCurrentAmortizationDebtId,
} from './state.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { monthOfCheckedDate } from '../rules/monthOfDate.js';
import { findDebt, getAllInstallmentsForDebt } from './debts.js';
import {
  PAYMENT_MESSAGES,
  amortizationEntry,
  amortizationHistoryEntry,
  amortizationPlan,
  anticipationEntry,
  anticipationFigures,
  defaultPayingAccountId,
  lastPendingInstallments,
  pendingInstallments,
  remainingBalance,
} from '../rules/earlyPayment.js';
import { applyLoggedAndSave } from './savedChange.js';
import { PAID_DATE } from '../rules/paidDate.js';
import { ui } from '../ui/uiElements.js';
import {
  formatCurrency,
  maskedValueToFloat,
  parseDecimalText,
  DECIMAL_FORMAT_MESSAGE,
  moneyLimitRefusal,
} from '../core/money.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { showStatus, closeModal, generateId, setHidden } from '../ui/utils.js';
import { h } from '../ui/dom.js';
import { PAID } from '../rules/entryStatus.js';

// The inputs of the last successful calculation. The shown result is valid only while the
// window still says the same; any change of the count or the rate hides it.
/** @type {{ debtId: string, count: number, rate: number } | null} */
let calculatedFor = null;

function invalidateAnticipation() {
  calculatedFor = null;
  setCurrentAnticipationCalculatedAmount(0);
  setHidden(ui.anticipateResultContainer, true);
  setHidden(ui.confirmAnticipationButton, true);
}

const selectedCount = () => Number.parseInt(ui.anticipateNumInstallments?.value ?? '', 10);
// The typed rate ("1,5" or "1.5"); NaN when blank or unreadable.
const typedRate = () => parseDecimalText(ui.anticipateDiscountRate?.value ?? '');
const rateUnreadable = () => String(ui.anticipateDiscountRate?.value ?? '').trim() !== '' && Number.isNaN(typedRate());

const accountExists = (accountId) =>
  Boolean(accountId) && (appData.settings?.accounts ?? []).some((account) => account?.id === accountId);

/** The manager's "Antecipar": opens the early-payment window for a debt with pending installments. */
export function openAnticipatePaymentModal(debtId) {
  const debt = findDebt(debtId);
  if (!debt) return;
  setCurrentAnticipationDebtId(debtId);
  const installments = getAllInstallmentsForDebt(debtId);
  const pending = pendingInstallments(installments);
  if (pending.length === 0) {
    showStatus(PAYMENT_MESSAGES.noPending, 3000, true);
    return;
  }
  invalidateAnticipation();
  if (ui.anticipateDiscountRate) ui.anticipateDiscountRate.value = '';
  if (ui.anticipateDebtTitle) ui.anticipateDebtTitle.textContent = debt.description ?? '';
  ui.anticipateNumInstallments?.replaceChildren(
    ...pending.map((_, index) =>
      h('option', { value: String(index + 1), text: `${index + 1} ${index === 0 ? 'parcela' : 'parcelas'}` }),
    ),
  );
  if (ui.anticipateNumInstallments) ui.anticipateNumInstallments.value = String(pending.length);
  const accounts = (appData.settings?.accounts ?? []).filter(Boolean);
  ui.anticipateAccount?.replaceChildren(
    h('option', { value: '', text: 'Selecione uma conta...' }),
    ...accounts.map((account) => h('option', { value: account.id, text: account.name ?? '' })),
  );
  if (ui.anticipateAccount) ui.anticipateAccount.value = defaultPayingAccountId(installments, accounts);
  if (ui.anticipatePaymentModalEl) ui.anticipatePaymentModalEl.style.display = 'flex';
}

/** "Calcular Desconto": the discounted total of the last N pending installments. */
export function handleCalculateAnticipation() {
  const debt = findDebt(currentAnticipationDebtId);
  if (!debt) return;
  const count = selectedCount();
  const rate = typedRate();
  if (rateUnreadable()) {
    invalidateAnticipation();
    showStatus(DECIMAL_FORMAT_MESSAGE, 3000, true);
    return;
  }
  const figures = anticipationFigures(getAllInstallmentsForDebt(debt.id), count, rate, getTodayLocalISOString());
  if (figures.refusal) {
    invalidateAnticipation();
    showStatus(figures.refusal, 3000, true);
    return;
  }
  setCurrentAnticipationCalculatedAmount(figures.final);
  calculatedFor = { debtId: debt.id, count, rate };
  if (ui.anticipateOriginalAmount) ui.anticipateOriginalAmount.textContent = formatCurrency(figures.nominal);
  if (ui.anticipateDiscountValue) ui.anticipateDiscountValue.textContent = `- ${formatCurrency(figures.discount)}`;
  if (ui.anticipateFinalAmount) ui.anticipateFinalAmount.textContent = formatCurrency(figures.final);
  setHidden(ui.anticipateResultContainer, false);
  setHidden(ui.confirmAnticipationButton, false);
}

/** "Confirmar e Registrar Pagamento": marks the last N pending installments paid and records the discounted total. */
export async function confirmAndRegisterAnticipation() {
  const debt = findDebt(currentAnticipationDebtId);
  if (!debt) return;
  const count = selectedCount();
  const final = currentAnticipationCalculatedAmount;
  const stale =
    !calculatedFor || calculatedFor.debtId !== debt.id || calculatedFor.count !== count || calculatedFor.rate !== typedRate();
  if (stale || typeof final !== 'number' || Number.isNaN(final) || final <= 0) {
    showStatus(PAYMENT_MESSAGES.invalidFinal, 4000, true);
    return;
  }
  const accountId = ui.anticipateAccount?.value ?? '';
  const refusal = await applyLoggedAndSave((log) => {
    if (!accountExists(accountId)) return PAYMENT_MESSAGES.chooseAccount;
    const settled = lastPendingInstallments(getAllInstallmentsForDebt(debt.id), count);
    if (!findDebt(debt.id) || settled.length !== count) return PAYMENT_MESSAGES.invalidFinal;
    // Settled installments are paid without an account: the money leaves the account once, as
    // the discounted entry below. Each names that entry, so deleting it makes them pending again.
    const entryId = generateId();
    const today = getTodayLocalISOString();
    for (const installment of settled) {
      log.set(installment, 'paymentStatus', PAID);
      log.set(installment, PAID_DATE, today);
      log.set(installment, 'settledByAnticipation', entryId);
    }
    const { yearKey, monthName } = monthOfCheckedDate(today);
    initializeYearAndMonthStructure(yearKey, monthName);
    log.push(
      appData[yearKey][monthName].expenses,
      anticipationEntry({ id: entryId, count, debt, amount: final, accountId, today }),
    );
    return null;
  });
  if (refusal === PAYMENT_MESSAGES.chooseAccount) {
    showStatus(refusal, 3000, true);
    return;
  }
  if (refusal) {
    invalidateAnticipation();
    showStatus(refusal, 4000, true);
    return;
  }
  invalidateAnticipation();
  showStatus(PAYMENT_MESSAGES.anticipated, 3000);
  closeModal(ui.anticipatePaymentModalEl);
  closeModal(ui.installmentManagerModalEl);
}

// ---------------------------------------------------------------------------------------------
// Amortization

/** Opens the amortization window for a debt (an unknown id does nothing). */
export function openAmortizationModal(debtId) {
  const debt = findDebt(debtId);
  if (!debt) return;
  setCurrentAmortizationDebtId(debtId);
  if (ui.amortizationAmount) ui.amortizationAmount.value = '';
  const installments = getAllInstallmentsForDebt(debtId);
  const pendingCount = pendingInstallments(installments).length;
  if (ui.amortizationModalTitle) ui.amortizationModalTitle.textContent = 'Amortizar Dívida';
  ui.amortizationDebtInfo?.replaceChildren(
    h('strong', { text: debt.description ?? '' }),
    h('br'),
    'Saldo devedor: ',
    h('strong', { text: formatCurrency(remainingBalance(debt, installments)) }),
    ` (${pendingCount} parcelas).`,
  );
  ui.amortizationAccount?.replaceChildren(
    h('option', { value: '', text: 'Selecione uma conta...' }),
    ...(appData.settings?.accounts ?? []).map((account) => h('option', { value: account.id, text: account.name ?? '' })),
  );
  if (ui.amortizationAccount) ui.amortizationAccount.value = '';
  if (ui.amortizationModalEl) ui.amortizationModalEl.style.display = 'flex';
  ui.amortizationAmount?.focus();
}

let amortizationRunning = false;

/** "Confirmar Amortização": records the amount and spreads what remains over the pending installments. */
export async function handleConfirmAmortization() {
  if (amortizationRunning) return;
  amortizationRunning = true;
  try {
    await registerAmortization();
  } finally {
    amortizationRunning = false;
  }
}

async function registerAmortization() {
  const debt = findDebt(currentAmortizationDebtId);
  if (!debt) return;
  // The window has no form: its money field refuses a text that is no amount itself, in the
  // words of the page's other forms.
  if (ui.amortizationAmount && !ui.amortizationAmount.reportValidity()) return;
  const amount = maskedValueToFloat(ui.amortizationAmount?.value ?? '');
  const accountId = ui.amortizationAccount?.value ?? '';
  const beyondLimit = moneyLimitRefusal(amount);
  if (beyondLimit) {
    showStatus(beyondLimit, 4000, true);
    return;
  }
  // The checks and the plan are made in the change's turn, against the state as it is then.
  const refusal = await applyLoggedAndSave((log) => {
    if (!accountExists(accountId)) return PAYMENT_MESSAGES.chooseAccount;
    if (!findDebt(debt.id)) return null;
    const plan = amortizationPlan(debt, getAllInstallmentsForDebt(debt.id), amount);
    if (plan.refusal !== undefined) return plan.refusal;
    const today = getTodayLocalISOString();
    const { yearKey, monthName } = monthOfCheckedDate(today);
    initializeYearAndMonthStructure(yearKey, monthName);
    const entry = amortizationEntry({ id: generateId(), debt, amount: plan.amount, accountId, today });
    log.push(appData[yearKey][monthName].expenses, entry);
    if (!Array.isArray(debt.amortizationHistory)) log.set(debt, 'amortizationHistory', []);
    log.push(
      debt.amortizationHistory,
      amortizationHistoryEntry({
        expenseId: entry.id,
        debt,
        amount: plan.amount,
        today,
        pending: plan.pending,
        newAmounts: plan.newAmounts,
      }),
    );
    plan.pending.forEach((installment, index) => {
      log.set(installment, 'amount', plan.newAmounts[index]);
      // Brought to 0: nothing is left to pay on it, so the amortization settles it.
      if (plan.newAmounts[index] === 0) {
        log.set(installment, 'paymentStatus', PAID);
        log.set(installment, PAID_DATE, today);
        log.set(installment, 'settledByAmortization', entry.id);
      }
    });
    log.set(debt, 'installmentAmount', plan.newInstallmentAmount);
    return null;
  });
  if (refusal) {
    const short = refusal === PAYMENT_MESSAGES.amountNotPositive || refusal === PAYMENT_MESSAGES.chooseAccount;
    showStatus(refusal, short ? 3000 : 4000, true);
    return;
  }
  showStatus(PAYMENT_MESSAGES.amortized, 3000);
  closeModal(ui.amortizationModalEl);
}

const wiredElements = new WeakSet();

/** Wires the early-payment inputs so that a change after "Calcular Desconto" hides the stale result; once, at boot. */
export function setupDebtPaymentListeners() {
  /** @type {[HTMLElement | null, string][]} */
  const fields = [
    [ui.anticipateNumInstallments, 'change'],
    [ui.anticipateDiscountRate, 'input'],
  ];
  for (const [element, eventName] of fields) {
    if (!element || wiredElements.has(element)) continue;
    wiredElements.add(element);
    element.addEventListener(eventName, invalidateAnticipation);
  }
}
