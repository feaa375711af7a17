// Monthly budgets per expense category: the budget window of the viewed month and the progress
// bars drawn above the month's tables. Budgets are kept month by month under keys such as
// "2025-Março" in settings.budgets; nothing carries over from one month to the next.
//
// Its rules (month key, what the window offers, the map a save leaves, the bars' figures) are in
// rules/monthBudget.js. Stored values of the wrong shape (a month entry that is no map, an amount that is no positive number) are read
// as "no budget" and never stop the redraw.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { appData } from './state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { isRecord } from '../rules/stateLayout.js';
import { applyLoggedAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency, formatFloatForMaskedInput } from '../core/money.js';
import { closeModal, showStatus } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';
import { installMoneyField } from '../ui/moneyField.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import {
  budgetMonthKey,
  isBudgetAmount,
  monthBudgetOf,
  budgetCategoriesOffered,
  monthBudgetAfterSave,
  budgetCategoriesNotOffered,
  budgetFieldsRefusal,
  budgetProgressRows,
} from '../rules/monthBudget.js';

export const MESSAGES = Object.freeze({
  saved: 'Orçamento salvo com sucesso!',
  noCategories: 'Adicione categorias de despesa primeiro.',
  deletedCategory: 'categoria excluída',
  systemCategory: 'categoria do sistema',
  deletedHint: 'Orçamentos de categorias fora da lista: zere ou remova para apagá-los.',
});

// ---------------------------------------------------------------------------------------------
// The budget window

const SUBTITLE_BEFORE = 'Defina limites de gastos para suas categorias em ';
const SUBTITLE_AFTER = ". Deixe em branco ou com '0' para não orçar.";

/** Fills and shows the budget window for the viewed month. */
export function openBudgetModal() {
  const year = viewedYear();
  const monthName = viewedMonthName();
  const monthBudget = monthBudgetOf(appData.settings?.budgets, budgetMonthKey(year, monthName));

  ui.budgetModalSubtitle?.replaceChildren(SUBTITLE_BEFORE, h('strong', { text: `${monthName} de ${year}` }), SUBTITLE_AFTER);

  const list = ui.budgetCategoryList;
  if (list) {
    const expenseCategories = appData.settings?.categories?.expense;
    const categories = budgetCategoriesOffered(expenseCategories);
    const deleted = budgetCategoriesNotOffered(monthBudget, expenseCategories);
    const rows =
      categories.length === 0
        ? [h('p', { className: 'no-entries-message', text: MESSAGES.noCategories })]
        : categories.map((category) => budgetRow(category, monthBudget?.[category]));
    if (deleted.length > 0) {
      rows.push(
        h('p', { className: 'mt-3 text-xs text-gray-500 dark:text-gray-400', text: MESSAGES.deletedHint }),
        ...deleted.map((category) => budgetRow(category, monthBudget[category], { deleted: true })),
      );
    }
    list.replaceChildren(...rows);
  }
  if (ui.budgetModalEl) ui.budgetModalEl.style.display = 'flex';
}

function budgetRow(category, amount, { deleted = false } = {}) {
  const fieldId = `budget-${category}`;
  const input = h('input', {
    type: 'text',
    id: fieldId,
    name: category,
    className: 'form-input text-right',
    placeholder: '0,00',
    inputmode: 'decimal',
    autocomplete: 'off',
  });
  // A money field like every other; it reads a minus, so that a negative budget is refused in
  // the budget's own words rather than read as positive. A category without a budget is empty.
  const label = h('label', {
    for: fieldId,
    className: 'min-w-0 flex-1 truncate text-sm font-medium',
    title: category,
    text: category,
  });
  if (deleted) {
    const kind = category === INSTALLMENT_SYSTEM_CATEGORY ? MESSAGES.systemCategory : MESSAGES.deletedCategory;
    label.append(h('span', { className: 'ml-1 text-xs font-normal text-gray-500 dark:text-gray-400', text: `(${kind})` }));
  }
  const remove = deleted
    ? h(
        'button',
        {
          type: 'button',
          className: 'icon-button shrink-0',
          title: 'Remover orçamento',
          'aria-label': `Remover orçamento de ${category}`,
          dataset: { removeBudget: category },
        },
        icon('fas fa-trash'),
      )
    : null;
  remove?.addEventListener('click', () => {
    input.value = '';
    input.closest('.budget-row')?.classList.add('opacity-50');
  });
  const row = h(
    'div',
    { className: 'budget-row flex items-center gap-3', dataset: deleted ? { deletedCategory: 'true' } : {} },
    label,
    h(
      'div',
      { className: 'flex w-48 shrink-0 items-center gap-2' },
      h('span', { className: 'text-sm text-gray-500 dark:text-gray-400', text: 'R$' }),
      input,
    ),
    remove,
  );
  // Named by its label: installed once the label is beside it.
  installMoneyField(input, { signed: true });
  input.value = isBudgetAmount(amount) ? formatFloatForMaskedInput(amount) : '';
  return row;
}

