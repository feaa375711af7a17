// Monthly budgets per expense category: the budget window of the viewed month and the progress
// bars drawn above the month's tables. Budgets are kept month by month under keys such as
// "2025-Março" in settings.budgets; nothing carries over from one month to the next.
//
// The rules (month key, what the window offers, the map a save leaves, the bars' figures) are
// plain functions, apart from the window and drawing code below them. Stored values of the
// wrong shape (a month entry that is no map, an amount that is no positive number) are read
// as "no budget" and never stop the redraw.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { appData } from './state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { isRecord } from '../rules/stateLayout.js';
import { applyAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import {
  formatCurrency,
  formatFloatForMaskedInput,
  maskedValueToFloat,
  moneyLimitRefusal,
  moneyTextProblem,
} from '../core/money.js';
import { closeModal, showStatus } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';
import { installMoneyField } from '../ui/moneyField.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';

export const MESSAGES = Object.freeze({
  saved: 'Orçamento salvo com sucesso!',
  noCategories: 'Adicione categorias de despesa primeiro.',
  deletedCategory: 'categoria excluída',
  systemCategory: 'categoria do sistema',
  deletedHint: 'Orçamentos de categorias fora da lista: zere ou remova para apagá-los.',
});

/** The refusal of a negative budget, naming its category. */
export function negativeBudgetMessage(category) {
  return `O orçamento de "${category}" não pode ser negativo. Deixe em branco ou com '0' para não orçar.`;
}

// ---------------------------------------------------------------------------------------------
// Rules

/** "2025-Março": the key of a month's budgets. */
export function budgetMonthKey(year, monthName) {
  return `${year}-${monthName}`;
}

/** A stored amount counts only as a number above 0. */
function isBudgetAmount(value) {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** The month's map of category to amount, or null when there is none (or it is no map). */
function monthBudgetOf(budgets, monthKey) {
  if (!isRecord(budgets) || !Object.hasOwn(budgets, monthKey)) return null;
  const monthBudget = budgets[monthKey];
  return isRecord(monthBudget) ? monthBudget : null;
}

/** The expense categories the window offers: stored order, without the installment category. */
export function budgetCategoriesOffered(expenseCategories) {
  if (!Array.isArray(expenseCategories)) return [];
  return expenseCategories.filter((name) => typeof name === 'string' && name !== INSTALLMENT_SYSTEM_CATEGORY);
}

/**
 * The month's map after a save: `fields` are [category, typed text] pairs of the window, read
 * by the money fields' reader (budgetFieldsRefusal has refused the texts that are no amount).
 * An amount above 0 is set, an empty field or 0 removes the category. Categories the window
 * did not show keep their entries; kept entries keep their place and new ones come last. The
 * stored map is not changed (a new one is returned).
 */
export function monthBudgetAfterSave(previous, fields) {
  const next = isRecord(previous) ? { ...previous } : {};
  for (const [category, text] of fields) {
    const amount = maskedValueToFloat(text);
    if (amount > 0) next[category] = amount;
    else delete next[category];
  }
  return next;
}

/**
 * The categories of the month's map that the window does not offer (deleted since, or the
 * installment system category of an older version), in the map's order: the window shows
 * them apart so that their budgets, whose bars are on the page, can be seen and removed.
 */
function budgetCategoriesNotOffered(monthBudget, expenseCategories) {
  if (!isRecord(monthBudget)) return [];
  const offered = new Set(budgetCategoriesOffered(expenseCategories));
  return Object.keys(monthBudget).filter((category) => !offered.has(category));
}

/**
 * Why the window's fields cannot be saved, or null: a negative amount (naming its category),
 * a text that is no amount (naming its category and how to type it, as the field itself says)
 * or an amount beyond the app's ceiling. Empty and zero texts remove a budget.
 */
function budgetFieldsRefusal(fields) {
  for (const [category, text] of fields) {
    const amount = maskedValueToFloat(text);
    if (amount < 0 || /^\s*-/.test(String(text ?? ''))) return negativeBudgetMessage(category);
    if (Number.isNaN(amount)) return moneyTextProblem(text, { fieldName: category, signed: true });
    const beyond = moneyLimitRefusal(amount);
    if (beyond) return beyond;
  }
  return null;
}

/**
 * One bar per budgeted category, in the map's order: spent = every expense of the month in that
 * category, whatever its status; percent = spent / budget x 100; over = spent above the budget
 * (spending exactly the budget is not over). Categories whose amount is unreadable are left out.
 */
export function budgetProgressRows(monthBudget, expenses) {
  if (!isRecord(monthBudget)) return [];
  const spentByCategory = new Map();
  for (const expense of expenses ?? []) {
    if (!expense || typeof expense.amount !== 'number' || !Number.isFinite(expense.amount)) continue;
    spentByCategory.set(expense.category, (spentByCategory.get(expense.category) ?? 0) + expense.amount);
  }
  const rows = [];
  for (const [category, budget] of Object.entries(monthBudget)) {
    if (!isBudgetAmount(budget)) continue;
    const spent = spentByCategory.get(category) ?? 0;
    const percent = (spent / budget) * 100;
    rows.push({
      category,
      budget,
      spent,
      percent,
      over: spent > budget,
      fillPercent: Math.min(Math.max(percent, 0), 100),
      label: `${Math.round(percent)}%`,
    });
  }
  return rows;
}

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
    await applyAndSave(
      () => [settings, isRecord(settings.budgets) ? settings.budgets : null],
      () => {
        const budgets = isRecord(settings.budgets) ? settings.budgets : {};
        budgets[monthKey] = monthBudgetAfterSave(budgets[monthKey], fields);
        settings.budgets = budgets;
      },
    );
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
