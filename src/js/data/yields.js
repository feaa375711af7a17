// Yields: the yield the bank actually credited, recorded as a received income entry of an
// account whose yields are enabled (the "Rendimentos" tools button and its window). Once
// recorded it is an ordinary income entry, edited and deleted like any other.

import { appData } from './state.js';
import { initializeYearAndMonthStructure } from './dataManager.js';
import { monthOfCheckedDate } from '../rules/monthOfDate.js';
import { applyLoggedAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { closeModal, generateId, showStatus } from '../ui/utils.js';
import { h } from '../ui/dom.js';
import { YIELD_CATEGORY, readYieldForm, buildYieldEntry, YIELD_ENTRY_MESSAGES } from '../rules/yieldEntry.js';

export const YIELD_MESSAGES = Object.freeze({
  ...YIELD_ENTRY_MESSAGES,
  saved: 'Rendimento lançado com sucesso!',
  noAccounts: 'Nenhuma conta com rendimentos habilitada',
});

const yieldAccountsOf = (accounts) => (accounts ?? []).filter((account) => account?.yieldsEnabled === true);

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
  const read = readYieldForm({
    accountId: ui.yieldAccount?.value ?? '',
    amountText: ui.yieldAmount?.value ?? '',
    date: ui.yieldDate?.value ?? '',
  });
  if (read.refusal !== undefined) {
    showStatus(read.refusal, 3000, true);
    return;
  }
  const { yieldForm } = read;
  const account = (appData.settings?.accounts ?? []).find((candidate) => candidate.id === yieldForm.accountId);
  if (!account) return;

  const entry = buildYieldEntry({ id: generateId(), account, amount: yieldForm.amount, date: yieldForm.date });
  // A failed save takes the entry back (a prepared month is no change: the boot prepares
  // months too); the window stays open with what was typed.
  await applyLoggedAndSave((log) => {
    const { yearKey, monthName } = monthOfCheckedDate(yieldForm.date);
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
