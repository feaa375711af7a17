// Every kind of change a user makes on the main page, as a table of steps through the page's
// own controls, on a small state spanning 2024 to 2026 (the page's clock starts on 20 November
// 2025), with the helpers that compare states and read them from memory and from the store.
// The steps follow each other: each one expects the state the steps before it left.
import assert from 'node:assert/strict';
import { viewMonth } from './month-picker.js';
import { fullYear } from '../../unit/support/month-records.js';

export const CLOCK_START = new Date('2025-11-20T10:00:00');
export const VIEWPORT = { width: 1280, height: 900 };

// ---------------------------------------------------------------------------------------------
// Comparing states

const kindOf = (value) => {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value;
};
export const shown = (value) => {
  const text = JSON.stringify(value);
  return text === undefined ? String(value) : text.length > 80 ? `${text.slice(0, 77)}...` : text;
};
const join = (path, key) => (path === '' ? String(key) : `${path}.${key}`);

/**
 * Where two states differ, as "path: left ≠ right" lines (at most `limit`). A key whose value is
 * undefined counts as absent: a saved state may keep or drop it. A list whose length differs is
 * reported once, at the list.
 */
export function differences(left, right, limit = 20, path = '', found = []) {
  if (found.length >= limit || Object.is(left, right)) return found;
  const kind = kindOf(left);
  if (kind !== kindOf(right) || (kind !== 'object' && kind !== 'array')) {
    found.push(`${path || '(whole state)'}: ${shown(left)} ≠ ${shown(right)}`);
    return found;
  }
  if (kind === 'array') {
    if (left.length !== right.length) {
      found.push(`${path}: list of ${left.length} ≠ list of ${right.length}`);
      return found;
    }
    left.forEach((item, index) => differences(item, right[index], limit, `${path}[${index}]`, found));
    return found;
  }
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) {
    if (left[key] === undefined && right[key] === undefined) continue;
    if (left[key] === undefined || right[key] === undefined) {
      found.push(
        `${join(path, key)}: ${left[key] === undefined ? 'absent' : shown(left[key])} ≠ ${right[key] === undefined ? 'absent' : shown(right[key])}`,
      );
    } else {
      differences(left[key], right[key], limit, join(path, key), found);
    }
    if (found.length >= limit) break;
  }
  return found;
}

/**
 * What of `expected` is missing or different in `actual`: every value present in `expected`
 * must be in `actual` at the same place, lists item by item with the same length. Keys that are
 * null or absent in `expected` may have been filled in `actual` (the boot fills them).
 */
export function missingParts(expected, actual, path = '', found = []) {
  if (expected === null || expected === undefined || found.length >= 20) return found;
  const kind = kindOf(expected);
  if (kind !== kindOf(actual)) {
    found.push(
      `${path || '(whole state)'}: expected ${shown(expected)}, read ${actual === undefined ? 'absent' : shown(actual)}`,
    );
  } else if (kind === 'array') {
    if (expected.length !== actual.length)
      found.push(`${path}: expected a list of ${expected.length}, read one of ${actual.length}`);
    else expected.forEach((item, index) => missingParts(item, actual[index], `${path}[${index}]`, found));
  } else if (kind === 'object') {
    for (const key of Object.keys(expected)) missingParts(expected[key], actual[key], join(path, key), found);
  } else if (!Object.is(expected, actual)) {
    found.push(`${path}: expected ${shown(expected)}, read ${shown(actual)}`);
  }
  return found;
}

export function withoutVersion(state) {
  const copy = structuredClone(state);
  delete copy.settings.dataVersion;
  return copy;
}

// ---------------------------------------------------------------------------------------------
// The page

// The state in memory (the page's appData) and as stored (the page's own loadAppData()).
export const memory = (page) => page.evaluate(() => import('./js/data/state.js').then((state) => state.appData));
export const stored = (page) => page.evaluate(() => import('./js/services/databaseService.js').then((db) => db.loadAppData()));

