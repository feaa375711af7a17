// Monthly budgets: the bars' figures and colours by spent and budget, the map a save leaves,
// the window on the real main page (categories offered, amounts, save under the viewed
// month's key, a failed save undone) and stored budgets of the wrong shape, which must not
// stop the redraw. The clock stands on 20 May 2025.
import { test, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { openBudgetModal, handleSaveBudget, MESSAGES } from '../../src/js/data/budget.js';
import {
  budgetMonthKey,
  budgetProgressRows,
  budgetCategoriesOffered,
  monthBudgetAfterSave,
  negativeBudgetMessage,
} from '../../src/js/rules/monthBudget.js';
import { MONEY_LIMIT_MESSAGE } from '../../src/js/ui/utils.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-20T10:00:00');
let consoleErrors;

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  ({ error: consoleErrors } = quietConsole(t, ['log', 'error']));
});

const expense = (category, amount, paymentStatus = 'Pendente', fields = {}) => ({
  id: `e-${category}-${amount}-${paymentStatus}`,
  description: `Gasto ${category}`,
  category,
  amount,
  paymentStatus,
  date: '2025-05-10',
  ...fields,
});

function showState(data, { year = 2025, month = 'Maio' } = {}) {
  state.setAppData({
    ...data,
    settings: {
      currentYear: year,
      accounts: [],
      debts: [],
      recurringExpenses: [],
      creditCards: [],
      categoryTypes: {},
      categories: { income: ['Salário'], expense: ['Moradia', 'Lazer', 'Compras Parceladas'] },
      ...data.settings,
    },
  });
  state.setCurrentMonth(month);
  state.setCurrentYear(year);
}

const bars = () =>
  [...document.querySelectorAll('#budgetProgressContainer .budget-progress-item')].map((item) => ({
    category: item.dataset.category,
    amounts: item.querySelector('.budget-progress-amounts').textContent.replace(/\u00a0/g, ' '),
    over: item.querySelector('.budget-progress-amounts').classList.contains('over-budget'),
    fillOver: item.querySelector('.budget-progress-bar-fill').classList.contains('over-budget'),
    width: item.querySelector('.budget-progress-bar-fill').style.width,
    label: item.querySelector('.budget-progress-bar-text').textContent,
  }));
const progressHidden = () => document.getElementById('budgetProgressContainer').classList.contains('hidden');

// ---------------------------------------------------------------------------------------------
// Rules

describe('bar figures', () => {
  test('percent, fill and colour by spent against the budget', () => {
    const cases = [
      {
        name: 'half spent, pending or paid alike',
        expenses: [expense('Lazer', 200), expense('Lazer', 50, 'Pago')],
        expected: { spent: 250, label: '50%', fillPercent: 50, over: false },
      },
      {
        name: 'exactly the budget stays green at 100 %',
        expenses: [expense('Lazer', 500, 'Conciliado')],
        expected: { spent: 500, label: '100%', fillPercent: 100, over: false },
      },
      {
        name: 'past the budget: full red bar with the real percentage',
        expenses: [expense('Lazer', 750)],
        expected: { spent: 750, label: '150%', fillPercent: 100, over: true },
      },
      {
        name: 'one cent over is over',
        expenses: [expense('Lazer', 500.01)],
        expected: { spent: 500.01, label: '100%', fillPercent: 100, over: true },
      },
      {
        name: 'nothing spent in the category',
        expenses: [expense('Moradia', 900)],
        expected: { spent: 0, label: '0%', fillPercent: 0, over: false },
      },
      {
        name: 'a percentage is rounded to a whole number',
        expenses: [expense('Lazer', 1), expense('Lazer', 2.33)],
        expected: { spent: 3.33, label: '1%', fillPercent: (3.33 / 500) * 100, over: false },
      },
      {
        name: 'installments of a debt given the category count, amounts that are no number do not',
        expenses: [expense('Lazer', 100, 'Pendente', { isFromInstallment: true, debtId: 'd1' }), expense('Lazer', '300'), null],
        expected: { spent: 100, label: '20%', fillPercent: 20, over: false },
      },
    ];
    for (const { name, expenses, expected } of cases) {
      const [row] = budgetProgressRows({ Lazer: 500 }, expenses);
      assert.deepEqual({ spent: row.spent, label: row.label, fillPercent: row.fillPercent, over: row.over }, expected, name);
    }
  });

  test('bars follow the map order and leave out amounts that are no positive number', () => {
    const rows = budgetProgressRows(
      { Lazer: 100, Pets: '500', Moradia: 300, Saúde: 0, Água: -5, Gás: Number.NaN, Velha: 50 },
      [],
    );
    assert.deepEqual(
      rows.map((row) => row.category),
      ['Lazer', 'Moradia', 'Velha'],
    );
    for (const monthBudget of [null, undefined, [1, 2], 'texto', 7]) assert.deepEqual(budgetProgressRows(monthBudget, []), []);
  });
});

