// Layout at real window sizes: the main page and every window, opened on a realistic December
// (about forty entries, balances and totals of up to eight digits, long descriptions, tags,
// every payment state) at 800, 940, 1366 and 1920 px, in both themes. Each is measured for
// content that spills or is cut, sideways scrolling, hidden action columns, cut choices and
// overlapping buttons, and kept as a screenshot in test-output/screenshots/layout-*.png.
//
// From 940 px (the main window's minimum width) nothing scrolls sideways but the row of account
// cards; below it (a narrow browser window) a month table may scroll its own content, its
// action column staying in sight.
//
// WINDOWS is the table of what is opened: a feature adds its window as a row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { openApp, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { findLayoutProblems, headerWordsCut } from './support/layout-check.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

const WIDTHS = [800, 940, 1366, 1920];
const HEIGHT = 900;
const MAIN_WINDOW_MIN_WIDTH = 940;
const THEMES = ['light', 'dark'];
const CLOCK_START = new Date('2025-12-14T10:00:00');

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// A realistic December with large amounts

const ACCOUNTS = [
  { id: 'acc-1', name: 'Conta Corrente Principal', type: 'checking', balance: 12_345_678.9 },
  { id: 'acc-2', name: 'Carteira', type: 'cash', balance: -85_181_074.05 },
  { id: 'acc-3', name: 'Investimentos XP Renda Fixa', type: 'investment', balance: 99_999_999.99, yieldsEnabled: true },
  { id: 'acc-4', name: 'Poupança Caixa', type: 'savings', balance: 1_234.56 },
];
const TEMPLATES = [
  {
    id: 'tpl-rent',
    description: 'Aluguel do apartamento',
    amount: 4_850,
    dueDay: 31,
    category: 'Moradia',
    startDate: '2025-01-01',
    endDate: null,
  },
  {
    id: 'tpl-net',
    description: 'Internet Vivo Fibra 1 Giga',
    amount: 119.9,
    dueDay: 16,
    category: 'Internet',
    startDate: '2025-03-01',
    endDate: '2026-06-30',
  },
  {
    id: 'tpl-gym',
    description: 'Academia',
    amount: 129.9,
    dueDay: 10,
    category: 'Lazer',
    startDate: '2024-05-01',
    endDate: '2025-11-30',
  },
];

const INCOME = [
  ['Venda do apartamento da Rua das Palmeiras, 1500', 45_678_901.23, '2025-12-02', 'Vendas', 'Recebido', ['imovel', 'venda-ap']],
  ['Salário de dezembro', 18_750, '2025-12-05', 'Salário', 'Recebido', []],
  ['Décimo terceiro salário', 18_750, '2025-12-12', 'Salário', 'Recebido', ['13o']],
  [
    'Consultoria projeto ERP — cliente Transportadora Rápida',
    9_999_999.99,
    '2025-12-20',
    'Serviços',
    'A Receber',
    ['cliente-x', 'erp'],
  ],
  ['Aluguel da sala comercial', 3_200, '2025-12-10', 'Aluguéis', 'Recebido', []],
  ['Reembolso de despesas de viagem', 1_845.37, '2025-12-08', 'Reembolsos', 'Recebido', ['viagem-rj']],
  ['Dividendos', 12_355.83, '2025-12-15', 'Investimentos', 'Recebido', []],
  ['Venda de equipamento usado', 2_400, '2025-12-05', 'Vendas', 'A Receber', []],
  ['Freelance de design', 4_500, '2025-12-18', 'Serviços', 'Recebido', ['freela']],
  ['Prêmio de desempenho anual da empresa', 25_000, '2025-12-19', 'Salário', 'Recebido', []],
  ['Cashback do cartão', 87.45, '2025-12-03', 'Reembolsos', 'Recebido', []],
  ['Venda de ações PETR4', 1_234_567.89, '2025-12-11', 'Investimentos', 'Recebido', ['bolsa']],
  ['Doação recebida', 500, '2025-12-24', 'Doações', 'Recebido', []],
  ['Rendimento da poupança', 45.21, '2025-12-01', 'Rendimentos', 'Recebido', []],
];
const EXPENSES = [
  ['Quitação do financiamento imobiliário do apartamento novo', 98_765_432.1, '2025-12-01', 'Moradia', 'Pago', ['imovel']],
  ['Supermercado Pão de Açúcar', 1_245.8, '2025-12-06', 'Supermercado', 'Pago', ['casa']],
  ['Conta de luz Enel', 386.4, '2025-12-09', 'Luz', 'Conciliado', []],
  ['IPVA 2026 — parcela única com desconto', 4_321.09, '2025-12-13', 'Impostos', 'Pendente', ['carro']],
  ['Plano de saúde Unimed família', 2_689.5, '2025-12-15', 'Saúde', 'Pendente', []],
  ['Escola das crianças — mensalidade de dezembro e material', 3_980, '2025-12-18', 'Educação', 'Pendente', ['escola']],
  ['Restaurante de fim de ano da equipe', 1_560.75, '2025-12-19', 'Lazer', 'Pago', ['confraternizacao']],
  ['Passagens aéreas para o Rio de Janeiro', 3_456.78, '2025-12-22', 'Viagens', 'Pendente', ['viagem-rj']],
  ['Farmácia', 187.3, '2025-12-04', 'Saúde', 'Pago', []],
  ['Combustível', 350, '2025-12-07', 'Transporte', 'Pago', []],
  ['Presentes de Natal', 2_750, '2025-12-20', 'Compras', 'Pendente', ['natal']],
  ['Água Sabesp', 96.3, '2025-12-11', 'Água', 'Pendente', []],
  ['Gás Comgás', 64.8, '2025-12-12', 'Gás', 'Pago', []],
  ['Celular Claro', 89.99, '2025-12-08', 'Celular', 'Conciliado', []],
  ['Streaming (Netflix, Spotify e Disney+)', 143.7, '2025-12-15', 'Streaming', 'Pago', []],
  ['Manutenção do carro — revisão dos 60.000 km', 2_340, '2025-12-17', 'Transporte', 'Pendente', ['carro']],
  ['Cuidados pessoais', 210, '2025-12-03', 'Cuidados Pessoais', 'Pago', []],
  ['Pet shop — ração e banho', 420.5, '2025-12-10', 'Pets', 'Pago', []],
  ['Imposto de renda — complemento', 12_355_876.83, '2025-12-28', 'Impostos', 'Pendente', []],
  ['Outras despesas', 75, '2025-12-02', 'Outras Despesas', 'Pago', []],
  ['Compra de notebook', 8_999, '2025-12-05', 'Compras', 'Pago', ['trabalho']],
];