// Waits until the stored state equals memory; fails with the differing paths after 5 s.
export async function expectStoredAsInMemory(page, when) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const found = differences(await stored(page), await memory(page));
    if (found.length === 0) return;
    if (Date.now() > deadline) {
      assert.fail(`${when}: the stored state differs from memory (stored ≠ memory):\n  ${found.join('\n  ')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const accountIdNamed = async (page, name) => (await memory(page)).settings.accounts.find((account) => account.name === name).id;
export const statusText = (page) => page.locator('#statusBar').textContent();
export const clearStatus = (page) =>
  page.locator('#statusBar').evaluate((bar) => {
    bar.textContent = '';
  });
export const waitForStatus = (page, text) =>
  page.waitForFunction((expected) => document.getElementById('statusBar').textContent === expected, text);
export const waitClosed = (page, id) =>
  page.waitForFunction((modalId) => document.getElementById(modalId).style.display !== 'flex', id);
export const openWindows = (page) =>
  page
    .locator('.modal')
    .evaluateAll((modals) => modals.filter((modal) => modal.style.display === 'flex').map((modal) => modal.id));

// Types an amount key by key into an emptied money field, as a person types it ("45,90", "3000").
export async function typeMoney(page, selector, text) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(text);
}

export async function expandOnce(page, triggerId, contentId) {
  const expanded = await page.locator(`#${contentId}`).evaluate((el) => el.classList.contains('expanded'));
  if (!expanded) await page.locator(`#${triggerId}`).click();
}

export const tableRow = (page, tableId, description) =>
  page.locator(`#${tableId} tbody tr`, {
    has: page.locator('td:first-child span.font-medium', { hasText: description }),
  });
const debtItem = (page, description) => page.locator('#debtListContainer .debt-item', { hasText: description });
const accountButton = (page, accountName, title) =>
  page.locator('#accountsListContainer .account-list-item', { hasText: accountName }).locator(`button[title="${title}"]`);

export async function confirm(page, statusAfter) {
  await page.locator('#confirmActionButton').click();
  if (statusAfter) await waitForStatus(page, statusAfter);
  else await waitClosed(page, 'confirmationModal');
}

// Fills and saves the transaction form that is open.
export async function saveTransactionForm(page, fields, statusAfter) {
  if (fields.description !== undefined) await page.locator('#description').fill(fields.description);
  if (fields.amount !== undefined) await typeMoney(page, '#amount', fields.amount);
  if (fields.date !== undefined) await page.locator('#date').fill(fields.date);
  if (fields.category !== undefined) await page.locator('#category').selectOption(fields.category);
  if (fields.account !== undefined) await page.locator('#transactionAccount').selectOption(fields.account);
  if (fields.paymentStatus !== undefined) await page.locator('#paymentStatus').selectOption(fields.paymentStatus);
  if (fields.incomeStatus !== undefined) await page.locator('#incomeStatus').selectOption(fields.incomeStatus);
  await page.locator('#saveTransactionButton').click();
  await waitForStatus(page, statusAfter);
  await waitClosed(page, 'transactionModal');
}

// ---------------------------------------------------------------------------------------------
// The stored state of the first test: three years, 2025 viewed, the welcome not yet seen.
// 2024 holds only December and 2026 only January and February (the boot adds their other
// months), and the recurring bill's instances are not stored at all (the boot generates them in
// every month of 2025 and 2026): the first save must store all of that too.

export const WALLET = { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 100 };
export const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 5000 };
export const CDB = { id: 'acc-3', name: 'CDB', type: 'investment', balance: 10000, yieldsEnabled: true };
export const CARD = { id: 'cc-1', name: 'Nubank', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 20000 };
const SOFA = {
  id: 'd-sofa',
  description: 'Sofá',
  totalAmount: 600,
  totalInstallments: 6,
  installmentAmount: 100,
  purchaseDate: '2025-08-20',
  closingDay: 5,
  dueDay: 10,
  category: 'Compras Parceladas',
  interestType: 'none',
  interestRate: 0,
  creditCardId: CARD.id,
};
const SOFA_DUE = ['2025-09-10', '2025-10-10', '2025-11-10', '2025-12-10', '2026-01-10', '2026-02-10'];

const base = (fields) => ({ tags: [], isFromInstallment: false, isRecurring: false, ...fields });
export const expense = (fields) =>
  base({ type: 'expense', category: 'Moradia', accountId: BANK.id, paymentStatus: 'Pago', ...fields });
export const income = (fields) =>
  base({ type: 'income', category: 'Salário', accountId: BANK.id, status: 'Recebido', ...fields });
const sofaInstallment = (n) => ({
  id: `i${n}`,
  type: 'expense',
  debtId: SOFA.id,
  isFromInstallment: true,
  isRecurring: false,
  purchaseDate: SOFA.purchaseDate,
  installmentNumber: n,
  description: `Sofá (${n}/6)`,
  amount: 100,
  date: SOFA_DUE[n - 1],
  category: 'Compras Parceladas',
  paymentStatus: 'Pendente',
  creditCardId: CARD.id,
  tags: [],
});

