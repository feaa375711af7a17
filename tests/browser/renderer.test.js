// The main page drawn from a stored state in Chromium: the year summary and balances with
// their eyes, the month picker, the month tables with their badges, filter and row limit,
// the summary, reminders, transfers, debts and recurring bills, and texts from the data that
// look like markup. The page's clock starts on 20 May 2025 at 10:00 and runs on from there.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, bootFinished, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { screenshotDir } from './support/paths.js';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { readStoredState } from './support/stored-state.js';
import { emptyMonth } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1280, height: 900 };
const HIDDEN = 'R$ ••••••';
const MARKUP = '<img src=x onerror=alert(1)>';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored states

const money = (text) => text.replace(/\u00a0/g, ' ');

function storedState({ settings = {}, months = {} } = {}) {
  const state = {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário', 'Serviços'], expense: ['Moradia', 'Supermercado', 'Compras Parceladas'] },
      accounts: [],
      debts: [],
      recurringExpenses: [],
      creditCards: [],
      ...settings,
    },
  };
  for (const [key, record] of Object.entries(months)) {
    const [year, month] = key.split('/');
    state[year] ??= {};
    state[year][month] = { ...emptyMonth(), ...record };
  }
  return state;
}

const expense = (id, description, amount, date, paymentStatus, extra = {}) => ({
  id,
  type: 'expense',
  description,
  amount,
  date,
  category: 'Moradia',
  accountId: 'acc-1',
  tags: [],
  paymentStatus,
  isFromInstallment: false,
  isRecurring: false,
  ...extra,
});
const income = (id, description, amount, date, status, extra = {}) => ({
  id,
  type: 'income',
  description,
  amount,
  date,
  category: 'Salário',
  accountId: 'acc-1',
  tags: [],
  status,
  isFromInstallment: false,
  isRecurring: false,
  ...extra,
});

