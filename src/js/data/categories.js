// Categories: the income and expense lists of the category window (add, fixed/variable type,
// removal) and the category suggested for an expense while its description is typed, first
// from the keyword table and then from the classifier.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { appData } from './state.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { ui } from '../ui/uiElements.js';
import { showStatus, openConfirmationModal, debounce } from '../ui/utils.js';
import { h, icon } from '../ui/dom.js';
import { aiEngine } from '../ai/ai_engine.js';
import { listWithCategory, categoryTypeOf } from '../rules/categoryList.js';
import { keywordCategoryFor } from '../rules/categoryKeywords.js';

const TYPE_LABELS = { variable: 'Variável', fixed: 'Fixa' };
const MIN_SUGGESTION_LENGTH = 3;

// ---------------------------------------------------------------------------------------------
// The suggestion: the keyword table (rules/categoryKeywords.js), then the classifier

// The classifier's prediction for a description: null until a model is loaded or trained.
function predictCategoryFromClassifier(description) {
  return aiEngine.predictCategory(description);
}

/**
 * The category to select for a description typed in the transaction form, or null to leave the
 * choice alone: only expense forms, at least three characters, the keyword table first and
 * then the classifier, and only categories the form offers.
 */
export function suggestedCategoryFor(description, offeredCategories, entryType, predict = predictCategoryFromClassifier) {
  const text = String(description ?? '');
  if (entryType !== 'expense' || text.length < MIN_SUGGESTION_LENGTH) return null;
  const fromKeyword = keywordCategoryFor(text, offeredCategories);
  if (fromKeyword !== null) return fromKeyword;
  const predicted = predict(text);
  return predicted && offeredCategories.includes(predicted) ? predicted : null;
}

// ---------------------------------------------------------------------------------------------
// The transaction form's suggestion

/** Sets the form's category choice to the category suggested for the description, if any. */
export function suggestCategory(descriptionText, categorySelectEl, entryType) {
  if (!categorySelectEl || categorySelectEl.disabled) return;
  const offered = [...categorySelectEl.options].map((option) => option.value);
  const category = suggestedCategoryFor(descriptionText, offered, entryType);
  if (category !== null) categorySelectEl.value = category;
}

// The pause after the last keystroke before the category is suggested.
export const CATEGORY_SUGGESTION_DELAY = 400;
const suggestingFields = new WeakSet();

/**
 * Suggests the category of `categorySelectEl` from what is typed in `descriptionEl`, after each
 * pause in the typing, for the entry type `entryTypeOf()` gives. Every form with an expense
 * description uses it (the transaction form, the recurring bill's), so that a description
 * gets the same category wherever it is typed. Once per field.
 */
export function suggestCategoryWhileTyping(descriptionEl, categorySelectEl, entryTypeOf) {
  if (!descriptionEl || suggestingFields.has(descriptionEl)) return;
  suggestingFields.add(descriptionEl);
  descriptionEl.addEventListener(
    'input',
    debounce(() => {
      suggestCategory(descriptionEl.value, categorySelectEl, entryTypeOf());
    }, CATEGORY_SUGGESTION_DELAY),
  );
}

// ---------------------------------------------------------------------------------------------
// The category window

const settings = () => appData.settings;
const listElementOf = (type) => (type === 'income' ? ui.incomeCategoriesList : ui.expenseCategoriesList);
const nameFieldOf = (type) => (type === 'income' ? ui.newIncomeCategory : ui.newExpenseCategory);

/** Draws the income or expense list of the category window. */
export function renderCategoryList(type) {
  const container = listElementOf(type);
  if (!container) return;
  const names = settings().categories?.[type] ?? [];
  if (names.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhuma categoria.' }));
    return;
  }
  container.replaceChildren(...names.map((name) => categoryLine(type, name)));
}

