// Yields: the yield the bank actually credited, recorded as a received income entry of an
// account whose yields are enabled (the "Rendimentos" tools button and its window). Once
// recorded it is an ordinary income entry, edited and deleted like any other.

import { appData } from './state.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { monthOfDate } from '../rules/monthOfDate.js';
import { applyLoggedAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import { maskedValueToFloat, moneyLimitRefusal } from '../core/money.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { closeModal, generateId, showStatus } from '../ui/utils.js';
import { h } from '../ui/dom.js';
import { RECEIVED } from '../rules/entryStatus.js';

const YIELD_CATEGORY = 'Rendimentos';

export const YIELD_MESSAGES = Object.freeze({
  invalid: 'Por favor, preencha todos os campos corretamente.',
  saved: 'Rendimento lançado com sucesso!',
  noAccounts: 'Nenhuma conta com rendimentos habilitada',
});

const yieldAccountsOf = (accounts) => (accounts ?? []).filter((account) => account?.yieldsEnabled === true);

/**
 * Reads the yield form's values ({ accountId, amountText, date }): { yieldForm: { accountId,
 * amount, date } } or { refusal } when a field is missing, the amount is not above zero or it
 * is beyond the app's ceiling.
 */
function readYieldForm({ accountId, amountText, date }) {
  const amount = maskedValueToFloat(amountText);
  const beyondLimit = moneyLimitRefusal(amount);
  if (beyondLimit) return { refusal: beyondLimit };
  if (!accountId || !Number.isFinite(amount) || amount <= 0 || !monthOfDate(date)) return { refusal: YIELD_MESSAGES.invalid };
  return { yieldForm: { accountId, amount, date } };
}

/** The income entry of a yield credited to `account`. */
function buildYieldEntry({ id, account, amount, date }) {
  return {
    id,
    description: `Rendimento - ${account.name ?? ''}`,
    amount,
    date,
    category: YIELD_CATEGORY,
    accountId: account.id,
    status: RECEIVED,
  };
}

/** Opens the yield window with the accounts that take yields, dated today. */
export function openYieldsModal() {
  ui.yieldsForm?.reset();
  const accounts = yieldAccountsOf(appData.settings?.accounts);
  if (ui.yieldAccount) {
    ui.yieldAccount.replaceChildren(
      ...(accounts.length > 0
        ? accounts.map((account) => h('option', { value: String(account.id), text: account.name ?? '' }))
        : [h('option', { value: '', disabled: true, selected: true, text: YIELD_MESSAGES.noAccounts })]),
    );
  }
  if (ui.saveYieldButton) ui.saveYieldButton.disabled = accounts.length === 0;
  if (ui.yieldDate) ui.yieldDate.value = getTodayLocalISOString();
  if (ui.yieldsModalEl) ui.yieldsModalEl.style.display = 'flex';
}

let yieldSaveRunning = false;

/** Submit handler of the yield form. */
export async function handleRegisterYield(event) {
  event?.preventDefault();
  if (yieldSaveRunning) return;
  yieldSaveRunning = true;
  try {
    await registerYieldFromForm();
  } finally {
    yieldSaveRunning = false;
  }
}

async function registerYieldFromForm() {
  const { yieldForm, refusal } = readYieldForm({
    accountId: ui.yieldAccount?.value ?? '',
    amountText: ui.yieldAmount?.value ?? '',
    date: ui.yieldDate?.value ?? '',
  });
  if (refusal) {
    showStatus(refusal, 3000, true);
    return;
  }
  const account = (appData.settings?.accounts ?? []).find((candidate) => candidate.id === yieldForm.accountId);
  if (!account) return;

  const entry = buildYieldEntry({ id: generateId(), account, amount: yieldForm.amount, date: yieldForm.date });
  // A failed save takes the entry back (a prepared month is no change: the boot prepares
  // months too); the window stays open with what was typed.
  await applyLoggedAndSave((log) => {
    const { yearKey, monthName } = monthOfDate(yieldForm.date);
    initializeYearAndMonthStructure(yearKey, monthName);
    const { settings } = appData;
    if (!settings.categories) log.set(settings, 'categories', {});
    if (!Array.isArray(settings.categories.income)) log.set(settings.categories, 'income', []);
    if (!settings.categories.income.includes(YIELD_CATEGORY)) log.push(settings.categories.income, YIELD_CATEGORY);
    log.push(appData[yearKey][monthName].income, entry);
  });
  showStatus(YIELD_MESSAGES.saved, 2000);
  closeModal(ui.yieldsModalEl);
}