function entry(kind, [description, amount, date, category, status, tags], index) {
  const common = {
    id: `id-${kind}-${index}`,
    type: kind,
    description,
    amount,
    date,
    category,
    tags,
    isFromInstallment: false,
    isRecurring: false,
  };
  const accountId = ACCOUNTS[index % 2].id;
  return kind === 'income' ? { ...common, accountId, status } : { ...common, accountId, paymentStatus: status };
}

const CARD = {
  id: 'cc-1',
  name: 'Nubank Ultravioleta Black Internacional',
  bank: 'Nubank',
  lastFour: '1234',
  closingDay: 31,
  dueDay: 10,
  limit: 99_999_999.99,
};
const DEBT = {
  id: 'debt-1',
  description: 'Reforma completa da casa de praia em Ubatuba',
  totalAmount: 98_765_432.16,
  totalInstallments: 12,
  installmentAmount: 8_230_452.68,
  purchaseDate: '2025-01-05',
  closingDay: 31,
  dueDay: 10,
  category: 'Compras Parceladas',
  interestType: 'none',
  interestRate: 0,
  creditCardId: 'cc-1',
};
// One installment a month through 2025, the first three paid.
const installment = (index) => ({
  id: `id-installment-${index + 1}`,
  debtId: DEBT.id,
  isFromInstallment: true,
  purchaseDate: DEBT.purchaseDate,
  installmentNumber: index + 1,
  description: `${DEBT.description} (${index + 1}/12)`,
  amount: DEBT.installmentAmount,
  date: `2025-${String(index + 1).padStart(2, '0')}-10`,
  category: DEBT.category,
  creditCardId: DEBT.creditCardId,
  paymentStatus: index < 3 ? 'Pago' : 'Pendente',
  ...(index < 3 ? { accountId: 'acc-1' } : {}),
});
const BUDGETS = { '2025-Dezembro': { Moradia: 99_999_999.99, Impostos: 1_000_000, Lazer: 1_200, Supermercado: 99_999.99 } };