// A second submit while a save is running is ignored, so the window saves once.
let budgetSaveRunning = false;

/** Submit handler of the budget form. */
export async function handleSaveBudget(event) {
  event?.preventDefault();
  if (budgetSaveRunning) return;
  budgetSaveRunning = true;
  try {
    await saveBudgetFromForm();
  } finally {
    budgetSaveRunning = false;
  }
}

async function saveBudgetFromForm() {
  const settings = appData.settings;
  if (!settings) return;
  const monthKey = budgetMonthKey(viewedYear(), viewedMonthName());
  const fields = [...(ui.budgetCategoryList?.querySelectorAll('input') ?? [])].map((input) => [input.name, input.value]);
  const refusal = budgetFieldsRefusal(fields);
  if (refusal) {
    showStatus(refusal, 4000, true);
    return;
  }

  try {
    await applyLoggedAndSave((log) => {
      if (!isRecord(settings.budgets)) log.set(settings, 'budgets', {});
      log.set(settings.budgets, monthKey, monthBudgetAfterSave(settings.budgets[monthKey], fields));
    });
  } catch (error) {
    // Memory is back to what is stored; the window stays open with what was typed, and
    // saveAppData has shown its error.
    console.error('O orçamento não foi salvo:', error);
    return;
  }
  showStatus(MESSAGES.saved, 2000);
  closeModal(ui.budgetModalEl);
}

// ---------------------------------------------------------------------------------------------
// Progress bars of the viewed month

/** Draws the viewed month's budget bars into budgetProgressContainer, or hides it. */
export function renderBudgetProgress() {
  const container = document.getElementById('budgetProgressContainer');
  if (!container) return;
  const year = viewedYear();
  const monthName = viewedMonthName();
  const monthBudget = monthBudgetOf(appData.settings?.budgets, budgetMonthKey(year, monthName));
  const expenses = monthRecordOf(appData, year, monthName)?.expenses;
  const rows = budgetProgressRows(monthBudget, Array.isArray(expenses) ? expenses : []);
  if (rows.length === 0) {
    container.replaceChildren();
    container.classList.add('hidden');
    return;
  }
  container.replaceChildren(
    h(
      'section',
      { className: 'card' },
      h('h3', { className: 'card-title' }, icon('fas fa-bullseye'), 'Progresso do Orçamento'),
      h('div', { className: 'grid grid-cols-1 gap-x-8 lg:grid-cols-2' }, rows.map(progressItem)),
    ),
  );
  container.classList.remove('hidden');
}

function progressItem(row) {
  const fill = h('div', { className: row.over ? 'budget-progress-bar-fill over-budget' : 'budget-progress-bar-fill' });
  fill.style.width = `${row.fillPercent}%`;
  return h(
    'div',
    { className: 'budget-progress-item', dataset: { category: row.category } },
    h(
      'div',
      { className: 'mb-1 flex flex-wrap items-baseline justify-between gap-x-3 text-sm' },
      h('span', { className: 'max-w-full min-w-0 truncate font-medium', title: row.category, text: row.category }),
      h('span', {
        className: row.over ? 'budget-progress-amounts over-budget' : 'budget-progress-amounts',
        text: `${formatCurrency(row.spent)} / ${formatCurrency(row.budget)}`,
      }),
    ),
    h(
      'div',
      { className: 'budget-progress-bar-container' },
      fill,
      h('span', { className: 'budget-progress-bar-text', text: row.label }),
    ),
  );
}
