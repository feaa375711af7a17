// Nothing the user changes may be lost by the storage. Two safety nets, through the real main
// page in Chromium with its real IndexedDB:
//
// 1. Every kind of change, made through the page's own controls on a small state spanning
//    2024 to 2026: after each one the state read back with the page's own loadAppData() must
//    equal the state in memory field for field, and after the last one a reload must boot into
//    exactly the state that was in memory. Several changes touch a year other than the viewed
//    one (an installment purchase crossing New Year, an entry moved to another year by its date,
//    a template change rebuilding the pending bills of every year, an account deletion
//    unlinking entries of three years, a restored backup without one of the years).
// 2. A state stored the old way (the whole state under one key) in every shape the boot
//    accepts still opens, shows its data, is read back without losing anything, and keeps
//    everything across one change and a reload.
//
// The page's clock starts on 20 November 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { openApp as openPage, bootFinished } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { viewMonth } from './support/month-picker.js';

const CLOCK_START = new Date('2025-11-20T10:00:00');
const VIEWPORT = { width: 1280, height: 900 };
const MONTHS = ['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho',
  'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'];

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

// ---------------------------------------------------------------------------------------------
// Comparing states

const kindOf = (value) => {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value;
};
const shown = (value) => {
  const text = JSON.stringify(value);
  return text === undefined ? String(value) : (text.length > 80 ? `${text.slice(0, 77)}...` : text);
};
const join = (path, key) => (path === '' ? String(key) : `${path}.${key}`);

/**
 * Where two states differ, as "path: left ≠ right" lines (at most `limit`). A key whose value is
 * undefined counts as absent: a saved state may keep or drop it. A list whose length differs is
 * reported once, at the list.
 */
