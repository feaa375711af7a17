// Categories and recurring expenses through the real main page in Chromium with its real
// IndexedDB: adding a category and making it fixed, the category suggested while an expense's
// description is typed, a recurring bill with its instances across the year paid through
// "Pagar", and the two windows in both themes. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { readStoredState } from './support/stored-state.js';
import { viewMonth } from './support/month-picker.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1280, height: 800 };
const EXPENSE_CATEGORIES = [
  'Moradia',
  'Alimentação',
  'Transporte',
  'Saúde',
  'Lazer',
  'Supermercado',
  'Gás',
  'Internet',
  'Viagens',
  'Água',
  'Compras Parceladas',
];

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };

function storedState(settings = {}) {
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário', 'Vendas'], expense: [...EXPENSE_CATEGORIES] },
      categoryTypes: {},
      accounts: [BANK],
      debts: [],
      recurringExpenses: [],
      ...settings,
    },
    2025: fullYear(),
  };
}

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START });
const openApp = (t, stored, { colorScheme = 'light' } = {}) => openShared(t, { stored, colorScheme, viewport: VIEWPORT });

const stored = readStoredState;
const isOpen = (page, id) => page.locator(`#${id}`).evaluate((el) => el.style.display === 'flex');
const statusBar = (page) =>
  page.locator('#statusBar').evaluate((bar) => ({ text: bar.textContent, error: bar.classList.contains('status-error') }));

const categoryLine = (page, listId, name) =>
  page.locator(`#${listId} .category-item`, {
    has: page.locator('span', { hasText: new RegExp(`^${name}$`) }),
  });

// ---------------------------------------------------------------------------------------------