test('month keys, categories offered and the map a save leaves', () => {
  assert.equal(budgetMonthKey(2025, 'Março'), '2025-Março');
  assert.deepEqual(budgetCategoriesOffered(['Moradia', 'Compras Parceladas', 'Lazer', 7]), ['Moradia', 'Lazer']);
  assert.deepEqual(budgetCategoriesOffered(undefined), []);

  const previous = { Moradia: 1000, Lazer: 200, 'Compras Parceladas': 50, Removida: 80 };
  const next = monthBudgetAfterSave(previous, [
    ['Moradia', '0,00'],
    ['Lazer', '1.250,50'],
    ['Pets', '30,00'],
    ['Água', ''],
    ['Saúde', 'abc'],
  ]);
  assert.deepEqual(Object.entries(next), [
    ['Lazer', 1250.5],
    ['Compras Parceladas', 50],
    ['Removida', 80],
    ['Pets', 30],
  ]);
  assert.deepEqual(previous.Moradia, 1000, 'the stored map is not changed');
  // Removed and set again: comes last.
  assert.deepEqual(Object.keys(monthBudgetAfterSave(next, [['Lazer', '10,00']])), [
    'Lazer',
    'Compras Parceladas',
    'Removida',
    'Pets',
  ]);
  assert.deepEqual(
    Object.keys(
      monthBudgetAfterSave({ Lazer: 1, Pets: 2 }, [
        ['Lazer', '0'],
        ['Lazer', '5,00'],
      ]),
    ),
    ['Pets', 'Lazer'],
  );
  for (const wrongShape of [undefined, null, [3], 'x']) {
    assert.deepEqual(monthBudgetAfterSave(wrongShape, [['Lazer', '9,99']]), { Lazer: 9.99 });
  }
});

// ---------------------------------------------------------------------------------------------
// The window and the bars on the page