function differences(left, right, limit = 20, path = '', found = []) {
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
      found.push(`${join(path, key)}: ${left[key] === undefined ? 'absent' : shown(left[key])} ≠ ${right[key] === undefined ? 'absent' : shown(right[key])}`);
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
function missingParts(expected, actual, path = '', found = []) {
  if (expected === null || expected === undefined || found.length >= 20) return found;
  const kind = kindOf(expected);
  if (kind !== kindOf(actual)) {
    found.push(`${path || '(whole state)'}: expected ${shown(expected)}, read ${actual === undefined ? 'absent' : shown(actual)}`);
  } else if (kind === 'array') {
    if (expected.length !== actual.length) found.push(`${path}: expected a list of ${expected.length}, read one of ${actual.length}`);
    else expected.forEach((item, index) => missingParts(item, actual[index], `${path}[${index}]`, found));
  } else if (kind === 'object') {
    for (const key of Object.keys(expected)) missingParts(expected[key], actual[key], join(path, key), found);
  } else if (!Object.is(expected, actual)) {
    found.push(`${path}: expected ${shown(expected)}, read ${shown(actual)}`);
  }
  return found;
}

function withoutVersion(state) {
  const copy = structuredClone(state);
  delete copy.settings.dataVersion;
  return copy;
}

// ---------------------------------------------------------------------------------------------
// The page

// Opens the main page on `stored`, written the old way from a blank page of the same origin.
// Any dialog the page opens is dismissed.
const openApp = (t, stored) => openPage(harness, t, { stored, viewport: VIEWPORT, clockStart: CLOCK_START, recordDialogs: true });

// The state in memory (the page's appData) and as stored (the page's own loadAppData()).
const memory = (page) => page.evaluate(() => import('./js/data/state.js').then((state) => state.appData));
const stored = (page) => page.evaluate(() => import('./js/services/databaseService.js').then((db) => db.loadAppData()));

// Waits until the stored state equals memory; fails with the differing paths after 5 s.
async function expectStoredAsInMemory(page, when) {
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
const statusText = (page) => page.locator('#statusBar').textContent();
const clearStatus = (page) => page.locator('#statusBar').evaluate((bar) => { bar.textContent = ''; });
const waitForStatus = (page, text) =>
  page.waitForFunction((expected) => document.getElementById('statusBar').textContent === expected, text);
const waitClosed = (page, id) =>
  page.waitForFunction((modalId) => document.getElementById(modalId).style.display !== 'flex', id);
const openWindows = (page) => page.locator('.modal').evaluateAll((modals) =>
  modals.filter((modal) => modal.style.display === 'flex').map((modal) => modal.id));

async function typeMoney(page, selector, digits) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(digits);
}

async function expandOnce(page, triggerId, contentId) {
  const expanded = await page.locator(`#${contentId}`).evaluate((el) => el.classList.contains('expanded'));
  if (!expanded) await page.locator(`#${triggerId}`).click();
}

const tableRow = (page, tableId, description) => page.locator(`#${tableId} tbody tr`, {
  has: page.locator('td:first-child span.font-medium', { hasText: description }),
});
const debtItem = (page, description) => page.locator('#debtListContainer .debt-item', { hasText: description });
const accountButton = (page, accountName, title) =>
  page.locator('#accountsListContainer .account-list-item', { hasText: accountName }).locator(`button[title="${title}"]`);

async function confirm(page, statusAfter) {
  await page.locator('#confirmActionButton').click();
  if (statusAfter) await waitForStatus(page, statusAfter);
  else await waitClosed(page, 'confirmationModal');
}

// Fills and saves the transaction form that is open.
async function saveTransactionForm(page, fields, statusAfter) {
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

const WALLET = { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 100 };
const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 5000 };
const CDB = { id: 'acc-3', name: 'CDB', type: 'investment', balance: 10000, yieldsEnabled: true };
const CARD = { id: 'cc-1', name: 'Nubank', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 20000 };
const SOFA = {
  id: 'd-sofa', description: 'Sofá', totalAmount: 600, totalInstallments: 6, installmentAmount: 100, purchaseDate: '2025-08-20',
  closingDay: 5, dueDay: 10, category: 'Compras Parceladas', interestType: 'none', interestRate: 0, creditCardId: CARD.id,
};
const SOFA_DUE = ['2025-09-10', '2025-10-10', '2025-11-10', '2025-12-10', '2026-01-10', '2026-02-10'];

const base = (fields) => ({ tags: [], isFromInstallment: false, isRecurring: false, ...fields });
const expense = (fields) => base({ type: 'expense', category: 'Moradia', accountId: BANK.id, paymentStatus: 'Pago', ...fields });
const income = (fields) => base({ type: 'income', category: 'Salário', accountId: BANK.id, status: 'Recebido', ...fields });
const sofaInstallment = (n) => ({
  id: `i${n}`, type: 'expense', debtId: SOFA.id, isFromInstallment: true, isRecurring: false, purchaseDate: SOFA.purchaseDate,
  installmentNumber: n, description: `Sofá (${n}/6)`, amount: 100, date: SOFA_DUE[n - 1], category: 'Compras Parceladas',
  paymentStatus: 'Pendente', creditCardId: CARD.id, tags: [],
});
const emptyMonth = () => ({ income: [], expenses: [], movements: [] });

function ledgerState() {
  const year2025 = Object.fromEntries(MONTHS.map((name) => [name, emptyMonth()]));
  year2025.Outubro.income.push(income({ id: 'rec-out', description: 'Consultoria', amount: 700, date: '2025-10-25', category: 'Serviços', status: 'A Receber' }));
  year2025.Novembro = {
    income: [income({ id: 'sal-nov', description: 'Salário', amount: 6000, date: '2025-11-05' })],
    expenses: [
      expense({ id: 'rent-nov', description: 'Aluguel', amount: 1500, date: '2025-11-10' }),
      expense({ id: 'food-nov', description: 'Mercado', amount: 320, date: '2025-11-12', category: 'Supermercado', accountId: WALLET.id, paymentStatus: 'Pendente' }),
    ],
    movements: [{ id: 'mov-1', sourceAccountId: BANK.id, destinationAccountId: WALLET.id, amount: 200, date: '2025-11-08', description: 'Saque' }],
  };
  ['Setembro', 'Outubro', 'Novembro', 'Dezembro'].forEach((name, index) => year2025[name].expenses.push(sofaInstallment(index + 1)));
  return {
    settings: {
      currentYear: 2025, theme: 'light', dataVersion: 2, hasSeenWelcome: false, balancesVisible: true, isYearSummaryVisible: true,
      categories: {
        income: ['Salário', 'Serviços', 'Rendimentos'],
        expense: ['Moradia', 'Supermercado', 'Saúde', 'Lazer', 'Internet', 'Educação', 'Compras Parceladas'],
      },
      categoryTypes: { Moradia: 'fixed' },
      accounts: [WALLET, BANK, CDB],
      creditCards: [CARD],
      debts: [SOFA],
      recurringExpenses: [{ id: 'tpl-net', description: 'Internet Fibra', amount: 120, dueDay: 15, category: 'Internet', startDate: '2025-01-01', endDate: null }],
      budgets: { '2025-Novembro': { Moradia: 1500 } },
      investmentParameters: [{ accountId: CDB.id, type: 'cdi', rate: 100 }],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2024: {
      Dezembro: { income: [], expenses: [expense({ id: 'gift-2024', description: 'Presentes', amount: 250, date: '2024-12-20', category: 'Lazer', accountId: WALLET.id })], movements: [] },
    },
    2025: year2025,
    2026: {
      Janeiro: {
        income: [],
        expenses: [expense({ id: 'ipva-2026', description: 'IPVA', amount: 800, date: '2026-01-20', category: 'Moradia', paymentStatus: 'Pendente' }), sofaInstallment(5)],
        movements: [{ id: 'mov-2', sourceAccountId: WALLET.id, destinationAccountId: BANK.id, amount: 50, date: '2026-01-05', description: 'Depósito' }],
      },
      Fevereiro: { income: [], expenses: [sofaInstallment(6)], movements: [] },
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Every change, in the order a user could make them. `changes` lists where the step must have
// changed the state in memory (paths or their beginnings), so that a step that changed nothing,
// or not what it meant to, fails instead of proving nothing.

const STEPS = [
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
      await saveTransactionForm(page, { description: 'Farmácia', amount: '4590', category: 'Saúde', account: BANK.id }, 'Transação adicionada!');
    },
  },
  {
    name: 'new income dated in the next year while 2025 is viewed',
    changes: ['2026.Janeiro.income'],
    async run(page) {
      await page.locator('button[title="Nova receita"]').click();
      await saveTransactionForm(page, { description: 'Bônus anual', amount: '250000', date: '2026-01-15', category: 'Salário', account: BANK.id }, 'Transação adicionada!');
    },
  },
  {
    name: 'expense moved to the next year by editing its date',
    changes: ['2025.Novembro.expenses', '2026.Fevereiro.expenses'],
    async run(page) {
      await tableRow(page, 'expensesTable', 'Aluguel').locator('button[title="Editar"]').click();
      await saveTransactionForm(page, { date: '2026-02-05' }, 'Transação atualizada!');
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
      await typeMoney(page, '#newAccountBalance', '300000');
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
      await typeMoney(page, '#accountBalance', '100000');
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
      await typeMoney(page, '#movementAmount', '40000');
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
      await saveTransactionForm(page, { date: '2025-12-28' }, 'Transação atualizada!');
    },
  },
  {
    name: 'a year never stored (2027) viewed',
    changes: ['settings.currentYear', '2027'],
    async run(page) {
      await page.locator('#nextYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2027');
    },
  },
  {
    name: 'previous year (2026) viewed',
    changes: ['settings.currentYear'],
    async run(page) {
      await page.locator('#prevYearButton').click();
      await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    },
  },
  {
    name: 'previous year (2025) viewed again',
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
      await page.locator('#expenseCategoriesList .category-item', { has: page.locator('span', { hasText: /^Academia$/ }) })
        .locator('.category-type-select').selectOption('fixed');
      await waitForStatus(page, "Categoria 'Academia' definida como Fixa.");
    },
  },
  {
    name: 'expense category removed',
    changes: ['settings.categories.expense', 'settings.categoryTypes.Academia'],
    async run(page) {
      await page.locator('#manageCategoriesButton').click();
      await page.locator('#expenseCategoriesList .category-item', { has: page.locator('span', { hasText: /^Academia$/ }) })
        .locator('button[title="Excluir"]').click();
      await confirm(page, 'Categoria "Academia" removida.');
    },
  },
  {
    name: 'recurring bill added from December (instances in 2025, 2026 and 2027)',
    changes: ['settings.recurringExpenses', '2025.Dezembro.expenses', '2026.Junho.expenses', '2027.Março.expenses'],
    async run(page) {
      await page.locator('#manageRecurringExpensesButton').click();
      await page.locator('#recurringExpenseDescription').fill('Academia mensal');
      await typeMoney(page, '#recurringExpenseAmount', '9990');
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
      await page.locator('#recurringExpenseListContainer .recurring-expense-item', { hasText: 'Internet Fibra' })
        .locator('button[title="Editar"]').click();
      await typeMoney(page, '#recurringExpenseAmount', '14990');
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
      await page.locator('#recurringExpenseListContainer .recurring-expense-item', { hasText: 'Academia mensal' })
        .locator('button[title="Excluir"]').click();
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
      await typeMoney(page, '#creditCardLimit', '500000');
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
      await typeMoney(page, '#creditCardLimit', '750000');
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
      await typeMoney(page, '#debtTotalAmount', '300000');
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
      await typeMoney(page, '#debtTotalAmount', '120000');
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
      await typeMoney(page, '#amortizationAmount', '20000');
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
      await page.waitForFunction(() => document.querySelectorAll('#creditCardsListContainer button[title="Excluir"]').length === 1);
    },
  },
  {
    name: 'budget of the viewed month saved',
    changes: ['settings.budgets.2025-Novembro.Lazer'],
    async run(page) {
      await page.locator('#manageBudgetButton').click();
      const leisure = page.locator('#budgetCategoryList input[name="Lazer"]');
      await leisure.fill('');
      await leisure.pressSequentially('50000');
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
      await typeMoney(page, '#yieldAmount', '12345');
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
      await page.waitForFunction(() => document.getElementById('yearSummaryEyeIcon')?.classList.contains('fa-eye')
        && document.querySelector('#toggleBalancesButton i')?.classList.contains('fa-eye'));
    },
  },
  {
    name: 'an expense saved and the theme switched at once (two parts of the state, two saves overlapping)',
    changes: ['2025.Novembro.expenses', 'settings.theme'],
    async run(page) {
      await page.locator('button[title="Nova despesa"]').click();
      await page.locator('#description').fill('Padaria');
      await typeMoney(page, '#amount', '1850');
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
      await page.waitForFunction(() => ![...document.querySelectorAll('#accountsListContainer .account-list-item')]
        .some((item) => item.textContent.includes('Carteira Física')));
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
        name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(backup, null, 2)),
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
      await saveTransactionForm(page, { description: 'Depois da restauração', amount: '999', account: BANK.id }, 'Transação adicionada!');
    },
  },
];

describe('every change reaches the database', () => {
  test('each change through the page leaves the stored state equal to memory, and a reload boots into it', async (t) => {
    const { page, watcher } = await openApp(t, ledgerState());
    assert.equal(await page.locator('#welcomeModal').evaluate((el) => el.style.display), 'flex', 'the welcome window is up');
    assert.deepEqual(missingParts(withoutVersion(ledgerState()), await stored(page)), [], 'the stored state is read back whole after the boot');

    for (const step of STEPS) {
      // Windows a step left open (the accounts window behind the adjustment, the manager behind
      // a payment) are closed as the user would, with Escape; the welcome waits for its button.
      for (let tries = 0; tries < 5 && (await openWindows(page)).some((id) => id !== 'welcomeModal'); tries += 1) {
        await page.keyboard.press('Escape');
      }
      await clearStatus(page);
      const before = await memory(page);
      try {
        await step.run(page);
      } catch (error) {
        await saveScreenshot(page, 'every-change-failed-step', { fullPage: true });
        throw new Error(`"${step.name}" could not be made: ${error.message}\nstatus: ${await statusText(page)}`, { cause: error });
      }
      const changed = differences(before, await memory(page), Infinity);
      assert.notEqual(changed.length, 0, `"${step.name}" changed nothing in memory`);
      for (const place of step.changes) {
        assert.ok(changed.some((line) => line.startsWith(`${place}:`) || line.startsWith(`${place}.`) || line.startsWith(`${place}[`)),
          `"${step.name}" did not change ${place}; it changed:\n  ${changed.slice(0, 15).join('\n  ')}`);
      }
      await expectStoredAsInMemory(page, `after "${step.name}"`);
    }

    const beforeReload = await memory(page);
    await page.reload();
    await bootFinished(page);
    const found = differences(beforeReload, await memory(page));
    assert.deepEqual(found, [], 'the reloaded page holds what memory held before (memory before ≠ after)');
    assert.equal(await page.locator('#currentYearDisplay').textContent(), '2025');
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// Old layout: the whole state under "mainState", in every shape the boot accepts.

// A complete state: 2025 viewed (November, by the clock), entries in 2024 and 2025.
function oldState() {
  const year2025 = Object.fromEntries(MONTHS.map((name) => [name, emptyMonth()]));
  year2025.Novembro = {
    income: [income({ id: 'sal', description: 'Salário de novembro', amount: 5000, date: '2025-11-05' })],
    expenses: [expense({ id: 'rent', description: 'Aluguel de novembro', amount: 1500, date: '2025-11-10' })],
    movements: [{ id: 'mov-1', sourceAccountId: BANK.id, destinationAccountId: WALLET.id, amount: 200, date: '2025-11-08', description: 'Saque' }],
  };
  year2025.Março.expenses.push(expense({ id: 'mar', description: 'Luz de março', amount: 90, date: '2025-03-03' }));
  const year2024 = Object.fromEntries(MONTHS.map((name) => [name, emptyMonth()]));
  year2024.Novembro.expenses.push(expense({ id: 'rent-24', description: 'Aluguel de 2024', amount: 1400, date: '2024-11-10' }));
  return {
    settings: {
      currentYear: 2025, theme: 'light', dataVersion: 2, hasSeenWelcome: true, balancesVisible: true, isYearSummaryVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
      categoryTypes: { Moradia: 'fixed' },
      accounts: [WALLET, BANK],
      creditCards: [CARD],
      debts: [],
      recurringExpenses: [],
      budgets: { '2025-Novembro': { Moradia: 2000 } },
      investmentParameters: [],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2024: year2024,
    2025: year2025,
  };
}

const withSettings = (change) => () => {
  const state = oldState();
  change(state.settings, state);
  return state;
};

// Each shape: how it is stored, the year it opens on and the expense it shows in November of
// that year (2025 and "Aluguel de novembro" unless said), and whether the welcome window shows.
const SHAPES = [
  { name: 'a complete state', state: oldState },
  {
    name: 'no settings lists or maps',
    state: withSettings((settings) => {
      for (const key of ['creditCards', 'debts', 'recurringExpenses', 'budgets', 'categoryTypes', 'investmentParameters', 'cachedRates']) delete settings[key];
    }),
  },
  {
    name: 'settings lists and maps set to null',
    state: withSettings((settings) => {
      for (const key of ['accounts', 'creditCards', 'debts', 'recurringExpenses', 'budgets', 'categoryTypes', 'investmentParameters']) settings[key] = null;
    }),
  },
  { name: 'no accounts', state: withSettings((settings) => { delete settings.accounts; }) },
  { name: 'no categories', state: withSettings((settings) => { delete settings.categories; }) },
  { name: 'categories without their lists', state: withSettings((settings) => { settings.categories = {}; }) },
  { name: 'category lists set to null', state: withSettings((settings) => { settings.categories = { income: null, expense: null }; }) },
  {
    name: 'no flags, no theme',
    state: withSettings((settings) => {
      for (const key of ['theme', 'isYearSummaryVisible', 'balancesVisible']) delete settings[key];
    }),
  },
  { name: 'welcome never seen (no flag)', state: withSettings((settings) => { delete settings.hasSeenWelcome; }), welcome: true },
  { name: 'currentYear as text', state: withSettings((settings) => { settings.currentYear = '2024'; }), year: 2024, shows: 'Aluguel de 2024' },
  { name: 'currentYear as text with spaces', state: withSettings((settings) => { settings.currentYear = ' 2024 '; }), year: 2024, shows: 'Aluguel de 2024' },
  { name: 'no currentYear (the calendar year)', state: withSettings((settings) => { delete settings.currentYear; }) },
  { name: 'currentYear not a year (the calendar year)', state: withSettings((settings) => { settings.currentYear = 'ano'; }) },
  {
    name: 'year buckets with missing months',
    state: withSettings((settings, state) => {
      for (const name of MONTHS) if (name !== 'Novembro') delete state['2024'][name];
      for (const name of ['Janeiro', 'Fevereiro', 'Dezembro']) delete state['2025'][name];
    }),
  },
  {
    name: 'months without lists, with null lists, and null months',
    state: withSettings((settings, state) => {
      delete state['2025'].Novembro.movements;
      state['2025'].Março.income = null;
      delete state['2025'].Março.movements;
      state['2025'].Abril = null;
      state['2024'].Dezembro = {};
    }),
  },
  { name: 'a null year bucket', state: withSettings((settings, state) => { state['2023'] = null; }) },
  { name: 'an empty year bucket', state: withSettings((settings, state) => { state['2026'] = {}; }) },
  { name: 'dataVersion 1 (stamped and saved at boot)', state: withSettings((settings) => { settings.dataVersion = 1; }) },
  { name: 'dataVersion as the text "1"', state: withSettings((settings) => { settings.dataVersion = '1'; }) },
  { name: 'no dataVersion', state: withSettings((settings) => { delete settings.dataVersion; }) },
  {
    name: 'unknown keys everywhere (kept)',
    state: withSettings((settings, state) => {
      settings.futureFeature = { enabled: true, list: [1, 2] };
      state.notes = 'anotações do usuário';
      state['02025'] = { note: 'não é um ano' };
      state['2025'].resumo = { fechado: true };
      state['2025'].Novembro.notes = ['revisar'];
      state['2025'].Novembro.expenses[0].receiptId = 'r-1';
      state['2025'].Novembro.expenses[0].extra = { nested: [null, 'x'] };
    }),
  },
  {
    name: 'entries lacking optional fields',
    state: withSettings((settings, state) => {
      const rent = state['2025'].Novembro.expenses[0];
      for (const key of ['tags', 'isFromInstallment', 'isRecurring', 'type']) delete rent[key];
      delete state['2025'].Novembro.income[0].tags;
    }),
  },
];

// What the state must still hold after the boot: the stored shape, with the theme the change
// below switched to. The version stamp is checked apart (expectCurrentVersion).
function expectedAfter(raw, theme) {
  const expected = withoutVersion(raw);
  if (theme !== undefined) expected.settings.theme = theme;
  return expected;
}

// The stored state carries a layout version of at least 2 (the boot stamps an older one and
// saves it at once; a later layout may stamp a higher one).
function expectCurrentVersion(state, when) {
  const version = state?.settings?.dataVersion;
  assert.ok(Number.isInteger(version) && version >= 2, `${when}: dataVersion ${shown(version)}`);
}

async function expectMonthShown(page, shape, when) {
  const year = shape.year ?? 2025;
  assert.equal(await page.locator('#currentYearDisplay').textContent(), String(year), `${when}: the year shown`);
  assert.equal(await page.locator('#triggerTitle').textContent(), `Novembro de ${year}`, `${when}: the month shown`);
  assert.equal(await tableRow(page, 'expensesTable', shape.shows ?? 'Aluguel de novembro').count(), 1, `${when}: the month's expense is listed`);
}

describe('a state stored the old way opens in every shape the boot accepts', () => {
  for (const shape of SHAPES) {
    test(shape.name, async (t) => {
      const raw = shape.state();
      const { page, watcher } = await openApp(t, raw);
      assert.equal(await page.locator('#welcomeModal').evaluate((el) => el.style.display === 'flex'), shape.welcome === true, 'the welcome window');
      if (shape.welcome) await page.keyboard.press('Escape');
      await expectMonthShown(page, shape, 'after the boot');

      const afterBoot = expectedAfter(raw);
      const storedAfterBoot = await stored(page);
      assert.deepEqual(missingParts(afterBoot, storedAfterBoot), [], 'loadAppData() after the boot gives the data back');
      expectCurrentVersion(storedAfterBoot, 'stored after the boot');
      assert.deepEqual(missingParts(afterBoot, await memory(page)), [], 'memory holds all of it');

      // One change, of the settings only: everything else must be stored with it all the same.
      await page.locator('#themeToggleButton').click();
      await page.waitForFunction(() => document.body.classList.contains('dark'));
      await expectStoredAsInMemory(page, 'after the theme change');
      const beforeReload = await memory(page);

      await page.reload();
      await bootFinished(page);
      assert.deepEqual(differences(beforeReload, await memory(page)), [], 'the reloaded page holds what memory held (before ≠ after)');
      const storedAfterReload = await stored(page);
      assert.deepEqual(missingParts(expectedAfter(raw, 'dark'), storedAfterReload), [], 'nothing stored is lost');
      expectCurrentVersion(storedAfterReload, 'stored after the reload');
      await expectMonthShown(page, shape, 'after the reload');
      assert.deepEqual(watcher.problems, []);
    });
  }
});