describe('categories', () => {
  test('adding a category puts it in code-point order; setting it fixed is stored; a duplicate is refused', async (t) => {
    const { page, watcher } = await openApp(t, storedState());
    await page.locator('#manageCategoriesButton').click();
    assert.equal(await isOpen(page, 'manageCategoriesModal'), true);
    assert.deepEqual(await page.locator('#expenseCategoriesList .category-item span').allTextContents(), EXPENSE_CATEGORIES);
    const system = categoryLine(page, 'expenseCategoriesList', 'Compras Parceladas');
    assert.equal(await system.locator('.category-type-select').count(), 0);
    assert.equal(await system.locator('button[title="Excluir"]').isDisabled(), true);

    await page.locator('#newExpenseCategory').fill('academia');
    await page.locator('#addExpenseCategoryBtn').click();
    await page.waitForFunction(() => document.getElementById('statusBar').textContent === 'Categoria "academia" adicionada.');
    const names = await page.locator('#expenseCategoriesList .category-item span').allTextContents();
    assert.deepEqual(names.slice(names.indexOf('academia') - 1, names.indexOf('academia') + 2), ['Viagens', 'academia', 'Água']);
    assert.equal(await page.locator('#newExpenseCategory').inputValue(), '');

    const academia = categoryLine(page, 'expenseCategoriesList', 'academia');
    assert.equal(await academia.locator('.category-type-select').inputValue(), 'variable');
    await academia.locator('.category-type-select').selectOption('fixed');
    await page.waitForFunction(
      () => document.getElementById('statusBar').textContent === "Categoria 'academia' definida como Fixa.",
    );
    let data = await stored(page);
    assert.equal(data.settings.categoryTypes.academia, 'fixed');
    assert.ok(data.settings.categories.expense.includes('academia'));

    await page.locator('#newExpenseCategory').fill('Lazer');
    await page.locator('#addExpenseCategoryBtn').click();
    assert.deepEqual(await statusBar(page), { text: 'Categoria "Lazer" já existe.', error: true });
    data = await stored(page);
    assert.equal(data.settings.categories.expense.filter((name) => name === 'Lazer').length, 1);

    await categoryLine(page, 'expenseCategoriesList', 'academia').locator('button[title="Excluir"]').click();
    assert.equal(
      await page.locator('#confirmationMessage').textContent(),
      'Tem certeza que deseja remover a categoria "academia"?',
    );
    await page.locator('#confirmActionButton').click();
    await page.waitForFunction(() => document.getElementById('statusBar').textContent === 'Categoria "academia" removida.');
    data = await stored(page);
    assert.ok(!data.settings.categories.expense.includes('academia'));
    assert.deepEqual(watcher.problems, []);
  });

  test('typing "gasolina" in a new expense chooses "Transporte" 400 ms after the last key', async (t) => {
    const { page, watcher } = await openApp(t, storedState());
    await page.locator('button[title="Nova despesa"]').click();
    assert.equal(await page.locator('#category').inputValue(), 'Moradia');
    // The clock stands still from here, so the pause is measured exactly.
    await page.clock.pauseAt(new Date(await page.evaluate(() => Date.now() + 1000)));
    await page.locator('#description').pressSequentially('gasolina');
    await page.clock.runFor(399);
    assert.equal(await page.locator('#category').inputValue(), 'Moradia', 'not before the pause');
    await page.clock.runFor(1);
    assert.equal(await page.locator('#category').inputValue(), 'Transporte');

    await page.locator('#description').fill('ga');
    await page.locator('#category').selectOption('Lazer');
    await page.clock.runFor(1000);
    assert.equal(await page.locator('#category').inputValue(), 'Lazer', 'two characters suggest nothing');
    assert.deepEqual(watcher.problems, []);
  });
  test("a recurring bill's description gets the same category as an expense with that description", async (t) => {
    const { page, watcher } = await openApp(t, storedState());
    const DESCRIPTIONS = [
      ['Internet Vivo Fibra', 'Internet'],
      ['Cedae agosto', 'Água'],
      ['Gás de cozinha', 'Gás'],
    ];
    const suggested = async (open, descriptionId, categoryId) => {
      const found = [];
      for (const [description] of DESCRIPTIONS) {
        await open();
        assert.equal(await page.locator(`#${categoryId}`).inputValue(), 'Moradia', 'the form opens on the first category');
        await page.locator(`#${descriptionId}`).pressSequentially(description);
        await page
          .waitForFunction((id) => document.getElementById(id).value !== 'Moradia', categoryId, { timeout: 5000 })
          .catch(() => {});
        found.push([description, await page.locator(`#${categoryId}`).inputValue()]);
        await page.keyboard.press('Escape');
      }
      return found;
    };
    const asExpense = await suggested(() => page.locator('button[title="Nova despesa"]').click(), 'description', 'category');
    const asBill = await suggested(
      () => page.locator('#manageRecurringExpensesButton').click(),
      'recurringExpenseDescription',
      'recurringExpenseCategory',
    );
    assert.deepEqual(asExpense, DESCRIPTIONS);
    assert.deepEqual(asBill, DESCRIPTIONS);
    assert.deepEqual(watcher.problems, []);
  });
});