export function ledgerState() {
  const year2025 = fullYear();
  year2025.Outubro.income.push(
    income({
      id: 'rec-out',
      description: 'Consultoria',
      amount: 700,
      date: '2025-10-25',
      category: 'Serviços',
      status: 'A Receber',
    }),
  );
  year2025.Novembro = {
    income: [income({ id: 'sal-nov', description: 'Salário', amount: 6000, date: '2025-11-05' })],
    expenses: [
      expense({ id: 'rent-nov', description: 'Aluguel', amount: 1500, date: '2025-11-10' }),
      expense({
        id: 'food-nov',
        description: 'Mercado',
        amount: 320,
        date: '2025-11-12',
        category: 'Supermercado',
        accountId: WALLET.id,
        paymentStatus: 'Pendente',
      }),
    ],
    movements: [
      {
        id: 'mov-1',
        sourceAccountId: BANK.id,
        destinationAccountId: WALLET.id,
        amount: 200,
        date: '2025-11-08',
        description: 'Saque',
      },
    ],
  };
  ['Setembro', 'Outubro', 'Novembro', 'Dezembro'].forEach((name, index) =>
    year2025[name].expenses.push(sofaInstallment(index + 1)),
  );
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: false,
      balancesVisible: true,
      isYearSummaryVisible: true,
      categories: {
        income: ['Salário', 'Serviços', 'Rendimentos'],
        expense: ['Moradia', 'Supermercado', 'Saúde', 'Lazer', 'Internet', 'Educação', 'Compras Parceladas'],
      },
      categoryTypes: { Moradia: 'fixed' },
      accounts: [WALLET, BANK, CDB],
      creditCards: [CARD],
      debts: [SOFA],
      recurringExpenses: [
        {
          id: 'tpl-net',
          description: 'Internet Fibra',
          amount: 120,
          dueDay: 15,
          category: 'Internet',
          startDate: '2025-01-01',
          endDate: null,
        },
      ],
      budgets: { '2025-Novembro': { Moradia: 1500 } },
      investmentParameters: [{ accountId: CDB.id, type: 'cdi', rate: 100 }],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2024: {
      Dezembro: {
        income: [],
        expenses: [
          expense({
            id: 'gift-2024',
            description: 'Presentes',
            amount: 250,
            date: '2024-12-20',
            category: 'Lazer',
            accountId: WALLET.id,
          }),
        ],
        movements: [],
      },
    },
    2025: year2025,
    2026: {
      Janeiro: {
        income: [],
        expenses: [
          expense({
            id: 'ipva-2026',
            description: 'IPVA',
            amount: 800,
            date: '2026-01-20',
            category: 'Moradia',
            paymentStatus: 'Pendente',
          }),
          sofaInstallment(5),
        ],
        movements: [
          {
            id: 'mov-2',
            sourceAccountId: WALLET.id,
            destinationAccountId: BANK.id,
            amount: 50,
            date: '2026-01-05',
            description: 'Depósito',
          },
        ],
      },
      Fevereiro: { income: [], expenses: [sofaInstallment(6)], movements: [] },
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Every change, in the order a user could make them. `changes` lists where the step must have
// changed the state in memory (paths or their beginnings), so that a step that changed nothing,
// or not what it meant to, fails instead of proving nothing.

export const STEPS = [
  {
    name: 'welcome window closed with "Vamos Começar!"',
    changes: ['settings.hasSeenWelcome'],
    async run(page) {
      await page.locator('#closeWelcomeModal').click();
      await waitClosed(page, 'welcomeModal');
    },
  },
  {
    name: 'theme switched',
    changes: ['settings.theme'],
    async run(page) {
      await page.locator('#themeToggleButton').click();
      await page.waitForFunction(() => document.body.classList.contains('dark'));
    },
  },
  {
    name: 'account balances hidden (eye)',
    changes: ['settings.balancesVisible'],
    async run(page) {
      await page.locator('#toggleBalancesButton').click();
      await page.waitForFunction(() => document.querySelector('#toggleBalancesButton i')?.classList.contains('fa-eye-slash'));
    },
  },
  {
    name: 'year summary hidden (eye)',
    changes: ['settings.isYearSummaryVisible'],
    async run(page) {
      await page.locator('#toggleYearSummaryButton').click();
      await page.waitForFunction(() => document.getElementById('yearSummaryEyeIcon')?.classList.contains('fa-eye-slash'));
    },
  },
  {
    name: 'new expense in the viewed month',
    changes: ['2025.Novembro.expenses'],
    async run(page) {
      await page.locator('button[title="Nova despesa"]').click();
      await saveTransactionForm(
        page,
        { description: 'Farmácia', amount: '45,90', category: 'Saúde', account: BANK.id },
        'Transação adicionada!',
      );
    },
  },
  {
    name: 'new income dated in the next year while 2025 is viewed',
    changes: ['2026.Janeiro.income'],
    async run(page) {
      await page.locator('button[title="Nova receita"]').click();
      await saveTransactionForm(
        page,
        { description: 'Bônus anual', amount: '2.500,00', date: '2026-01-15', category: 'Salário', account: BANK.id },
        'Receita lançada em janeiro de 2026.',
      );
    },
  },
  {
    name: 'expense moved to the next year by editing its date',
    changes: ['2025.Novembro.expenses', '2026.Fevereiro.expenses'],
    async run(page) {
      await tableRow(page, 'expensesTable', 'Aluguel').locator('button[title="Editar"]').click();
      await saveTransactionForm(page, { date: '2026-02-05' }, 'Despesa lançada em fevereiro de 2026.');
    },
  },
  {
    name: 'income copied and saved',
    changes: ['2025.Novembro.income'],
    async run(page) {
      await tableRow(page, 'incomeTable', 'Salário').locator('button[title="Copiar"]').click();
      await saveTransactionForm(page, { description: 'Salário (cópia)' }, 'Transação adicionada!');
    },
  },
  {
    name: 'recurring bill paid with "Pagar" (quick pay)',
    changes: ['2025.Novembro.expenses'],
    async run(page) {
      await tableRow(page, 'expensesTable', 'Internet Fibra').locator('button[title="Confirmar Pagamento"]').click();
      await saveTransactionForm(page, { account: BANK.id, paymentStatus: 'Pago' }, 'Transação atualizada!');
    },
  },
  {
    name: 'late receivable of October received through the receivables window',
    changes: ['2025.Outubro.income', '2025.Novembro.income'],
    async run(page) {
      await page.locator('#receivables-dashboard-container .receivables-card-item.overdue').click();
      await page.locator('#receivablesManagerList .receivable-item[data-id="rec-out"] button').click();
      await saveTransactionForm(page, { incomeStatus: 'Recebido' }, 'Transação atualizada!');
    },
  },
  {
    name: 'expense deleted',
    changes: ['2025.Novembro.expenses'],
    async run(page) {
      await tableRow(page, 'expensesTable', 'Farmácia').locator('button[title="Excluir"]').click();
      await confirm(page, 'Transação excluída.');
    },
  },
  {
    name: 'balance adjusted from the accounts window',
    changes: ['2025.Novembro'],
    async run(page) {
      await page.locator('#manageAccountsButton').click();
      await accountButton(page, 'Banco', 'Ajustar Saldo').click();
      await typeMoney(page, '#newAccountBalance', '3000');
      await page.locator('#confirmAdjustmentButton').click();
      await page.waitForFunction(() => document.getElementById('statusBar').textContent.startsWith('Saldo ajustado com sucesso'));
    },
  },
  {
    name: 'account added',
    changes: ['settings.accounts'],
    async run(page) {
      await page.locator('#manageAccountsButton').click();
      await page.locator('#accountName').fill('Poupança');
      await typeMoney(page, '#accountBalance', '1.000');
      await page.locator('#accountType').selectOption('savings');
      await page.locator('#yieldsEnabled').check();
      await page.locator('#saveAccountButton').click();
      await waitForStatus(page, 'Conta salva com sucesso!');
    },
  },
  {
    name: 'account edited',
    changes: ['settings.accounts[0].name'],
    async run(page) {
      await page.locator('#manageAccountsButton').click();
      await accountButton(page, 'Carteira', 'Editar Conta').click();
      await page.locator('#accountName').fill('Carteira Física');
      await page.locator('#saveAccountButton').click();
      await waitForStatus(page, 'Conta atualizada com sucesso!');
    },
  },
  {
    name: 'transfer added',
    changes: ['2025.Novembro.movements'],
    async run(page) {
      await page.locator('#newMovementButton').click();
      await page.locator('#sourceAccount').selectOption(BANK.id);
      await page.locator('#destinationAccount').selectOption(await accountIdNamed(page, 'Poupança'));
      await typeMoney(page, '#movementAmount', '400');
      await page.locator('#movementDate').fill('2025-11-21');
      await page.locator('#movementDescription').fill('Reserva');
      await page.locator('#movementForm button[type="submit"]').click();
      await waitForStatus(page, 'Movimentação registrada!');
    },
  },
  {
    name: 'transfer moved to the next year by editing its date',
    changes: ['2025.Novembro.movements', '2026.Março.movements'],
    async run(page) {
      await expandOnce(page, 'movements-accordion-trigger', 'movementsListContainer');
      await page.locator('#movementsListContainer tbody tr', { hasText: 'Reserva' }).locator('button[title="Editar"]').click();
      await page.locator('#movementDate').fill('2026-03-01');
      await page.locator('#movementForm button[type="submit"]').click();
      await waitForStatus(page, 'Movimentação atualizada!');
    },
  },
  {
    name: 'next year (2026) viewed',
    // Navigation: saved, but out of the undo history.
    navigation: true,
    changes: ['settings.currentYear'],
    async run(page) {
      await page.locator('#nextYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    },
  },
  {
    name: 'transfer of March 2026 deleted',
    changes: ['2026.Março.movements'],
    async run(page) {
      await viewMonth(page, 'Março');
      await expandOnce(page, 'movements-accordion-trigger', 'movementsListContainer');
      await page.locator('#movementsListContainer tbody tr', { hasText: 'Reserva' }).locator('button[title="Excluir"]').click();
      await confirm(page, 'Movimentação excluída com sucesso.');
    },
  },
  {
    name: 'expense of January 2026 moved back into 2025 (not the viewed year) by its date',
    changes: ['2026.Janeiro.expenses', '2025.Dezembro.expenses'],
    async run(page) {
      await viewMonth(page, 'Janeiro');
      await tableRow(page, 'expensesTable', 'IPVA').locator('button[title="Editar"]').click();
      await saveTransactionForm(page, { date: '2025-12-28' }, 'Despesa lançada em dezembro de 2025.');
    },
  },
  {
    name: 'a year never stored (2027) viewed',
    // Navigation: saved, but out of the undo history.
    navigation: true,
    changes: ['settings.currentYear', '2027'],
    async run(page) {
      await page.locator('#nextYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2027');
    },
  },
  {
    name: 'previous year (2026) viewed',
    // Navigation: saved, but out of the undo history.
    navigation: true,
    changes: ['settings.currentYear'],
    async run(page) {
      await page.locator('#prevYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    },
  },
  {
    name: 'previous year (2025) viewed again',
    // Navigation: saved, but out of the undo history.
    navigation: true,
    changes: ['settings.currentYear'],
    async run(page) {
      await page.locator('#prevYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2025');
      await viewMonth(page, 'Novembro');
    },
  },
  {
    name: 'expense category added',
    changes: ['settings.categories.expense', 'settings.categoryTypes.Academia'],
    async run(page) {
      await page.locator('#manageCategoriesButton').click();
      await page.locator('#newExpenseCategory').fill('Academia');
      await page.locator('#addExpenseCategoryBtn').click();
      await waitForStatus(page, 'Categoria "Academia" adicionada.');
    },
  },
  {
    name: 'income category added',
    changes: ['settings.categories.income'],
    async run(page) {
      await page.locator('#manageCategoriesButton').click();
      await page.locator('#newIncomeCategory').fill('Freelance');
      await page.locator('#addIncomeCategoryBtn').click();
      await waitForStatus(page, 'Categoria "Freelance" adicionada.');
    },
  },
  {
    name: 'expense category made fixed',
    changes: ['settings.categoryTypes.Academia'],
    async run(page) {
      await page.locator('#manageCategoriesButton').click();
      await page
        .locator('#expenseCategoriesList .category-item', { has: page.locator('span', { hasText: /^Academia$/ }) })
        .locator('.category-type-select')
        .selectOption('fixed');
      await waitForStatus(page, "Categoria 'Academia' definida como Fixa.");
    },
  },
  {
    name: 'expense category removed',
    changes: ['settings.categories.expense', 'settings.categoryTypes.Academia'],
    async run(page) {
      await page.locator('#manageCategoriesButton').click();
      await page
        .locator('#expenseCategoriesList .category-item', { has: page.locator('span', { hasText: /^Academia$/ }) })
        .locator('button[title="Excluir"]')
        .click();
      await confirm(page, 'Categoria "Academia" removida.');
    },
  },
  {
    name: 'recurring bill added from December (instances in 2025, 2026 and 2027)',
    changes: ['settings.recurringExpenses', '2025.Dezembro.expenses', '2026.Junho.expenses', '2027.Março.expenses'],
    async run(page) {
      await page.locator('#manageRecurringExpensesButton').click();
      await page.locator('#recurringExpenseDescription').fill('Academia mensal');
      await typeMoney(page, '#recurringExpenseAmount', '99,9');
      await page.locator('#recurringExpenseDueDay').fill('5');
      await page.locator('#recurringExpenseCategory').selectOption('Lazer');
      await page.locator('#recurringExpenseStartDate').fill('2025-12-01');
      await page.locator('#recurringExpenseForm button[type="submit"]').click();
      await waitForStatus(page, 'Conta recorrente adicionada!');
    },
  },
  {
    name: 'recurring bill edited: its pending instances of every year are rebuilt',
    changes: ['settings.recurringExpenses[0].amount', '2025.Dezembro.expenses', '2026.Março.expenses', '2027.Agosto.expenses'],
    async run(page) {
      await expandOnce(page, 'recurring-expenses-accordion-trigger', 'recurringExpenseListContainer');
      await page
        .locator('#recurringExpenseListContainer .recurring-expense-item', { hasText: 'Internet Fibra' })
        .locator('button[title="Editar"]')
        .click();
      await typeMoney(page, '#recurringExpenseAmount', '149,90');
      await page.locator('#recurringExpenseForm button[type="submit"]').click();
      await waitForStatus(page, 'Conta recorrente atualizada!');
    },
  },
  {
    name: 'recurring bill deleted: its pending instances of every year go',
    changes: ['settings.recurringExpenses', '2025.Dezembro.expenses', '2026.Junho.expenses', '2027.Março.expenses'],
    async run(page) {
      // The list holds the bills of the viewed month: this one starts in December.
      await viewMonth(page, 'Dezembro');
      await expandOnce(page, 'recurring-expenses-accordion-trigger', 'recurringExpenseListContainer');
      await page
        .locator('#recurringExpenseListContainer .recurring-expense-item', { hasText: 'Academia mensal' })
        .locator('button[title="Excluir"]')
        .click();
      await confirm(page, 'Conta recorrente e suas despesas foram removidas.');
      await viewMonth(page, 'Novembro');
    },
  },
  {
    name: 'credit card added',
    changes: ['settings.creditCards'],
    async run(page) {
      await page.locator('#manageCreditCardsButton').click();
      await page.locator('#tabAddCard').click();
      await page.locator('#creditCardName').fill('Inter Gold');
      await page.locator('#creditCardBank').fill('Inter');
      await page.locator('#creditCardLastFour').fill('5678');
      await typeMoney(page, '#creditCardLimit', '5000');
      await page.locator('#creditCardClosingDay').fill('25');
      await page.locator('#creditCardDueDay').fill('5');
      await page.locator('#saveCreditCardButton').click();
      // The form's tab stays in front: the list behind it is hidden.
      await page.locator('#creditCardsListContainer', { hasText: 'Inter Gold' }).waitFor({ state: 'attached' });
    },
  },
  {
    name: 'credit card edited',
    changes: ['settings.creditCards[1].limit'],
    async run(page) {
      await page.locator('#manageCreditCardsButton').click();
      await page.locator('#tabCardsList').click();
      await page.locator('#creditCardsListContainer button[title="Editar"]').nth(1).click();
      await typeMoney(page, '#creditCardLimit', '7.500');
      await page.locator('#saveCreditCardButton').click();
      await page.waitForFunction(() => document.getElementById('creditCardFormTitle').textContent === 'Adicionar Novo Cartão');
    },
  },
  {
    name: 'card purchase in 6 installments crossing New Year',
    changes: ['settings.debts', '2025.Dezembro.expenses', '2026.Maio.expenses'],
    async run(page) {
      await page.locator('#manageDebtsButton').click();
      await page.locator('#debtDescription').fill('Notebook');
      await typeMoney(page, '#debtTotalAmount', '3.000,00');
      await page.locator('#debtTotalInstallments').fill('6');
      await page.locator('#debtPaymentType').selectOption('credit-card');
      await page.locator('#debtCreditCardSelect').selectOption(CARD.id);
      await page.locator('#debtForm button[type="submit"]').click();
      await waitForStatus(page, 'Parcelamento adicionado!');
    },
  },
  {
    name: 'bank-slip debt in 4 installments crossing New Year',
    changes: ['settings.debts', '2025.Dezembro.expenses', '2026.Março.expenses'],
    async run(page) {
      await page.locator('#manageDebtsButton').click();
      await page.locator('#debtDescription').fill('Curso de inglês');
      await typeMoney(page, '#debtTotalAmount', '1200');
      await page.locator('#debtTotalInstallments').fill('4');
      await page.locator('#debtCategory').selectOption('Educação');
      await page.locator('#debtPaymentType').selectOption('boleto');
      await page.locator('#debtBoletoPurchaseDate').fill('2025-11-20');
      await page.locator('#debtFirstDueDate').fill('2025-12-15');
      await page.locator('#debtForm button[type="submit"]').click();
      await waitForStatus(page, 'Parcelamento adicionado!');
    },
  },
  {
    name: 'debt edited to 8 installments: its schedule is rebuilt into July 2026',
    changes: ['settings.debts', '2025.Dezembro.expenses', '2026.Julho.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Notebook').locator('button[title="Editar"]').click();
      await page.locator('#debtTotalInstallments').fill('8');
      await page.locator('#debtForm button[type="submit"]').click();
      await waitForStatus(page, 'Parcelamento atualizado!');
    },
  },
  {
    name: 'installment paid from the installment manager ("Pagar")',
    changes: ['2025.Setembro.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Sofá').locator('button', { hasText: 'Detalhes' }).click();
      await page.locator('#installmentListContainer .installment-item').first().locator('button', { hasText: 'Pagar' }).click();
      await saveTransactionForm(page, { account: BANK.id, paymentStatus: 'Pago' }, 'Transação atualizada!');
    },
  },
  {
    name: 'installment payment undone ("Desfazer")',
    changes: ['2025.Setembro.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Sofá').locator('button', { hasText: 'Detalhes' }).click();
      await page.locator('#installmentListContainer .installment-item.paid button', { hasText: 'Desfazer' }).click();
      await waitForStatus(page, 'Pagamento desfeito.');
    },
  },
  {
    name: '"Pagar Selecionadas": the two installments of 2026',
    changes: ['2026.Janeiro.expenses', '2026.Fevereiro.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Sofá').locator('button', { hasText: 'Detalhes' }).click();
      for (const id of ['i5', 'i6']) await page.locator(`#installmentListContainer .installment-checkbox[value="${id}"]`).check();
      await page.locator('#paySelectedInstallmentsButton').click();
      await page.locator('#paySelectedAccount').selectOption(BANK.id);
      await confirm(page, '2 parcelas pagas.');
    },
  },
  {
    name: 'early payment of the last 2 installments (2026), recorded this month',
    changes: ['2026.Junho.expenses', '2026.Julho.expenses', '2025.Novembro.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Notebook').locator('button', { hasText: 'Detalhes' }).click();
      await page.locator('#anticipateInstallmentsBtn').click();
      await page.locator('#anticipateNumInstallments').selectOption('2');
      await page.locator('#anticipateDiscountRate').fill('1');
      await page.locator('#calculateAnticipationButton').click();
      await page.locator('#confirmAnticipationButton').click();
      await waitForStatus(page, 'Antecipação registrada com sucesso!');
    },
  },
  {
    name: 'amortization lowers the pending installments of both years',
    changes: ['settings.debts', '2025.Novembro.expenses', '2025.Dezembro.expenses', '2026.Março.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Curso de inglês').locator('button', { hasText: 'Amortizar' }).click();
      await typeMoney(page, '#amortizationAmount', '200');
      await page.locator('#amortizationAccount').selectOption(BANK.id);
      await page.locator('#confirmAmortizationButton').click();
      await waitForStatus(page, 'Amortização registrada e parcelas recalculadas!');
    },
  },
  {
    name: 'amortization reversed by deleting its expense',
    changes: ['settings.debts', '2025.Novembro.expenses', '2026.Março.expenses'],
    async run(page) {
      await tableRow(page, 'expensesTable', 'Amortização').locator('button[title="Excluir"]').click();
      await confirm(page, 'Amortização estornada e parcelas restauradas.');
    },
  },
  {
    name: 'debt deleted with its installments of both years',
    changes: ['settings.debts', '2025.Dezembro.expenses', '2026.Março.expenses'],
    async run(page) {
      await expandOnce(page, 'debts-accordion-trigger', 'debtListContainer');
      await debtItem(page, 'Curso de inglês').locator('button[title="Excluir"]').click();
      await confirm(page, 'Parcelamento e suas despesas foram excluídos.');
    },
  },
  {
    name: 'credit card with debts deleted (its debts are unlinked)',
    changes: ['settings.creditCards', 'settings.debts[0].creditCardId'],
    async run(page) {
      await page.locator('#manageCreditCardsButton').click();
      await page.locator('#tabCardsList').click();
      await page.locator('#creditCardsListContainer button[title="Excluir"]').first().click();
      await confirm(page);
      await page.waitForFunction(
        () => document.querySelectorAll('#creditCardsListContainer button[title="Excluir"]').length === 1,
      );
    },
  },
  {
    name: 'budget of the viewed month saved',
    changes: ['settings.budgets.2025-Novembro.Lazer'],
    async run(page) {
      await page.locator('#manageBudgetButton').click();
      const leisure = page.locator('#budgetCategoryList input[name="Lazer"]');
      await leisure.click();
      await leisure.pressSequentially('500');
      await page.locator('#saveBudgetButton').click();
      await waitForStatus(page, 'Orçamento salvo com sucesso!');
    },
  },
  {
    name: 'investment parameters of the new savings account saved',
    changes: ['settings.investmentParameters'],
    async run(page) {
      await expandOnce(page, 'cdb-simulator-accordion-trigger', 'cdbSimulatorContent');
      await page.locator('#investmentAccountSelector').selectOption({ label: 'Poupança' });
      await page.locator('#configInvestmentBtn').click();
      await page.locator('#investmentType').selectOption('poupanca');
      await page.getByRole('button', { name: 'Salvar Parâmetros' }).click();
      await waitForStatus(page, 'Parâmetros do investimento salvos!');
    },
  },
  {
    name: 'yield registered',
    changes: ['2025.Novembro.income'],
    async run(page) {
      await page.locator('#launchYieldsButton').click();
      await page.locator('#yieldAccount').selectOption(CDB.id);
      await typeMoney(page, '#yieldAmount', '123,45');
      await page.locator('#saveYieldButton').click();
      await waitForStatus(page, 'Rendimento lançado com sucesso!');
    },
  },
  {
    name: 'both eyes clicked at once (the second change lands while the first save runs)',
    changes: ['settings.balancesVisible', 'settings.isYearSummaryVisible'],
    async run(page) {
      await page.evaluate(() => {
        document.getElementById('toggleBalancesButton').click();
        document.getElementById('toggleYearSummaryButton').click();
      });
      await page.waitForFunction(
        () =>
          document.getElementById('yearSummaryEyeIcon')?.classList.contains('fa-eye') &&
          document.querySelector('#toggleBalancesButton i')?.classList.contains('fa-eye'),
      );
    },
  },
  {
    name: 'an expense saved and the theme switched at once (two parts of the state, two saves overlapping)',
    changes: ['2025.Novembro.expenses', 'settings.theme'],
    async run(page) {
      await page.locator('button[title="Nova despesa"]').click();
      await page.locator('#description').fill('Padaria');
      await typeMoney(page, '#amount', '18,5');
      await page.locator('#category').selectOption('Supermercado');
      await page.evaluate(() => {
        document.getElementById('transactionForm').requestSubmit();
        document.getElementById('themeToggleButton').click();
      });
      await waitForStatus(page, 'Transação adicionada!');
      await page.waitForFunction(() => !document.body.classList.contains('dark'));
    },
  },
  {
    name: 'account with entries in three years deleted (they are unlinked)',
    changes: ['settings.accounts', '2024.Dezembro.expenses', '2025.Novembro.expenses', '2026.Janeiro.movements'],
    async run(page) {
      await page.locator('#manageAccountsButton').click();
      await accountButton(page, 'Carteira Física', 'Excluir Conta').click();
      await confirm(page);
      await page.waitForFunction(
        () =>
          ![...document.querySelectorAll('#accountsListContainer .account-list-item')].some((item) =>
            item.textContent.includes('Carteira Física'),
          ),
      );
    },
  },
  {
    name: 'backup restored: without 2024, another theme, a new entry in 2026',
    changes: ['2024', 'settings.theme', '2026.Março.expenses'],
    async run(page) {
      const backup = structuredClone(await memory(page));
      delete backup['2024'];
      backup.settings.theme = backup.settings.theme === 'dark' ? 'light' : 'dark';
      backup['2026'].Março.expenses.push(expense({ id: 'from-backup', description: 'Conserto', amount: 90, date: '2026-03-03' }));
      await page.locator('#importDataInput').setInputFiles({
        name: 'backup.json',
        mimeType: 'application/json',
        buffer: Buffer.from(JSON.stringify(backup, null, 2)),
      });
      await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'flex');
      await confirm(page, 'Dados importados com sucesso!');
    },
  },
  {
    name: 'new expense after the restore (the restored state replaced the one in memory)',
    changes: ['2025.Novembro.expenses'],
    async run(page) {
      await page.locator('button[title="Nova despesa"]').click();
      await saveTransactionForm(
        page,
        { description: 'Depois da restauração', amount: '9,99', account: BANK.id },
        'Transação adicionada!',
      );
    },
  },
];