function decemberState(theme) {
  const year = fullYear();
  MONTHS.forEach((name, index) => {
    year[name].expenses.push(installment(index));
  });
  year.Dezembro = {
    income: INCOME.map((fields, index) => entry('income', fields, index)),
    expenses: [...EXPENSES.map((fields, index) => entry('expense', fields, index)), ...year.Dezembro.expenses],
    movements: [
      {
        id: 'mov-1',
        sourceAccountId: 'acc-1',
        destinationAccountId: 'acc-3',
        amount: 45_000_000,
        date: '2025-12-03',
        description: 'Aplicação em CDB pós-fixado 110% do CDI',
      },
      {
        id: 'mov-2',
        sourceAccountId: 'acc-3',
        destinationAccountId: 'acc-2',
        amount: 1_500,
        date: '2025-12-09',
        description: '',
      },
      {
        id: 'mov-3',
        sourceAccountId: 'acc-4',
        destinationAccountId: 'acc-gone',
        amount: 99_999_999.99,
        date: '2025-12-14',
        description: 'Transferência para conta encerrada',
      },
    ],
  };
  return {
    settings: {
      currentYear: 2025,
      theme,
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      isYearSummaryVisible: true,
      categories: {
        income: [
          'Salário',
          'Vendas',
          'Serviços',
          'Investimentos',
          'Reembolsos',
          'Rendimentos',
          'Aluguéis',
          'Benefícios',
          'Doações',
        ],
        expense: [
          'Moradia',
          'Alimentação',
          'Transporte',
          'Saúde',
          'Pets',
          'Educação',
          'Lazer',
          'Supermercado',
          'Água',
          'Luz',
          'Gás',
          'Internet',
          'Celular',
          'Streaming',
          'Impostos',
          'Compras',
          'Viagens',
          'Cuidados Pessoais',
          'Outras Despesas',
          'Compras Parceladas',
        ],
      },
      categoryTypes: { Moradia: 'fixed', Internet: 'fixed' },
      accounts: ACCOUNTS,
      debts: [DEBT],
      recurringExpenses: TEMPLATES,
      creditCards: [CARD],
      budgets: BUDGETS,
      investmentParameters: [],
    },
    2025: year,
  };
}

// ---------------------------------------------------------------------------------------------
// The windows: [name, what to measure, how to open it]

const click = (selector) => (page) => page.locator(selector).first().click();
const callPage =
  (name, ...args) =>
  (page) =>
    page.evaluate(([handler, values]) => window[handler](...values), [name, args]);
// A window whose feature does not open it yet, shown empty as the page holds it.
const showStatic = (id) => (page) =>
  page.evaluate((modalId) => {
    document.getElementById(modalId).style.display = 'flex';
  }, id);

async function openMainPage(page) {
  await page.evaluate(() => {
    const expand = (triggerId) => {
      const trigger = document.getElementById(triggerId);
      if (trigger && trigger.getAttribute('aria-expanded') !== 'true') trigger.click();
    };
    for (const id of [
      'accordionTrigger',
      'movements-accordion-trigger',
      'recurring-expenses-accordion-trigger',
      'debts-accordion-trigger',
    ])
      expand(id);
    for (const button of document.querySelectorAll('#monthContent button')) {
      if (button.textContent.startsWith('Mostrar Mais')) button.click();
    }
  });
}

const WINDOWS = [
  ['main page, tables expanded', '#app', openMainPage],
  ['new expense', '#transactionModal', callPage('openTransactionModalHandler', 'expense', 'Dezembro', 2025)],
  [
    'receipt of a receivable',
    '#transactionModal',
    callPage('openTransactionModalHandler', 'income', 'Dezembro', 2025, 'id-income-3'),
  ],
  [
    'payment of a recurring bill',
    '#transactionModal',
    async (page) => {
      const id = await page.evaluate(() =>
        import('./js/data/state.js').then(
          ({ appData }) => appData['2025'].Dezembro.expenses.find((e) => e.recurringExpenseId === 'tpl-rent').id,
        ),
      );
      await callPage('handleQuickPay', id)(page);
    },
  ],
  [
    'balance adjustment',
    '#balanceAdjustmentModal',
    async (page) => {
      await click('#manageAccountsButton')(page);
      await click('#accountsListContainer [data-action="adjust-balance"]')(page);
      await page.evaluate(() => {
        document.getElementById('manageAccountsModal').style.display = 'none';
      });
    },
  ],
  // The status message of an entry saved into another month, with its two buttons.
  [
    'entry saved into another month',
    '#statusBar',
    async (page) => {
      await callPage('openTransactionModalHandler', 'expense', 'Dezembro', 2025)(page);
      await page.locator('#description').fill('Seguro do carro');
      await page.locator('#amount').fill('12.345.678,90');
      await page.locator('#amount').blur();
      await page.locator('#date').fill('2026-01-05');
      await page.locator('#saveTransactionButton').click();
      await page.locator('#statusBar').getByRole('button', { name: 'Abrir o mês' }).waitFor();
    },
  ],
  ['accounts', '#manageAccountsModal', click('#manageAccountsButton')],
  ['transfer', '#movementModal', click('#newMovementButton')],
  ['categories', '#manageCategoriesModal', click('#manageCategoriesButton')],
  ['recurring bill', '#recurringExpenseModal', callPage('handleEditRecurringExpense', 'tpl-net')],
  [
    'delete question',
    '#confirmationModal',
    callPage('confirmDeleteTransactionHandler', 'expense', 'Dezembro', 2025, 'id-expense-0'),
  ],
  ['security', '#securityModal', click('#securitySettingsButton')],
  ['help centre', '#helpCenterModal', click('#openHelpCenterButton')],
  ['welcome', '#welcomeModal', showStatic('welcomeModal')],
  ['debt form', '#debtModal', callPage('handleEditDebt', DEBT.id)],
  ['installment manager', '#installmentManagerModal', callPage('openInstallmentManager', DEBT.id)],
  [
    'early payment',
    '#anticipatePaymentModal',
    async (page) => {
      await callPage('openInstallmentManager', DEBT.id)(page);
      await click('#anticipateInstallmentsBtn')(page);
      await page.evaluate(() => {
        document.getElementById('installmentManagerModal').style.display = 'none';
      });
    },
  ],
  ['amortization', '#amortizationModal', callPage('openAmortizationModal', DEBT.id)],
  ['credit cards', '#manageCreditCardsModal', click('#manageCreditCardsButton')],
  [
    'statements',
    '#statementViewerModal',
    async (page) => {
      await click('#viewStatementsButton')(page);
      await page.locator('#statementCardSelector').selectOption(CARD.id);
    },
  ],
  ['budget', '#budgetModal', click('#manageBudgetButton')],
  ['receivables', '#receivablesManagerModal', (page) => page.evaluate(() => window.receivables.openManager())],
  ['advanced analysis', '#advancedAnalysisModal', click('#openAdvancedAnalysisBtn')],
  ['yields', '#yieldsModal', click('#launchYieldsButton')],
  ['investment settings', '#investmentParamsModal', showStatic('investmentParamsModal')],
];