// A month as a user fills it: received and receivable income, paid, reconciled, overdue,
// due-soon and later bills, an installment and a recurring instance, tags and transfers.
function filledState() {
  const installments = Array.from({ length: 12 }, (_, i) => {
    const due = new Date(Date.UTC(2025, 2 + i, 18));
    return {
      id: `inst-${i + 1}`,
      debtId: 'debt-1',
      isFromInstallment: true,
      purchaseDate: '2025-02-20',
      installmentNumber: i + 1,
      description: `Celular Novo (${i + 1}/12)`,
      amount: 250,
      date: due.toISOString().slice(0, 10),
      category: 'Compras Parceladas',
      paymentStatus: i < 2 ? 'Pago' : 'Pendente',
      creditCardId: 'cc-1',
      ...(i < 2 ? { accountId: 'acc-1' } : {}),
    };
  });
  const months = {};
  for (const installment of installments) {
    const [year, month] = installment.date.split('-').map(Number);
    const key = `${year}/${['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'][month - 1]}`;
    months[key] ??= { expenses: [] };
    months[key].expenses.push(installment);
  }
  months['2025/Maio'] = {
    income: [
      income('in-1', 'Salário Maio', 5000, '2025-05-05', 'Recebido', { tags: ['trabalho'] }),
      income('in-2', 'Projeto de site', 1200, '2025-05-28', 'A Receber', { category: 'Serviços' }),
      income('in-3', 'Reembolso', 80.5, '2025-05-12', 'Recebido'),
    ],
    expenses: [
      expense('ex-1', 'Aluguel', 1800, '2025-05-10', 'Pago'),
      expense('ex-2', 'Compras do mês', 450.3, '2025-05-15', 'Conciliado', {
        category: 'Supermercado',
        tags: ['casa', 'mercado'],
      }),
      {
        id: 'rec-i-1',
        recurringExpenseId: 'rec-1',
        isRecurring: true,
        isFromInstallment: false,
        description: 'Internet Fibra',
        amount: 120,
        date: '2025-05-22',
        category: 'Moradia',
        paymentStatus: 'Pendente',
      },
      expense('ex-3', 'Conta de luz', 210.45, '2025-05-20', 'Pendente'),
      expense('ex-4', 'Academia', 99.9, '2025-05-30', 'Pendente'),
      ...months['2025/Maio'].expenses,
    ],
    movements: [
      {
        id: 'mov-1',
        sourceAccountId: 'acc-1',
        destinationAccountId: 'acc-3',
        amount: 300,
        date: '2025-05-08',
        description: 'Reserva',
      },
      {
        id: 'mov-2',
        sourceAccountId: 'acc-gone',
        destinationAccountId: 'acc-2',
        amount: 50,
        date: '2025-05-09',
        description: '',
      },
    ],
  };
  // The recurring bill's instances, pending, from its start on (as the app generates them).
  for (const [index, name] of ['Maio', 'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'].entries()) {
    if (name === 'Maio') continue;
    months[`2025/${name}`] ??= { expenses: [] };
    months[`2025/${name}`].expenses.push({
      id: `rec-i-${index + 1}`,
      recurringExpenseId: 'rec-1',
      isRecurring: true,
      isFromInstallment: false,
      description: 'Internet Fibra',
      amount: 120,
      date: `2025-${String(index + 5).padStart(2, '0')}-22`,
      category: 'Moradia',
      paymentStatus: 'Pendente',
    });
  }
  months['2025/Junho'].expenses.push(expense('jun-1', 'IPVA', 900, '2025-06-02', 'Pendente'));
  months['2025/Abril'].expenses.push(expense('abr-1', 'Dentista', 300, '2025-04-25', 'Pendente'));
  return storedState({
    settings: {
      accounts: [
        { id: 'acc-1', name: 'Conta Corrente Principal', type: 'checking', balance: 1500 },
        { id: 'acc-2', name: 'Carteira (Dinheiro)', type: 'cash', balance: 200 },
        { id: 'acc-3', name: 'Poupança', type: 'savings', balance: 5000, yieldsEnabled: true },
        { id: 'acc-4', name: 'Conta Antiga', type: 'mystery', balance: -35 },
      ],
      creditCards: [{ id: 'cc-1', name: 'Nubank', lastFour: '1234', closingDay: 10, dueDay: 18, limit: 5000 }],
      debts: [
        {
          id: 'debt-1',
          description: 'Celular Novo',
          totalAmount: 3000,
          totalInstallments: 12,
          installmentAmount: 250,
          purchaseDate: '2025-02-20',
          closingDay: 10,
          dueDay: 18,
          category: 'Compras Parceladas',
          interestType: 'none',
          interestRate: 0,
          creditCardId: 'cc-1',
        },
      ],
      recurringExpenses: [
        // Dates chosen so that no other instance is due in the stored years.
        {
          id: 'rec-1',
          description: 'Internet Fibra',
          amount: 120,
          dueDay: 22,
          category: 'Moradia',
          startDate: '2025-05-01',
          endDate: null,
        },
        {
          id: 'rec-2',
          description: 'Streaming',
          amount: 55.9,
          dueDay: 15,
          category: 'Moradia',
          startDate: '2024-06-01',
          endDate: '2024-12-31',
        },
        {
          id: 'rec-3',
          description: 'Seguro',
          amount: 20,
          dueDay: 3,
          category: 'Moradia',
          startDate: '2025-05-10',
          endDate: '2025-05-31',
        },
      ],
    },
    months,
  });
}

// ---------------------------------------------------------------------------------------------
// Page helpers

async function readStoredSettings(page) {
  return (await readStoredState(page)).settings;
}

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START, recordDialogs: true });
const openApp = (t, stored, { theme } = {}) =>
  openShared(t, { stored: theme ? { ...stored, settings: { ...stored.settings, theme } } : stored, viewport: VIEWPORT });

const text = (page, selector) => page.locator(selector).textContent();
const texts = (page, selector) => page.locator(selector).allTextContents();

// The body rows of a month table as { description, badge, hidden }.
function tableRows(page, tableId) {
  return page.locator(`#${tableId} tbody tr`).evaluateAll((rows) =>
    rows.map((row) => ({
      description: row.cells[0].firstElementChild.textContent,
      badge: row.querySelector('.status-badge').textContent,
      hidden: row.hidden,
    })),
  );
}

const shownDescriptions = async (page, tableId) =>
  (await tableRows(page, tableId)).filter((row) => !row.hidden).map((row) => row.description);