describe('budget window', () => {
  test("offers the expense categories without the installment one, with the month's amounts", () => {
    showState({
      settings: {
        categories: { income: [], expense: ['Moradia', '<b>Lazer</b>', 'Compras Parceladas'] },
        budgets: { '2025-Maio': { Moradia: 1234.5, 'Compras Parceladas': 99 }, '2025-Abril': { '<b>Lazer</b>': 10 } },
      },
    });
    openBudgetModal();
    assert.equal(ui.budgetModalEl.style.display, 'flex');
    assert.equal(
      ui.budgetModalSubtitle.textContent,
      "Defina limites de gastos para suas categorias em Maio de 2025. Deixe em branco ou com '0' para não orçar.",
    );
    assert.equal(ui.budgetModalSubtitle.querySelector('strong').textContent, 'Maio de 2025');
    const offered = '.budget-row:not([data-deleted-category])';
    const fields = [...ui.budgetCategoryList.querySelectorAll(`${offered} input`)].map((input) => [
      input.id,
      input.name,
      input.value,
      input.placeholder,
    ]);
    // A category without a budget is empty: its placeholder says 0,00, typing there is the amount.
    assert.deepEqual(fields, [
      ['budget-Moradia', 'Moradia', '1.234,50', '0,00'],
      ['budget-<b>Lazer</b>', '<b>Lazer</b>', '', '0,00'],
    ]);
    const labels = [...ui.budgetCategoryList.querySelectorAll(`${offered} label`)].map((label) => [
      label.textContent,
      label.title,
    ]);
    assert.deepEqual(labels, [
      ['Moradia', 'Moradia'],
      ['<b>Lazer</b>', '<b>Lazer</b>'],
    ]);
    // A budget stored under the installment category (never offered) is shown apart, to be removed.
    assert.deepEqual(
      [...ui.budgetCategoryList.querySelectorAll('[data-deleted-category] input')].map((input) => [input.name, input.value]),
      [['Compras Parceladas', '99,00']],
    );
    assert.equal(ui.budgetCategoryList.querySelector('b'), null, 'a category name is text');

    // Every field is a money field: the text as typed, the Brazilian format once left.
    const field = ui.budgetCategoryList.querySelector('input');
    field.value = '12345';
    field.dispatchEvent(new Event('input'));
    assert.equal(field.value, '12345');
    field.dispatchEvent(new Event('change'));
    assert.equal(field.value, '12.345,00');
  });

  test('without expense categories the list says so', () => {
    showState({ settings: { categories: { income: [], expense: ['Compras Parceladas'] } } });
    openBudgetModal();
    assert.equal(ui.budgetCategoryList.textContent, MESSAGES.noCategories);
  });

  test("saving stores the viewed month's amounts and the bars appear only in that month", async () => {
    showState(
      {
        2025: { Março: { income: [], expenses: [expense('Lazer', 300, 'Pago', { date: '2025-03-02' })], movements: [] } },
        settings: { budgets: { '2025-Abril': { Moradia: 10 } } },
      },
      { month: 'Março' },
    );
    renderer.initializeRenderer();
    assert.ok(progressHidden());
    openBudgetModal();
    ui.budgetCategoryList.querySelector('[name="Lazer"]').value = '250,00';
    ui.budgetCategoryList.querySelector('[name="Moradia"]').value = '';
    await handleSaveBudget(new Event('submit'));

    assert.deepEqual(state.appData.settings.budgets, { '2025-Abril': { Moradia: 10 }, '2025-Março': { Lazer: 250 } });
    assert.equal(ui.budgetModalEl.style.display, 'none');
    assert.equal(ui.statusBar.textContent, MESSAGES.saved);
    assert.deepEqual(bars(), [
      { category: 'Lazer', amounts: 'R$ 300,00 / R$ 250,00', over: true, fillOver: true, width: '100%', label: '120%' },
    ]);
    assert.equal(document.querySelector('#budgetProgressContainer h3').textContent, 'Progresso do Orçamento');

    state.setCurrentMonth('Abril');
    renderer.renderUI();
    assert.deepEqual(
      bars().map((bar) => bar.category),
      ['Moradia'],
    );
    state.setCurrentMonth('Junho');
    renderer.renderUI();
    assert.ok(progressHidden());
    assert.equal(document.getElementById('budgetProgressContainer').children.length, 0);

    // Every amount of a month cleared: the block goes.
    state.setCurrentMonth('Março');
    openBudgetModal();
    for (const input of ui.budgetCategoryList.querySelectorAll('input')) input.value = '0,00';
    await handleSaveBudget(new Event('submit'));
    assert.deepEqual(state.appData.settings.budgets['2025-Março'], {});
    assert.ok(progressHidden());
  });

  test('a negative amount, a text that is no amount or one beyond the ceiling is refused and nothing is stored', async () => {
    showState({ settings: { budgets: { '2025-Maio': { Moradia: 800 } } } });
    const CASES = [
      ['-123', '-123,00', negativeBudgetMessage('Lazer')],
      ['-', '-', negativeBudgetMessage('Lazer')],
      ['12,345', '12,345', 'Valor inválido em "Lazer": use no máximo dois algarismos depois da vírgula (ex.: 89,90).'],
      [
        '60o',
        '60o',
        'Valor inválido em "Lazer": use só algarismos, o ponto dos milhares e a vírgula dos centavos (ex.: 150 ou 1.234,56).',
      ],
      ['10000000000000', '10000000000000', MONEY_LIMIT_MESSAGE],
      ['1.000.000.000.000.000.000,00', '1.000.000.000.000.000.000,00', MONEY_LIMIT_MESSAGE],
    ];
    for (const [typed, shown, message] of CASES) {
      openBudgetModal();
      const field = ui.budgetCategoryList.querySelector('[name="Lazer"]');
      field.value = typed;
      field.dispatchEvent(new Event('input'));
      field.dispatchEvent(new Event('change'));
      assert.equal(field.value, shown, typed);
      await handleSaveBudget(new Event('submit'));
      assert.equal(ui.statusBar.textContent, message, typed);
      assert.ok(ui.statusBar.classList.contains('status-error'));
      assert.equal(ui.budgetModalEl.style.display, 'flex');
      assert.deepEqual(state.appData.settings.budgets, { '2025-Maio': { Moradia: 800 } });
    }
    // The largest amount the app takes is stored.
    ui.budgetCategoryList.querySelector('[name="Lazer"]').value = '999.999.999.999,99';
    await handleSaveBudget(new Event('submit'));
    assert.deepEqual(state.appData.settings.budgets['2025-Maio'], { Moradia: 800, Lazer: 999_999_999_999.99 });
  });

  test('a budget whose category is not offered (deleted, or the installment one) is shown in the window and can be removed', async () => {
    showState({ settings: { budgets: { '2025-Maio': { Moradia: 100, Viagem: 300, 'Compras Parceladas': 5 } } } });
    renderer.initializeRenderer();
    assert.deepEqual(
      bars().map((bar) => bar.category),
      ['Moradia', 'Viagem', 'Compras Parceladas'],
    );
    openBudgetModal();
    const deleted = [...ui.budgetCategoryList.querySelectorAll('[data-deleted-category]')];
    assert.deepEqual(
      deleted.map((row) => [row.querySelector('label').textContent, row.querySelector('input').value]),
      [
        ['Viagem(categoria excluída)', '300,00'],
        ['Compras Parceladas(categoria do sistema)', '5,00'],
      ],
    );
    deleted[0].querySelector('[data-remove-budget]').click();
    await handleSaveBudget(new Event('submit'));
    assert.deepEqual(state.appData.settings.budgets['2025-Maio'], { Moradia: 100, 'Compras Parceladas': 5 });
    assert.deepEqual(
      bars().map((bar) => bar.category),
      ['Moradia', 'Compras Parceladas'],
    );
  });

  test('a failed save leaves memory as stored and the window open with what was typed', async () => {
    showState({ settings: { budgets: { '2025-Maio': { Moradia: 800 } } } });
    openBudgetModal();
    ui.budgetCategoryList.querySelector('[name="Moradia"]').value = '0,00';
    ui.budgetCategoryList.querySelector('[name="Lazer"]').value = '90,00';
    globalThis.indexedDB = undefined;
    await handleSaveBudget(new Event('submit'));
    assert.deepEqual(state.appData.settings.budgets, { '2025-Maio': { Moradia: 800 } });
    assert.equal(ui.budgetModalEl.style.display, 'flex');
    assert.equal(ui.budgetCategoryList.querySelector('[name="Lazer"]').value, '90,00');
    assert.ok(ui.statusBar.classList.contains('status-error'));

    // Without any budgets stored, the undo removes the key again.
    delete state.appData.settings.budgets;
    await handleSaveBudget(new Event('submit'));
    assert.equal(Object.hasOwn(state.appData.settings, 'budgets'), false);

    resetDatabase();
    await handleSaveBudget(new Event('submit'));
    assert.deepEqual(state.appData.settings.budgets, { '2025-Maio': { Lazer: 90 } });
  });
});