const closeWindows = (page) =>
  page.evaluate(() => {
    for (const modal of document.querySelectorAll('.modal')) modal.style.display = 'none';
  });
const fileName = (text) =>
  text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-zA-Z0-9]+/g, '-')
    .replace(/-$/, '')
    .toLowerCase();

test('the main page and every window fit at 800, 940, 1366 and 1920 px with eight-digit amounts, in both themes', async (t) => {
  for (const theme of THEMES) {
    const { page, watcher } = await openApp(harness, t, {
      stored: decemberState(theme),
      viewport: { width: WIDTHS[0], height: HEIGHT },
      clockStart: CLOCK_START,
    });

    for (const width of WIDTHS) {
      await page.setViewportSize({ width, height: HEIGHT });
      for (const [name, rootSelector, open] of WINDOWS) {
        await t.test(`${name} at ${width} px, ${theme}`, async () => {
          await closeWindows(page);
          await open(page);
          await animationsDone(page);
          await saveScreenshot(page, `layout-${fileName(name)}-${width}-${theme}`, { fullPage: rootSelector === '#app' });
          const problems = await page.evaluate(findLayoutProblems, {
            rootSelector,
            sidewaysScrollAllowed: '.account-cards-container',
            narrowScrollAllowed: '.table-scroll',
            narrowBelow: MAIN_WINDOW_MIN_WIDTH,
          });
          assert.deepEqual(problems, []);
        });
      }
    }
    await closeWindows(page);
    assert.deepEqual(watcher.problems, []);
  }
});

// The boxes inside the help window that scroll (their content is taller than they are).
function helpScrollers() {
  return [...document.querySelectorAll('#helpCenterModal, #helpCenterModal *')]
    .filter(
      (element) =>
        ['auto', 'scroll'].includes(getComputedStyle(element).overflowY) && element.scrollHeight > element.clientHeight + 1,
    )
    .map((element) => element.id || element.className);
}

test('no word of the header buttons is cut from 940 to 1920 px, and a help topic scrolls with one bar', async (t) => {
  const { page } = await openApp(harness, t, {
    stored: decemberState('light'),
    viewport: { width: 940, height: HEIGHT },
    clockStart: CLOCK_START,
  });
  for (let width = 940; width <= 1920; width += 20) {
    await page.setViewportSize({ width, height: HEIGHT });
    assert.deepEqual(await page.evaluate(headerWordsCut), [], `${width} px`);
  }

  // One topic opened at 940 px, then the window widened with the topic shown.
  await page.setViewportSize({ width: 940, height: 700 });
  await page.locator('#openHelpCenterButton').click();
  await page.locator('#help-trigger-3').click();
  await page.locator('#helpTopicList a[data-help-topic="3-4"]').click();
  await page.locator('#helpTopicContent .help-page').waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('#helpTopicContent img')].every((image) => image.complete));
  for (const width of [940, 1920]) {
    await page.setViewportSize({ width, height: 700 });
    await saveScreenshot(page, `layout-help-topic-${width}`);
    assert.deepEqual(await page.evaluate(helpScrollers), ['modal-content help-center-content'], `${width} px`);
  }
});