// Records the calls of the page-global transaction handlers (their module registers them; the
// table only calls them by name).
async function recordHandlerCalls(page) {
  await page.evaluate(() => {
    window.handlerCalls = [];
    for (const name of [
      'openTransactionModalHandler',
      'confirmDeleteTransactionHandler',
      'handleCopyTransaction',
      'handleQuickPay',
      'openMovementModalForEdit',
      'confirmDeleteMovementHandler',
      'handleEditDebt',
      'handleDeleteDebt',
      'openInstallmentManager',
      'openAmortizationModal',
      'handleEditRecurringExpense',
      'handleDeleteRecurringExpense',
    ]) {
      window[name] = (...args) => window.handlerCalls.push([name, ...args]);
    }
  });
}

// ---------------------------------------------------------------------------------------------

describe('a filled month', () => {
  test('year summary, balances, picker, tables, summary, reminders, transfers, debts and recurring bills', async (t) => {
    const { page, watcher } = await openApp(t, filledState());

    // Year summary: assets = 1500+5000+80.5-1800-450.3-250*2-300 | 200+50 | 5000+300 | -35; liabilities = 10 × 250.
    const assets = 1500 + 5000 + 80.5 - 1800 - 450.3 - 500 - 300 + (200 + 50) + (5000 + 300) - 35;
    assert.equal(money(await text(page, '#kpiTotalLiabilities')), 'R$ 2.500,00');
    assert.equal(Math.round(assets * 100), 904520);
    assert.equal(money(await text(page, '#kpiTotalAssets')), 'R$ 9.045,20');
    assert.equal(money(await text(page, '#kpiNetWorth')), 'R$ 6.545,20');

    // Balances in stored order, the unknown type with the "other" icon, a negative balance in red.
    const cards = await page.locator('#accountsDashboard .summary-card').evaluateAll((els) =>
      els.map((card) => ({
        name: card.querySelector('span').textContent,
        icon: card.querySelector('i').className,
        amount: card.querySelector('p').textContent.replace(/\u00a0/g, ' '),
        red: card.querySelector('p').classList.contains('text-red-600'),
      })),
    );
    assert.deepEqual(cards, [
      { name: 'Conta Corrente Principal', icon: 'fas fa-landmark text-blue-500', amount: 'R$ 3.530,20', red: false },
      { name: 'Carteira (Dinheiro)', icon: 'fas fa-wallet text-blue-500', amount: 'R$ 250,00', red: false },
      { name: 'Poupança', icon: 'fas fa-piggy-bank text-blue-500', amount: 'R$ 5.300,00', red: false },
      { name: 'Conta Antiga', icon: 'fas fa-star text-blue-500', amount: '-R$ 35,00', red: true },
    ]);

    // Month picker: counts, dots, "Atual" and the selected month.
    const picker = await page.locator('#monthsGrid .month-card').evaluateAll((els) =>
      els.slice(2, 7).map((card) => ({
        name: card.querySelector('.month-name').textContent,
        info:
          card.querySelector('.month-info').textContent || (card.querySelector('.month-info .fa-check-circle') ? 'check' : ''),
        dot: card.querySelector('.alert-dot')?.className ?? null,
        current: card.querySelector('.current-month-label')?.textContent ?? null,
        selected: card.classList.contains('selected'),
      })),
    );
    assert.deepEqual(picker, [
      { name: 'Março', info: 'check', dot: null, current: null, selected: false },
      { name: 'Abril', info: '1 pendência', dot: 'alert-dot overdue', current: null, selected: false },
      { name: 'Maio', info: '4 pendências', dot: 'alert-dot overdue', current: 'Atual', selected: true },
      { name: 'Junho', info: '3 pendências', dot: null, current: null, selected: false },
      { name: 'Julho', info: '2 pendências', dot: null, current: null, selected: false },
    ]);

    // Tables: newest first, badges by status, origin icons, tags, and the actions of each row.
    assert.equal(await text(page, '#monthContent h2'), 'Maio de 2025');
    assert.deepEqual(await tableRows(page, 'incomeTable'), [
      { description: 'Projeto de site', badge: 'A Receber', hidden: false },
      { description: 'Reembolso', badge: 'Recebido', hidden: false },
      { description: 'Salário Maio', badge: 'Recebido', hidden: false },
    ]);
    assert.deepEqual(await tableRows(page, 'expensesTable'), [
      { description: 'Academia', badge: 'Pendente', hidden: false },
      { description: 'Internet Fibra', badge: 'Vence em 2d', hidden: false },
      { description: 'Conta de luz', badge: 'Vence em 0d', hidden: false },
      { description: 'Celular Novo (3/12)', badge: 'Vencido (2d)', hidden: false },
      { description: 'Compras do mês', badge: 'Conciliado', hidden: false },
    ]);
    assert.equal(await text(page, '#expensesTableShowMoreContainer button'), 'Mostrar Mais (1)');
    await page.locator('#expensesTableShowMoreContainer button').click();
    assert.deepEqual((await tableRows(page, 'expensesTable')).at(-1), { description: 'Aluguel', badge: 'Pago', hidden: false });
    assert.equal(
      await page.locator('#expensesTable .transaction-from-installment').getAttribute('title'),
      'Celular Novo - Parcela 3/12',
    );
    assert.equal(
      await page.locator('#expensesTable .transaction-from-recurring').getAttribute('title'),
      'Conta Recorrente: Internet Fibra',
    );
    assert.deepEqual(await texts(page, '#expensesTable .tag-pill'), ['#casa', '#mercado']);
    const actions = await page
      .locator('#expensesTable tbody tr')
      .evaluateAll((rows) =>
        rows.map((row) => [...row.cells[4].querySelectorAll('button')].map((button) => button.title).join('|')),
      );
    assert.deepEqual(actions, [
      'Copiar|Editar|Excluir',
      'Confirmar Pagamento',
      'Copiar|Editar|Excluir',
      'Confirmar Pagamento',
      'Copiar|Editar|Excluir',
      'Copiar|Editar|Excluir',
    ]);
    assert.deepEqual(await page.locator('#expensesTable tbody tr').evaluateAll((rows) => rows.map((row) => row.className)), [
      'expense-row',
      'expense-row status-due-soon',
      'expense-row status-due-soon',
      'expense-row status-overdue',
      'expense-row status-reconciled',
      'expense-row status-paid',
    ]);

    // Month summary: the paid installment of May is none (it is overdue), so "Dívidas Pagas" is 0;
    // what is still to receive and to pay is named under each figure.
    assert.deepEqual((await texts(page, '#monthSummary .summary-card')).map(money), [
      'Total RecebidoR$ 5.080,50A receber: R$ 1.200,00',
      'Gastos PagosR$ 2.250,30A pagar: R$ 430,35',
      'Dívidas PagasR$ 0,00A pagar: R$ 250,00',
      'Saldo do MêsR$ 2.830,20Previsto, com os pendentes: R$ 3.349,85',
    ]);

    // Reminders: due in 0 to 15 days this month and next, soonest first; three shown, then "+ Ver mais".
    assert.equal(await page.locator('#fixedExpensesAlertPanel').isVisible(), true);
    assert.equal(await text(page, '#alertPanelMonthYear'), 'Maio de 2025');
    const reminderTexts = () =>
      page
        .locator('#fixedExpensesAlertsContainer .reminder-item')
        .evaluateAll((items) =>
          items.map((item) => [...item.querySelectorAll('.reminder-details p')].map((line) => line.textContent).join(' ')),
        );
    assert.deepEqual(await reminderTexts(), [
      'Conta de luz Vence HOJE',
      'Internet Fibra Vence em 2 dia(s)',
      'Academia Vence em 10 dia(s)',
    ]);
    await page.locator('#toggle-reminders-btn').click();
    assert.deepEqual(await reminderTexts(), [
      'Conta de luz Vence HOJE',
      'Internet Fibra Vence em 2 dia(s)',
      'Academia Vence em 10 dia(s)',
      'IPVA Vence em 13 dia(s)',
    ]);
    assert.equal(await text(page, '#toggle-reminders-btn'), 'Mostrar menos...');
    await page.locator('#toggle-reminders-btn').click();
    assert.equal(await text(page, '#toggle-reminders-btn'), '+ Ver mais 1 lembretes...');

    // Transfers: shown, newest first, a missing description and a deleted account in italics.
    assert.equal(await page.locator('#movementsDisplaySection').isVisible(), true);
    const movements = await page
      .locator('#movementsListContainer tbody tr')
      .evaluateAll((rows) =>
        rows.map((row) =>
          [...row.cells]
            .slice(0, 5)
            .map((cell) => (cell.classList.contains('italic') ? `_${cell.textContent}_` : cell.textContent)),
        ),
      );
    assert.deepEqual(
      movements.map((cells) => cells.map(money)),
      [
        ['09/05/2025', '_Sem descrição_', '_Conta Excluída_', 'Carteira (Dinheiro)', 'R$ 50,00'],
        ['08/05/2025', 'Reserva', 'Conta Corrente Principal', 'Poupança', 'R$ 300,00'],
      ],
    );

    // Debt and recurring lists: drawn when their folded cards are opened.
    for (const id of ['debts-accordion-trigger', 'recurring-expenses-accordion-trigger']) await page.locator(`#${id}`).click();
    const debt = await page.locator('#debtListContainer .debt-item').innerText();
    for (const piece of [
      'Celular Novo',
      'Nubank',
      'Pagas: 2/12',
      'Próximo Venc.: 18/05/2025',
      'Data Quitação: 18/02/2026',
      '17%',
      'Amortizar',
      'Detalhes',
    ]) {
      assert.ok(debt.includes(piece), `debt item shows ${piece}: ${debt}`);
    }
    assert.ok(money(debt).includes('Saldo Devedor: R$ 2.500,00'));
    assert.equal(await page.locator('#debtListContainer .debt-progress-bar').evaluate((bar) => bar.style.width), '16.67%');
    const recurring = await page
      .locator('#recurringExpenseListContainer .recurring-expense-item')
      .evaluateAll((items) =>
        items.map(
          (item) =>
            item.querySelector('.item-description').textContent +
            ' / ' +
            item.querySelector('.item-details p:last-child').textContent,
        ),
      );
    assert.deepEqual(recurring, [
      'Seguro / Status: Termina em 31/05/2025',
      'Streaming / Status: Finalizada em 31/12/2024',
      'Internet Fibra / Status: Ativa',
    ]);

    assert.deepEqual(watcher.problems, []);

    // Screenshots with the picker, the transfers and both lists open, in both themes.
    for (const id of ['accordionTrigger', 'movements-accordion-trigger']) {
      await page.locator(`#${id}`).click();
    }
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') await page.locator('#themeToggleButton').click();
      await page.clock.runFor(500);
      await animationsDone(page);
      mkdirSync(screenshotDir, { recursive: true });
      await page.screenshot({ path: join(screenshotDir, `renderer-month-${theme}.png`), fullPage: true });
      await page.locator('#monthContent').screenshot({ path: join(screenshotDir, `renderer-month-content-${theme}.png`) });
    }
  });

  test('the row buttons call the page-global handlers with the entry and the viewed month', async (t) => {
    const { page } = await openApp(t, filledState());
    await recordHandlerCalls(page);
    for (const id of ['movements-accordion-trigger', 'debts-accordion-trigger', 'recurring-expenses-accordion-trigger']) {
      await page.locator(`#${id}`).click();
    }
    const row = (description) => page.locator('#expensesTable tbody tr', { hasText: description });
    await row('Academia').locator('button[title="Copiar"]').click();
    await row('Academia').locator('button[title="Editar"]').click();
    await row('Academia').locator('button[title="Excluir"]').click();
    await row('Internet Fibra').locator('button[title="Confirmar Pagamento"]').click();
    await page.locator('#incomeTable tbody tr', { hasText: 'Reembolso' }).locator('button[title="Editar"]').click();
    await page.locator('#monthContent button', { hasText: 'Nova' }).first().click();
    await page.locator('#movementsListContainer tbody tr', { hasText: 'Reserva' }).locator('button[title="Excluir"]').click();
    await page.locator('#debtListContainer button', { hasText: 'Detalhes' }).click();
    await page.locator('#debtListContainer button', { hasText: 'Amortizar' }).click();
    await page
      .locator('#recurringExpenseListContainer .recurring-expense-item', { hasText: 'Streaming' })
      .locator('button[title="Excluir"]')
      .click();
    assert.deepEqual(await page.evaluate(() => window.handlerCalls), [
      ['handleCopyTransaction', 'expense', 2025, 'Maio', 'ex-4'],
      ['openTransactionModalHandler', 'expense', 'Maio', 2025, 'ex-4'],
      ['confirmDeleteTransactionHandler', 'expense', 'Maio', 2025, 'ex-4'],
      ['handleQuickPay', 'rec-i-1'],
      ['openTransactionModalHandler', 'income', 'Maio', 2025, 'in-3'],
      ['openTransactionModalHandler', 'income', 'Maio', 2025],
      ['confirmDeleteMovementHandler', 'mov-1'],
      ['openInstallmentManager', 'debt-1'],
      ['openAmortizationModal', 'debt-1'],
      ['handleDeleteRecurringExpense', 'rec-2'],
    ]);
  });
});