test('stored budgets of the wrong shape and budgets of removed categories do not stop the redraw', () => {
  const cases = [
    { name: 'a month entry that is a list', budgets: { '2025-Maio': [100, 200] }, expected: [] },
    { name: 'a month entry that is a number', budgets: { '2025-Maio': 5 }, expected: [] },
    { name: 'a month entry that is null', budgets: { '2025-Maio': null }, expected: [] },
    {
      name: 'odd month keys next to a good one',
      budgets: { 2025: { Lazer: 1 }, 'Maio-2025': { Lazer: 1 }, '2025-Maio': { Lazer: 100 } },
      expected: ['Lazer'],
    },
    {
      name: 'amounts of the wrong kind, and a category since removed',
      budgets: { '2025-Maio': { Lazer: '100', Moradia: { a: 1 }, 'Categoria Antiga': 40 } },
      expected: ['Categoria Antiga'],
    },
  ];
  for (const { name, budgets, expected } of cases) {
    showState({
      settings: { budgets },
      2025: { Maio: { income: [], expenses: [expense('Categoria Antiga', 60), expense('Lazer', 10)], movements: [] } },
    });
    renderer.renderUI();
    assert.equal(consoleErrors.mock.callCount(), 0, `${name}: ${consoleErrors.mock.calls[0]?.arguments}`);
    assert.deepEqual(
      bars().map((bar) => bar.category),
      expected,
      name,
    );
    assert.equal(progressHidden(), expected.length === 0, name);
    assert.equal(document.querySelectorAll('#expensesTable tbody tr').length, 2, `${name}: the month's table is drawn`);
  }
  assert.deepEqual(bars()[0], {
    category: 'Categoria Antiga',
    amounts: 'R$ 60,00 / R$ 40,00',
    over: true,
    fillOver: true,
    width: '100%',
    label: '150%',
  });
});