function categoryLine(type, name) {
  const isSystem = type === 'expense' && name === INSTALLMENT_SYSTEM_CATEGORY;
  const label = h('span', { className: 'min-w-0 flex-1 truncate', title: name, text: name });
  let typeControl = null;
  if (isSystem) {
    typeControl = icon('fas fa-lock text-gray-400', { title: 'Categoria de sistema' });
  } else if (type === 'expense') {
    typeControl = typeChoice(name);
  }
  const deleteButton = h(
    'button',
    {
      type: 'button',
      className: isSystem ? 'icon-button cursor-not-allowed opacity-40' : 'icon-button text-red-500 hover:text-red-700',
      title: 'Excluir',
      'aria-label': 'Excluir',
      disabled: isSystem,
      dataset: { name, type },
    },
    icon('fas fa-trash-alt'),
  );
  if (!isSystem) deleteButton.addEventListener('click', () => confirmRemoveCategory(type, name));
  return h('div', { className: 'category-item' }, label, typeControl, deleteButton);
}

function typeChoice(name) {
  const current = categoryTypeOf(settings().categoryTypes, name);
  const select = h(
    'select',
    { className: 'category-type-select', 'aria-label': `Tipo de ${name}` },
    ...Object.entries(TYPE_LABELS).map(([value, text]) => h('option', { value, text })),
  );
  select.value = current;
  select.addEventListener('change', () =>
    handleCategoryTypeChange(name, select.value).catch((error) => {
      // Not saved: the choice shows the type the category still has.
      select.value = categoryTypeOf(settings().categoryTypes, name);
      logFailure(error);
    }),
  );
  return select;
}

function logFailure(error) {
  console.error('Erro ao salvar a categoria:', error);
}

/** Draws both lists and opens the category window. */
export function openCategoriesModal() {
  renderCategoryList('income');
  renderCategoryList('expense');
  if (ui.manageCategoriesModalEl) ui.manageCategoriesModalEl.style.display = 'flex';
}

/** Adds the name typed in the income or expense column. */
export async function handleAddCategory(type) {
  const field = nameFieldOf(type);
  const name = (field?.value ?? '').trim();
  if (name === '') return;
  // The list is read in the change's turn, so that two names added in quick succession are
  // both kept. Only the window's list shows the new name; the page behind it stays as it is.
  const added = await applyLoggedAndSave(
    (log) => {
      const categories = settings().categories;
      const sorted = listWithCategory(categories[type] ?? [], name);
      if (sorted === null) return false;
      log.set(categories, type, sorted);
      if (type === 'expense') setCategoryType(name, 'variable', log);
      return true;
    },
    { redraw: false },
  );
  if (!added) {
    showStatus(`Categoria "${name}" já existe.`, 2000, true);
    return;
  }
  renderCategoryList(type);
  if (field) field.value = '';
  showStatus(`Categoria "${name}" adicionada.`, 1500);
}

// Stores an expense category's type through `log`, making the table of types when missing.
function setCategoryType(name, type, log) {
  const current = settings();
  if (current.categoryTypes === undefined || current.categoryTypes === null) log.set(current, 'categoryTypes', {});
  log.set(current.categoryTypes, name, type);
}

/** Stores "fixed" or "variable" for an expense category and redraws the page. */
export async function handleCategoryTypeChange(name, value) {
  const type = value === 'fixed' ? 'fixed' : 'variable';
  await applyLoggedAndSave((log) => setCategoryType(name, type, log));
  showStatus(`Categoria '${name}' definida como ${TYPE_LABELS[type]}.`, 2000);
}

/** Asks before removing a category from its list. */
export function confirmRemoveCategory(type, name) {
  // The name goes in as text: it is the user's own.
  const message = h('span', {}, `Tem certeza que deseja remover a categoria "${name}"?`);
  openConfirmationModal('Remover Categoria', message, () => removeCategory(type, name));
}

/** Removes a category; entries, templates, debts and budgets that use it keep the name. */
async function removeCategory(type, name) {
  const list = settings().categories?.[type];
  if (!Array.isArray(list)) return;
  await applyLoggedAndSave(
    (log) => {
      const index = list.indexOf(name);
      if (index !== -1) log.removeAt(list, index);
      if (type === 'expense' && settings().categoryTypes) log.remove(settings().categoryTypes, name);
    },
    { redraw: false, ...deletionNaming('a', 'categoria', name) },
  );
  renderCategoryList(type);
  showStatus(`Categoria "${name}" removida.`, 1500);
}