describe('month tables', () => {
  const sixExpenses = () =>
    storedState({
      settings: { accounts: [{ id: 'acc-1', name: 'Conta', type: 'checking', balance: 0 }] },
      months: {
        '2025/Maio': {
          expenses: [
            expense('e1', 'Mercado Central', 10, '2025-05-01', 'Pago'),
            expense('e2', 'Padaria', 11, '2025-05-02', 'Pago', { tags: ['mercado'] }),
            expense('e3', 'Feira', 12, '2025-05-03', 'Pago', { category: 'Supermercado' }),
            expense('e4', 'Cinema', 13, '2025-05-04', 'Pago'),
            expense('e5', 'Supermercado Bom', 14, '2025-05-05', 'Pago'),
            expense('e6', 'Mercadinho', 15, '2025-05-06', 'Pago'),
          ],
        },
      },
    });

  test('six expenses show five rows and "Mostrar Mais (1)"; it shows all, then "Mostrar Menos" folds them again', async (t) => {
    const { page, watcher } = await openApp(t, sixExpenses());
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), [
      'Mercadinho',
      'Supermercado Bom',
      'Cinema',
      'Feira',
      'Padaria',
    ]);
    const button = page.locator('#expensesTableShowMoreContainer button');
    assert.equal(await button.textContent(), 'Mostrar Mais (1)');
    assert.equal(
      await page.locator('#incomeTableShowMoreContainer').count(),
      0,
      'no income: the empty message instead of a table',
    );
    assert.equal(await text(page, '#monthContent .no-entries-message p'), 'Nenhum lançamento de receita.');

    await button.click();
    assert.equal((await shownDescriptions(page, 'expensesTable')).length, 6);
    assert.equal(await button.textContent(), 'Mostrar Menos');
    await button.click();
    assert.equal((await shownDescriptions(page, 'expensesTable')).length, 5);
    assert.equal(await button.textContent(), 'Mostrar Mais (1)');
    assert.deepEqual(watcher.problems, []);
  });

  test('a filter shows every match (description, category or tag, any case) and drops the button; clearing it brings the limit back', async (t) => {
    const seven = sixExpenses();
    seven['2025'].Maio.expenses.push(expense('e7', 'Mercado Livre', 16, '2025-05-07', 'Pago'));
    const { page } = await openApp(t, seven);
    await page.locator('#expenseFilter').pressSequentially('MERCA');
    await page.clock.runFor(300);
    assert.deepEqual(
      await shownDescriptions(page, 'expensesTable'),
      ['Mercado Livre', 'Mercadinho', 'Supermercado Bom', 'Feira', 'Padaria', 'Mercado Central'],
      'six matches, none held back by the limit',
    );
    assert.equal(await page.locator('#expensesTableShowMoreContainer button').count(), 0);

    await page.locator('#expenseFilter').fill('');
    await page.locator('#expenseFilter').press('Backspace');
    await page.clock.runFor(300);
    assert.equal((await shownDescriptions(page, 'expensesTable')).length, 5);
    assert.equal(await page.locator('#expensesTableShowMoreContainer button').textContent(), 'Mostrar Mais (2)');

    await page.locator('#expenseFilter').pressSequentially('1');
    await page.clock.runFor(300);
    assert.equal((await shownDescriptions(page, 'expensesTable')).length, 0, 'amounts are not searched');
  });

  test('a redraw while a filter holds text (a saved change, the CDI rate arriving) keeps the text, the matches and the cursor; another month starts unfiltered', async (t) => {
    const { page } = await openApp(t, sixExpenses());
    const filter = page.locator('#expenseFilter');
    await filter.pressSequentially('MERCA');
    await page.clock.runFor(300);
    const matches = ['Mercadinho', 'Supermercado Bom', 'Feira', 'Padaria', 'Mercado Central'];
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), matches);

    await page.evaluate(() => import('./js/data/state.js').then((state) => state.notifySubscribers()));
    assert.equal(await filter.inputValue(), 'MERCA');
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), matches, 'the rebuilt table is filtered at once');
    assert.ok(await filter.evaluate((input) => document.activeElement === input), 'typing goes on in the field');
    await page.keyboard.type('DI');
    await page.clock.runFor(300);
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), ['Mercadinho'], 'the cursor stayed at the end');

    await page.evaluate(() =>
      import('./js/data/state.js').then((state) => {
        state.setCurrentMonth('Abril');
        state.notifySubscribers();
      }),
    );
    await page.evaluate(() =>
      import('./js/data/state.js').then((state) => {
        state.setCurrentMonth('Maio');
        state.notifySubscribers();
      }),
    );
    assert.equal(await filter.inputValue(), '');
    assert.equal((await shownDescriptions(page, 'expensesTable')).length, 5);
  });
});

