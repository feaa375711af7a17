// Every form of the main page refuses incomplete or out-of-range fields in the page's own
// Portuguese words (a status message), never with the browser's bubble, and stores nothing.
// One row per form; forms of features still to come add their rows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedRecordedApp, storedState, isOpen, waitForStatus } from './support/recorded-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// The main page with its bridge recorded, one page for the file started over by each test.
const openApp = sharedRecordedApp(() => harness);

const state = {
  settings: {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Moradia'] },
    accounts: [
      { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 0 },
      { id: 'acc-2', name: 'Banco', type: 'checking', balance: 10 },
    ],
    debts: [],
    recurringExpenses: [],
  },
  2025: fullYear(),
};

const click = (selector) => (page) => page.locator(selector).click();
const fill = (selector, value) => (page) => page.locator(selector).fill(value);

const dateMessage = (field) => `Data inválida em "${field}": use dia/mês/ano (DD/MM/AAAA), ex.: 05/12/2026.`;
// Types a date key by key into an emptied date field.
async function typeDate(page, selector, keys) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(keys);
}

// [form, how to open its window, what to change before saving, save button, window, message]
const FORMS = [
  [
    'new expense without a description',
    click('#monthContent button:has-text("Nova") >> nth=1'),
    fill('#amount', '10,00'),
    '#saveTransactionButton',
    'transactionModal',
    'Preencha o campo "Descrição" corretamente.',
  ],
  [
    'new income without an amount',
    click('#monthContent button:has-text("Nova") >> nth=0'),
    fill('#description', 'Salário'),
    '#saveTransactionButton',
    'transactionModal',
    'Valor inválido.',
  ],
  [
    'recurring bill with due day 40',
    click('#manageRecurringExpensesButton'),
    async (page) => {
      await page.locator('#recurringExpenseDescription').fill('Aluguel');
      await page.locator('#recurringExpenseAmount').fill('1.000,00');
      await page.locator('#recurringExpenseDueDay').fill('40');
    },
    '#recurringExpenseForm button[type="submit"]',
    'recurringExpenseModal',
    'Preencha todos os campos obrigatórios corretamente.',
  ],
  [
    'account without a name',
    click('#manageAccountsButton'),
    fill('#accountBalance', '10,00'),
    '#saveAccountButton',
    'manageAccountsModal',
    'Preencha o campo "Nome da Conta" corretamente.',
  ],
  [
    'transfer without an amount',
    click('#newMovementButton'),
    async () => {},
    '#movementForm button[type="submit"]',
    'movementModal',
    'Preencha todos os campos com valores válidos.',
  ],
  // Dates are typed day first; a date that does not exist is refused by the field's name.
  [
    'expense dated 31/02/2025',
    click('#monthContent button:has-text("Nova") >> nth=1'),
    async (page) => {
      await page.locator('#description').fill('Mercado');
      await page.locator('#amount').fill('10,00');
      await typeDate(page, '#date', '31022025');
    },
    '#saveTransactionButton',
    'transactionModal',
    dateMessage('Data'),
  ],
  [
    'transfer dated 12/14/2026 (month first)',
    click('#newMovementButton'),
    async (page) => {
      await page.locator('#movementAmount').fill('10,00');
      await typeDate(page, '#movementDate', '12/14/2026');
    },
    '#movementForm button[type="submit"]',
    'movementModal',
    dateMessage('Data da Movimentação'),
  ],
  [
    'recurring bill ending 31/04/2026',
    click('#manageRecurringExpensesButton'),
    async (page) => {
      await page.locator('#recurringExpenseDescription').fill('Aluguel');
      await page.locator('#recurringExpenseAmount').fill('1.000,00');
      await page.locator('#recurringExpenseDueDay').fill('10');
      await typeDate(page, '#recurringExpenseEndDate', '31/04/2026');
    },
    '#recurringExpenseForm button[type="submit"]',
    'recurringExpenseModal',
    dateMessage('Data de Fim (Opcional)'),
  ],
  // A money field's text that is no amount is refused by the field's name, saying how to type it.
  [
    'expense of 1,2,3',
    click('#monthContent button:has-text("Nova") >> nth=1'),
    async (page) => {
      await page.locator('#description').fill('Mercado');
      await page.locator('#amount').pressSequentially('1,2,3');
    },
    '#saveTransactionButton',
    'transactionModal',
    'Valor inválido em "Valor (R$)": use uma vírgula só, antes dos centavos (ex.: 1.234,56).',
  ],
  [
    'budget of 12.5',
    click('#manageBudgetButton'),
    async (page) => {
      await page.locator('#budgetCategoryList input').first().pressSequentially('12.5');
    },
    '#saveBudgetButton',
    'budgetModal',
    'Valor inválido em "Moradia": o ponto só separa os milhares, de três em três algarismos; os centavos vêm depois da vírgula (ex.: 12,50 ou 1.234,56).',
  ],
  [
    'budget of -123',
    click('#manageBudgetButton'),
    async (page) => {
      await page.locator('#budgetCategoryList input').first().fill('');
      await page.locator('#budgetCategoryList input').first().pressSequentially('-123');
    },
    '#saveBudgetButton',
    'budgetModal',
    'O orçamento de "Moradia" não pode ser negativo. Deixe em branco ou com \'0\' para não orçar.',
  ],
  [
    'balance adjustment without the real balance',
    async (page) => {
      await page.locator('#manageAccountsButton').click();
      await page.locator('#accountsListContainer [data-action="adjust-balance"]').first().click();
    },
    async () => {},
    '#confirmAdjustmentButton',
    'balanceAdjustmentModal',
    'Por favor, insira um valor de saldo real válido.',
  ],
];

test("each form refuses in Portuguese without the browser's bubble, stores nothing and stays open", async (t) => {
  for (const [name, openWindow, change, saveButton, windowId, message] of FORMS) {
    await t.test(name, async (st) => {
      const { page, watcher } = await openApp(st, { stored: state });
      const before = await storedState(page);
      await openWindow(page);
      await change(page);
      await page.evaluate(() => {
        window.bubblesLeftToBrowser = 0;
        document.body.addEventListener('invalid', (event) => {
          if (!event.defaultPrevented) window.bubblesLeftToBrowser += 1;
        });
        for (const field of document.querySelectorAll('input, select, textarea')) {
          field.addEventListener('invalid', (event) => {
            if (!event.defaultPrevented) window.bubblesLeftToBrowser += 1;
          });
        }
      });
      await page.locator(saveButton).click();
      assert.deepEqual(await waitForStatus(page, message), { text: message, visible: true, error: true });
      assert.equal(await page.evaluate(() => window.bubblesLeftToBrowser), 0);
      assert.equal(await isOpen(page, windowId), true);
      assert.deepEqual(await storedState(page), before);
      assert.deepEqual(watcher.problems, []);
    });
  }
});
