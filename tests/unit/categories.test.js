// Categories: the keyword suggestion of the expense form, the order of an added category, and
// the category window's add, type change and removal on the real main page with an in-memory
// IndexedDB.
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import {
  suggestedCategoryFor,
  suggestCategory,
  renderCategoryList,
  handleAddCategory,
  handleCategoryTypeChange,
  confirmRemoveCategory,
} from '../../src/js/data/categories.js';
import { keywordCategoryFor } from '../../src/js/rules/categoryKeywords.js';
import { listWithCategory } from '../../src/js/rules/categoryList.js';
import { buildDefaultState } from '../../src/js/rules/stateLayout.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';

const DEFAULT_EXPENSES = buildDefaultState().settings.categories.expense;
const WITHOUT_TRANSPORT = DEFAULT_EXPENSES.filter((name) => name !== 'Transporte');

// ---------------------------------------------------------------------------------------------
// The suggestion (no page)

describe('keyword suggestion', () => {
  const cases = [
    // [description, offered categories, entry type, expected]
    ['Restaurante 99', DEFAULT_EXPENSES, 'expense', 'Transporte'],
    ['barbeiro', DEFAULT_EXPENSES, 'expense', 'Lazer'],
    ['Mercado Livre', DEFAULT_EXPENSES, 'expense', 'Supermercado'],
    ['amazon prime', DEFAULT_EXPENSES, 'expense', 'Compras'],
    ['gasolina', DEFAULT_EXPENSES, 'expense', 'Transporte'],
    ['gasolina', WITHOUT_TRANSPORT, 'expense', 'Gás'],
    ['Conta de AGUA', DEFAULT_EXPENSES, 'expense', 'Água'],
    ['uber', ['Moradia', 'Lazer'], 'expense', null],
    ['bk', DEFAULT_EXPENSES, 'expense', null],
    ['gasolina', DEFAULT_EXPENSES, 'income', null],
    ['xyz qualquer', DEFAULT_EXPENSES, 'expense', null],
  ];
  for (const [description, offered, entryType, expected] of cases) {
    const offeredLabel = offered === WITHOUT_TRANSPORT ? 'without Transporte' : `${offered.length} offered`;
    test(`"${description}" (${entryType}, ${offeredLabel}) -> ${expected}`, () => {
      assert.equal(
        suggestedCategoryFor(description, offered, entryType, () => null),
        expected,
      );
    });
  }

  test('the keyword table alone, even for two characters', () => {
    assert.equal(keywordCategoryFor('bk', DEFAULT_EXPENSES), 'Alimentação');
    assert.equal(keywordCategoryFor('nada', DEFAULT_EXPENSES), null);
  });

  test('the classifier is asked only when no keyword applies, and only an offered category is taken', () => {
    const asked = [];
    const predict = (answer) => (text) => {
      asked.push(text);
      return answer;
    };
    assert.equal(suggestedCategoryFor('Mensalidade X', DEFAULT_EXPENSES, 'expense', predict('Educação')), 'Educação');
    assert.equal(suggestedCategoryFor('Mensalidade X', DEFAULT_EXPENSES, 'expense', predict('Inexistente')), null);
    assert.equal(suggestedCategoryFor('uber', DEFAULT_EXPENSES, 'expense', predict('Educação')), 'Transporte');
    assert.equal(suggestedCategoryFor('ab', DEFAULT_EXPENSES, 'expense', predict('Educação')), null);
    assert.deepEqual(asked, ['Mensalidade X', 'Mensalidade X'], 'as typed, and never for a keyword match or 2 characters');
  });

  test('the form: the choice is set to the suggestion and left alone without one', () => {
    const select = document.createElement('select');
    for (const name of ['Moradia', 'Transporte', 'Lazer']) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      select.append(option);
    }
    select.value = 'Lazer';
    suggestCategory('ga', select, 'expense');
    assert.equal(select.value, 'Lazer');
    suggestCategory('Gasolina posto', select, 'income');
    assert.equal(select.value, 'Lazer');
    suggestCategory('Gasolina posto', select, 'expense');
    assert.equal(select.value, 'Transporte');
    suggestCategory('aluguel', select, 'expense');
    assert.equal(select.value, 'Moradia', 'a later pause replaces a chosen category');
  });
});

describe('order of an added category', () => {
  test('plain code-point order over the whole list', () => {
    const added = listWithCategory(DEFAULT_EXPENSES, 'academia');
    const at = added.indexOf('academia');
    assert.deepEqual(added.slice(at - 1, at + 2), ['Viagens', 'academia', 'Água']);
    assert.equal(added.at(-1), 'Água');
    assert.deepEqual(listWithCategory(['b', 'B', 'Á', 'a', 'Z'], 'A'), ['A', 'B', 'Z', 'a', 'b', 'Á']);
  });

  test('an exact duplicate gives none; another case is a new name', () => {
    assert.equal(listWithCategory(DEFAULT_EXPENSES, 'Lazer'), null);
    assert.ok(listWithCategory(DEFAULT_EXPENSES, 'lazer').includes('lazer'));
  });
});