describe('texts from the data', () => {
  test('markup in descriptions, categories, tags and names is shown as text and runs nothing', async (t) => {
    const state = storedState({
      settings: {
        accounts: [{ id: `acc-1"><img src=x onerror=alert(2)>`, name: MARKUP, type: 'checking', balance: 10 }],
        debts: [
          {
            id: `'); alert(3); ('`,
            description: MARKUP,
            totalInstallments: 2,
            installmentAmount: 5,
            totalAmount: 10,
            purchaseDate: '2025-01-01',
            creditCardId: null,
          },
        ],
        // No instance falls in a stored month: day 5 is before the start day and the end is in January.
        recurringExpenses: [
          {
            id: 'r1',
            description: MARKUP,
            amount: 5,
            dueDay: 5,
            category: MARKUP,
            startDate: '2025-01-10',
            endDate: '2025-01-31',
          },
        ],
      },
      months: {
        '2025/Maio': {
          income: [income(`x" onclick="alert(4)`, MARKUP, 100, '2025-05-02', 'Recebido', { category: MARKUP, tags: [MARKUP] })],
          expenses: [
            expense('e1', MARKUP, 10, '2025-05-25', 'Pendente', { category: MARKUP, tags: [MARKUP], accountId: null }),
            {
              id: 'i1',
              debtId: `'); alert(3); ('`,
              isFromInstallment: true,
              installmentNumber: 1,
              description: MARKUP,
              amount: 5,
              date: '2025-05-21',
              category: MARKUP,
              paymentStatus: 'Pendente',
            },
          ],
          movements: [
            {
              id: 'm1',
              sourceAccountId: `acc-1"><img src=x onerror=alert(2)>`,
              destinationAccountId: null,
              amount: 1,
              date: '2025-05-03',
              description: MARKUP,
            },
          ],
        },
      },
    });
    const { page, watcher, dialogs } = await openApp(t, state);
    await recordHandlerCalls(page);
    await page.locator('#expenseFilter').pressSequentially('<img');
    await page.clock.runFor(300);
    for (const id of [
      'accordionTrigger',
      'movements-accordion-trigger',
      'debts-accordion-trigger',
      'recurring-expenses-accordion-trigger',
    ]) {
      await page.locator(`#${id}`).click();
    }
    await page.locator('#incomeTable button[title="Editar"]').click();
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    await page.clock.runFor(1000);

    assert.equal(await page.locator('img').count(), 0, 'no img element anywhere');
    assert.deepEqual(dialogs, []);
    assert.deepEqual(watcher.problems, []);
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), [MARKUP, MARKUP]);
    assert.deepEqual(await texts(page, '#expensesTable .tag-pill'), [`#${MARKUP}`]);
    assert.equal(await text(page, '#accountsDashboard .summary-card span'), MARKUP);
    assert.equal(await text(page, '#debtListContainer .item-description'), MARKUP);
    assert.equal(await text(page, '#recurringExpenseListContainer .item-description'), MARKUP);
    assert.ok((await text(page, '#fixedExpensesAlertsContainer')).includes(MARKUP));
    assert.equal(
      await page.locator('#expensesTable .transaction-from-installment').getAttribute('title'),
      `${MARKUP} - Parcela 1/2`,
    );
    assert.deepEqual(await page.evaluate(() => window.handlerCalls), [
      ['openTransactionModalHandler', 'income', 'Maio', 2025, `x" onclick="alert(4)`],
    ]);
    await animationsDone(page);
    await saveScreenshot(page, 'renderer-markup-as-text');
  });
});