describe('recurring expenses', () => {
  test('a new template has its instances across the year; one is paid through "Pagar"', async (t) => {
    const { page, watcher } = await openApp(t, storedState());
    await page.locator('#manageRecurringExpensesButton').click();
    assert.equal(await isOpen(page, 'recurringExpenseModal'), true);
    assert.equal(await page.locator('#recurringExpenseModalTitle').textContent(), 'Nova Conta Recorrente');
    assert.equal(await page.locator('#recurringExpenseStartDate').inputValue(), '20/05/2025', 'shown day first');

    await page.locator('#recurringExpenseDescription').fill('Internet Fibra');
    await page.locator('#recurringExpenseAmount').pressSequentially('0,00');
    await page.locator('#recurringExpenseDueDay').fill('31');
    await page.locator('#recurringExpenseCategory').selectOption('Internet');
    await page.locator('#recurringExpenseStartDate').fill('2025-03-10');
    await page.locator('#recurringExpenseForm button[type="submit"]').click();
    assert.deepEqual(await statusBar(page), { text: 'Preencha todos os campos obrigatórios corretamente.', error: true });
    assert.equal(await isOpen(page, 'recurringExpenseModal'), true);
    assert.deepEqual((await stored(page)).settings.recurringExpenses, []);

    await page.locator('#recurringExpenseAmount').fill('');
    await page.locator('#recurringExpenseAmount').pressSequentially('129,9');
    await page.locator('#recurringExpenseForm button[type="submit"]').click();
    await page.waitForFunction(() => document.getElementById('recurringExpenseModal').style.display === 'none');
    assert.deepEqual(await statusBar(page), { text: 'Conta recorrente adicionada!', error: false });

    const data = await stored(page);
    const [template] = data.settings.recurringExpenses;
    assert.deepEqual(
      { ...template, id: undefined },
      {
        id: undefined,
        description: 'Internet Fibra',
        amount: 129.9,
        dueDay: 31,
        category: 'Internet',
        startDate: '2025-03-10',
        endDate: null,
      },
    );
    const dates = MONTHS.flatMap((name) =>
      data['2025'][name].expenses.filter((entry) => entry.recurringExpenseId === template.id).map((entry) => entry.date),
    );
    // Months without a 31st get the bill on their last day.
    assert.deepEqual(dates, [
      '2025-03-31',
      '2025-04-30',
      '2025-05-31',
      '2025-06-30',
      '2025-07-31',
      '2025-08-31',
      '2025-09-30',
      '2025-10-31',
      '2025-11-30',
      '2025-12-31',
    ]);

    await page.locator('#recurring-expenses-accordion-trigger').click();
    await page.waitForFunction(
      () => document.querySelectorAll('#recurringExpenseListContainer .recurring-expense-item').length === 1,
    );
    assert.match(
      await page.locator('#recurringExpenseListContainer .recurring-expense-item').textContent(),
      /Internet Fibra.*Vence todo dia:\s*31.*Ativa/s,
    );

    await viewMonth(page, 'Julho');
    const julyRow = page.locator('#expensesTable tbody tr', { hasText: 'Internet Fibra' });
    await julyRow.locator('button[title="Confirmar Pagamento"]').click();
    assert.equal(await page.locator('#modalTitle').textContent(), 'Registrar Pagamento de Despesa');
    await page.locator('#paymentStatus').selectOption('Pago');
    await page.locator('#transactionAccount').selectOption(BANK.id);
    await page.locator('#saveTransactionButton').click();
    await page.waitForFunction(() => document.getElementById('transactionModal').style.display === 'none');

    const july = (await stored(page))['2025'].Julho.expenses;
    assert.deepEqual(
      july.map((entry) => [entry.description, entry.amount, entry.date, entry.paymentStatus, entry.accountId]),
      [['Internet Fibra', 129.9, '2025-07-31', 'Pago', BANK.id]],
    );
    assert.equal(await julyRow.locator('button[title="Confirmar Pagamento"]').count(), 0, 'no "Pagar" once paid');
    assert.deepEqual(watcher.problems, []);
  });
});

describe('screenshots', () => {
  test('the category and recurring windows in both themes', async (t) => {
    const template = {
      id: 'tpl-1',
      description: 'Aluguel do apartamento',
      amount: 1850,
      dueDay: 10,
      category: 'Moradia',
      startDate: '2025-01-01',
      endDate: null,
    };
    for (const theme of ['light', 'dark']) {
      const { page, watcher } = await openApp(
        t,
        storedState({
          theme,
          recurringExpenses: [template],
          categoryTypes: { Moradia: 'fixed', Internet: 'fixed' },
        }),
      );
      await page.locator('#manageCategoriesButton').click();
      await animationsDone(page);
      await saveScreenshot(page, `categories-window-${theme}`);
      // The end of the expense list, with the locked installment category.
      await page.locator('#expenseCategoriesList').evaluate((list) => {
        list.scrollTop = list.scrollHeight;
      });
      await saveScreenshot(page, `categories-window-end-${theme}`);
      await page.keyboard.press('Escape');

      await page.locator('#recurring-expenses-accordion-trigger').click();
      await page.locator('#recurringExpenseListContainer button[title="Editar"]').click();
      assert.equal(await page.locator('#recurringExpenseModalTitle').textContent(), 'Editar Conta Recorrente');
      assert.equal(await page.locator('#recurringExpenseAmount').inputValue(), '1.850,00');
      await animationsDone(page);
      await saveScreenshot(page, `recurring-window-${theme}`);
      assert.deepEqual(watcher.problems, []);
    }
  });
});