// ---------------------------------------------------------------------------------------------
// The category window

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  state.setAppData(buildDefaultState());
  t.mock.timers.enable({ apis: ['setTimeout'] });
  quietConsole(t);
});

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const lineNames = (list) => [...list.querySelectorAll('.category-item span')].map((span) => span.textContent);
const lineOf = (list, name) =>
  [...list.querySelectorAll('.category-item')].find((line) => line.querySelector('span').textContent === name);

describe('category window', () => {
  test('the lists: the installment category locked, the others with their type and delete button', () => {
    state.appData.settings.categoryTypes = { Moradia: 'fixed' };
    renderCategoryList('expense');
    renderCategoryList('income');
    const expenses = ui.expenseCategoriesList;
    assert.deepEqual(lineNames(expenses), DEFAULT_EXPENSES);
    const system = lineOf(expenses, 'Compras Parceladas');
    assert.equal(system.querySelector('.category-type-select'), null);
    assert.equal(system.querySelector('.fa-lock').getAttribute('title'), 'Categoria de sistema');
    assert.equal(system.querySelector('button').disabled, true);
    assert.equal(lineOf(expenses, 'Moradia').querySelector('.category-type-select').value, 'fixed');
    assert.equal(lineOf(expenses, 'Lazer').querySelector('.category-type-select').value, 'variable');
    assert.equal(lineOf(expenses, 'Lazer').querySelector('button').disabled, false);
    assert.equal(ui.incomeCategoriesList.querySelector('.category-type-select'), null, 'income has no type');

    state.appData.settings.categories.income = [];
    renderCategoryList('income');
    assert.equal(ui.incomeCategoriesList.textContent, 'Nenhuma categoria.');
  });

  test('adding: sorted, typed variable, saved, field emptied; a duplicate is refused and nothing changes', async () => {
    ui.newExpenseCategory.value = '  academia ';
    await handleAddCategory('expense');
    const { categories, categoryTypes } = state.appData.settings;
    assert.equal(categories.expense.indexOf('academia'), categories.expense.indexOf('Viagens') + 1);
    assert.equal(categoryTypes.academia, 'variable');
    assert.deepEqual(statusBar(), { text: 'Categoria "academia" adicionada.', error: false });
    assert.equal(ui.newExpenseCategory.value, '');
    assert.ok(lineNames(ui.expenseCategoriesList).includes('academia'));
    assert.deepEqual((await loadAppData()).settings.categories.expense, categories.expense);

    // Two names added before the first is saved are both kept.
    ui.newExpenseCategory.value = 'Presentes';
    const first = handleAddCategory('expense');
    ui.newExpenseCategory.value = 'Jardim';
    await Promise.all([first, handleAddCategory('expense')]);
    for (const stored of [state.appData.settings, (await loadAppData()).settings]) {
      assert.ok(['Presentes', 'Jardim', 'academia'].every((name) => stored.categories.expense.includes(name)));
    }

    const before = structuredClone(state.appData.settings);
    ui.newIncomeCategory.value = 'Salário';
    await handleAddCategory('income');
    assert.deepEqual(statusBar(), { text: 'Categoria "Salário" já existe.', error: true });
    assert.deepEqual(state.appData.settings, before);
    assert.equal(ui.newIncomeCategory.value, 'Salário');
    assert.equal(state.appData.settings.categoryTypes.Salário, undefined);
  });

  test('a type change is stored and announced; a removal asks first and keeps the type map clean', async () => {
    await handleCategoryTypeChange('Internet', 'fixed');
    assert.equal(state.appData.settings.categoryTypes.Internet, 'fixed');
    assert.deepEqual(statusBar(), { text: "Categoria 'Internet' definida como Fixa.", error: false });
    assert.equal((await loadAppData()).settings.categoryTypes.Internet, 'fixed');

    state.appData.settings.categories.expense.push('<b>x</b>');
    confirmRemoveCategory('expense', '<b>x</b>');
    assert.equal(ui.confirmationTitle.textContent, 'Remover Categoria');
    assert.equal(ui.confirmationMessage.textContent, 'Tem certeza que deseja remover a categoria "<b>x</b>"?');
    assert.equal(ui.confirmationMessage.querySelector('b'), null, 'the name is text');
    assert.ok(state.appData.settings.categories.expense.includes('<b>x</b>'), 'nothing removed before confirming');

    confirmRemoveCategory('expense', 'Internet');
    await state.currentConfirmAction();
    assert.ok(!state.appData.settings.categories.expense.includes('Internet'));
    assert.equal('Internet' in state.appData.settings.categoryTypes, false);
    assert.deepEqual(statusBar(), { text: 'Categoria "Internet" removida.', error: false });
    assert.ok(!(await loadAppData()).settings.categories.expense.includes('Internet'));
  });
});