describe('the eyes', () => {
  const state = () =>
    storedState({
      settings: { accounts: [{ id: 'acc-1', name: 'Conta', type: 'checking', balance: 1234.5 }] },
    });

  test('the year summary eye masks the three figures, saves the setting and shows them again', async (t) => {
    const { page } = await openApp(t, state());
    const figures = () =>
      Promise.all(['#kpiNetWorth', '#kpiTotalAssets', '#kpiTotalLiabilities'].map((id) => text(page, id).then(money)));
    assert.deepEqual(await figures(), ['R$ 1.234,50', 'R$ 1.234,50', 'R$ 0,00']);
    assert.equal(await page.locator('#yearSummaryEyeIcon').getAttribute('class'), 'fas fa-eye');

    await page.locator('#toggleYearSummaryButton').click();
    await page.waitForFunction(() => document.getElementById('yearSummaryEyeIcon').className === 'fas fa-eye-slash');
    assert.deepEqual(await figures(), [HIDDEN, HIDDEN, HIDDEN]);
    assert.equal((await readStoredSettings(page)).isYearSummaryVisible, false);
    assert.equal(
      await text(page, '#accountsDashboard .summary-card p').then(money),
      'R$ 1.234,50',
      'the balances keep their own switch',
    );

    await page.reload();
    await bootFinished(page);
    assert.deepEqual(await figures(), [HIDDEN, HIDDEN, HIDDEN], 'the choice survives a restart');
    await page.locator('#toggleYearSummaryButton').click();
    await page.waitForFunction(() => document.getElementById('yearSummaryEyeIcon').className === 'fas fa-eye');
    assert.deepEqual(await figures(), ['R$ 1.234,50', 'R$ 1.234,50', 'R$ 0,00']);
    assert.equal((await readStoredSettings(page)).isYearSummaryVisible, true);
  });

  test('the balances eye masks every balance, saves, and shows them again', async (t) => {
    const { page } = await openApp(t, state());
    const balance = () => text(page, '#accountsDashboard .summary-card p').then(money);
    assert.equal(await balance(), 'R$ 1.234,50');
    await page.locator('#toggleBalancesButton').click();
    await page.waitForFunction(() => document.querySelector('#toggleBalancesButton i').classList.contains('fa-eye-slash'));
    assert.equal(await balance(), HIDDEN);
    assert.equal((await readStoredSettings(page)).balancesVisible, false);
    assert.equal(money(await text(page, '#kpiTotalAssets')), 'R$ 1.234,50', 'the year summary keeps its own switch');
    await page.locator('#toggleBalancesButton').click();
    await page.waitForFunction(() => document.querySelector('#toggleBalancesButton i').classList.contains('fa-eye'));
    assert.equal(await balance(), 'R$ 1.234,50');
  });
});

describe('the month picker', () => {
  test('picking a month draws it; a past month hides the reminders even with pending bills', async (t) => {
    const { page } = await openApp(t, filledState());
    await page.locator('#accordionTrigger').click();
    await page.locator('#monthsGrid .month-card', { hasText: 'Abril' }).click();
    assert.equal(await text(page, '#monthContent h2'), 'Abril de 2025');
    assert.equal(await text(page, '#triggerTitle'), 'Abril de 2025');
    assert.deepEqual(await shownDescriptions(page, 'expensesTable'), ['Dentista', 'Celular Novo (2/12)']);
    assert.equal(await page.locator('#fixedExpensesAlertPanel').isVisible(), false);
    assert.equal(await page.locator('#movementsDisplaySection').isVisible(), false, 'no transfers in April');
    await page.clock.runFor(100);
    assert.equal(
      await page.locator('#accordionContent').evaluate((el) => el.classList.contains('expanded')),
      false,
      'the picker folds',
    );
  });
});
