// The renderer on the real main page (happy-dom): what the empty states read, the account
// list of the accounts window, a debt whose card is gone or that is paid off, and the row
// limit and filter working on a drawn table.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { loadMainPageIntoDocument } from './support/main-page.js';

beforeEach((t) => {
  loadMainPageIntoDocument();
  initializeUiElements();
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: new Date(2025, 4, 20, 10) });
});

function draw(data, { year = 2025, month = 'Maio' } = {}) {
  state.setAppData({ ...data, settings: { accounts: [], debts: [], recurringExpenses: [], creditCards: [], ...data.settings } });
  state.setCurrentMonth(month);
  state.setCurrentYear(year);
  renderer.renderUI();
}

const text = (selector) => document.querySelector(selector)?.textContent ?? null;

test('empty states: no accounts, no entries, no transfers, no debts, no recurring bills, no reminders', (t) => {
  draw({ settings: {} });
  t.mock.timers.tick(0); // the folded lists are drawn when the page is idle
  assert.equal(ui.accountsDashboard.children.length, 0);
  assert.deepEqual(
    [...document.querySelectorAll('#monthContent .no-entries-message')].map((block) => block.textContent),
    ['Nenhum lançamento de receita.Adicionar receita', 'Nenhum lançamento de despesa.Adicionar despesa'],
  );
  assert.equal(document.getElementById('incomeTable'), null);
  assert.ok(document.getElementById('movementsDisplaySection').classList.contains('hidden'));
  assert.equal(text('#debtListContainer'), 'Nenhum parcelamento cadastrado.');
  assert.equal(text('#recurringExpenseListContainer'), 'Nenhuma conta recorrente cadastrada.');
  assert.ok(ui.fixedExpensesAlertPanel.classList.contains('hidden'));
  assert.equal(text('#kpiNetWorth').replace(/\u00a0/g, ' '), 'R$ 0,00');
  assert.equal(text('#triggerTitle'), 'Maio de 2025');
});

test('the account list shows each account with its initial balance and buttons carrying its id', () => {
  state.setAppData({ settings: { accounts: [] } });
  renderer.renderAccountsList();
  assert.equal(text('#accountsListContainer'), 'Nenhuma conta encontrada.');

  state.setAppData({
    settings: {
      accounts: [
        { id: 'acc-1', name: 'Conta <b>1</b>', type: 'savings', balance: 1500.5 },
        { id: 'acc-2', name: 'Outra', balance: -3 },
      ],
    },
  });
  renderer.renderAccountsList();
  const items = [...document.querySelectorAll('#accountsListContainer .account-list-item')].map((item) => ({
    icon: item.querySelector('i').className,
    text: item.textContent.replace(/\u00a0/g, ' '),
    buttons: [...item.querySelectorAll('button')].map(
      (button) => `${button.dataset.action}:${button.dataset.id}:${button.title}`,
    ),
  }));
  assert.deepEqual(items, [
    {
      icon: 'fas fa-piggy-bank text-blue-500',
      text: 'Conta <b>1</b>Saldo Inicial: R$ 1.500,50',
      buttons: ['adjust-balance:acc-1:Ajustar Saldo', 'edit-account:acc-1:Editar Conta', 'delete-account:acc-1:Excluir Conta'],
    },
    {
      icon: 'fas fa-star text-blue-500',
      text: 'OutraSaldo Inicial: -R$ 3,00',
      buttons: ['adjust-balance:acc-2:Ajustar Saldo', 'edit-account:acc-2:Editar Conta', 'delete-account:acc-2:Excluir Conta'],
    },
  ]);
  assert.equal(document.querySelector('#accountsListContainer b'), null);
});

test('a debt on a card that is gone shows "Cartão"; a paid-off debt shows "Quitada!" and no "Amortizar"', () => {
  ui.debtListContainer.classList.add('expanded'); // an open card is drawn with the page
  const installments = [1, 2].map((n) => ({
    id: `p${n}`,
    debtId: 'd1',
    isFromInstallment: true,
    installmentNumber: n,
    amount: 50,
    date: `2025-0${n + 2}-10`,
    paymentStatus: 'Pago',
    category: 'Compras Parceladas',
  }));
  draw({
    settings: {
      debts: [
        {
          id: 'd1',
          description: 'Quitada',
          totalInstallments: 2,
          installmentAmount: 50,
          totalAmount: 100,
          purchaseDate: '2025-02-01',
          creditCardId: 'cc-gone',
        },
        {
          id: 'd2',
          description: 'Boleto',
          totalInstallments: 4,
          installmentAmount: 25,
          totalAmount: 100,
          purchaseDate: '2025-05-31',
          creditCardId: null,
        },
        {
          id: 'd3',
          description: 'Futura',
          totalInstallments: 4,
          installmentAmount: 25,
          totalAmount: 100,
          purchaseDate: '2025-06-01',
          creditCardId: null,
        },
      ],
    },
    2025: {
      Março: { income: [], expenses: [installments[0]], movements: [] },
      Abril: { income: [], expenses: [installments[1]], movements: [] },
      Julho: {
        income: [],
        expenses: [
          {
            id: 'f1',
            debtId: 'd3',
            isFromInstallment: true,
            installmentNumber: 1,
            amount: 25,
            date: '2025-07-10',
            paymentStatus: 'Pendente',
            category: 'Compras Parceladas',
          },
        ],
        movements: [],
      },
    },
  });
  const debts = [...document.querySelectorAll('#debtListContainer .debt-item')].map((item) =>
    item.textContent.replace(/\u00a0/g, ' '),
  );
  assert.equal(debts.length, 2, 'the debt bought in June is not listed in May');
  assert.ok(debts[0].startsWith('BoletoBoleto / Outro'), debts[0]);
  // Without any stored installment there is no pending one and no last one, and nothing is
  // owed: what remains is what the pending installments add up to.
  assert.ok(debts[0].includes('Próximo Venc.: Quitada!') && debts[0].includes('Data Quitação: N/A'), debts[0]);
  assert.ok(debts[0].includes('Saldo Devedor: R$ 0,00') && !debts[0].includes('Amortizar'), debts[0]);
  assert.ok(debts[1].startsWith('QuitadaCartão'), debts[1]);
  assert.ok(
    debts[1].includes('Próximo Venc.: Quitada!') &&
      debts[1].includes('Data Quitação: 10/04/2025') &&
      debts[1].includes('Saldo Devedor: R$ 0,00'),
    debts[1],
  );
  assert.ok(!debts[1].includes('Amortizar'));
  assert.equal(text('#kpiTotalLiabilities').replace(/\u00a0/g, ' '), 'R$ 25,00', 'every debt counts, whatever its purchase date');
});

test('row limit, show all and filter on a drawn table', (t) => {
  const expenses = Array.from({ length: 8 }, (_, i) => ({
    id: `e${i}`,
    description: i % 2 ? `Mercado ${i}` : `Outro ${i}`,
    amount: 1,
    date: `2025-05-0${i + 1}`,
    category: 'Casa',
    paymentStatus: 'Pago',
    tags: i === 2 ? ['MERCADO'] : [],
  }));
  draw({ 2025: { Maio: { income: [], expenses, movements: [] } } });
  const shown = () =>
    [...document.querySelectorAll('#expensesTable tbody tr')]
      .filter((row) => !row.hidden)
      .map((row) => row.cells[0].firstElementChild.textContent);
  const button = () => text('#expensesTableShowMoreContainer button');

  assert.deepEqual(shown(), ['Mercado 7', 'Outro 6', 'Mercado 5', 'Outro 4', 'Mercado 3']);
  assert.equal(button(), 'Mostrar Mais (3)');
  assert.equal(document.querySelectorAll('#expensesTable tbody tr').length, 5, 'the other rows are built when first needed');
  renderer.toggleShowAll('expensesTable');
  assert.equal(shown().length, 8);
  assert.equal(button(), 'Mostrar Menos');
  renderer.toggleShowAll('expensesTable');
  assert.equal(shown().length, 5);

  const filter = document.getElementById('expenseFilter');
  filter.value = 'mercado';
  renderer.filterTable(filter, 'expensesTable');
  assert.deepEqual(shown(), ['Mercado 7', 'Mercado 5', 'Mercado 3', 'Outro 2', 'Mercado 1']);
  assert.equal(document.querySelector('#expensesTableShowMoreContainer button'), null);

  // The debounced filter runs once, 300 ms after the last call.
  filter.value = 'outro';
  renderer.debouncedFilter(filter, 'expensesTable');
  t.mock.timers.tick(299);
  assert.equal(shown().length, 5, 'not yet');
  t.mock.timers.tick(1);
  assert.deepEqual(shown(), ['Outro 6', 'Outro 4', 'Outro 2', 'Outro 0']);
});

test('a folded debt or recurring list is drawn when its card opens or when the page is idle, from the latest redraw', async (t) => {
  const debt = (id, description) => ({
    id,
    description,
    totalInstallments: 1,
    installmentAmount: 1,
    totalAmount: 1,
    purchaseDate: '2025-01-01',
  });
  const template = { id: 'r', description: 'Internet', amount: 1, dueDay: 1, startDate: '2025-01-01', endDate: null };
  const descriptions = (selector) => [...document.querySelectorAll(selector)].map((item) => item.textContent);

  draw({ settings: { debts: [debt('d1', 'Primeira')], recurringExpenses: [template] } });
  draw({ settings: { debts: [debt('d1', 'Primeira'), debt('d2', 'Segunda')], recurringExpenses: [template] } });
  assert.deepEqual(descriptions('#debtListContainer .item-description'), [], 'not drawn during the redraw');

  ui.debtListContainer.classList.add('expanded'); // what the card's accordion does when it opens
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(
    descriptions('#debtListContainer .item-description'),
    ['Primeira', 'Segunda'],
    'the latest redraw, at opening',
  );
  assert.deepEqual(descriptions('#recurringExpenseListContainer .item-description'), [], 'the other card is still folded');

  t.mock.timers.tick(0);
  assert.deepEqual(descriptions('#recurringExpenseListContainer .item-description'), ['Internet'], 'drawn when idle');

  // While open, a redraw draws the list at once.
  draw({ settings: { debts: [debt('d3', 'Terceira')] } });
  assert.deepEqual(descriptions('#debtListContainer .item-description'), ['Terceira']);
});

test("typing in one filter does not cancel the other table's pending filter", (t) => {
  const entry = (id, description, extra) => ({ id, description, amount: 1, date: '2025-05-02', category: 'C', ...extra });
  draw({
    2025: {
      Maio: {
        income: [entry('i1', 'Salário', { status: 'Recebido' }), entry('i2', 'Venda', { status: 'Recebido' })],
        expenses: [entry('e1', 'Luz', { paymentStatus: 'Pago' }), entry('e2', 'Água', { paymentStatus: 'Pago' })],
        movements: [],
      },
    },
  });
  const shown = (tableId) => [...document.querySelectorAll(`#${tableId} tbody tr`)].filter((row) => !row.hidden).length;
  const incomeFilter = document.getElementById('incomeFilter');
  const expenseFilter = document.getElementById('expenseFilter');
  incomeFilter.value = 'venda';
  renderer.debouncedFilter(incomeFilter, 'incomeTable');
  t.mock.timers.tick(100);
  expenseFilter.value = 'luz';
  renderer.debouncedFilter(expenseFilter, 'expensesTable');
  t.mock.timers.tick(300);
  assert.deepEqual([shown('incomeTable'), shown('expensesTable')], [1, 1]);
});

test("the first picture shows placeholders, never R$ 0,00 that is not the user's; the redraw puts the figures", () => {
  assert.deepEqual(['#kpiNetWorth', '#kpiTotalAssets', '#kpiTotalLiabilities'].map(text), ['—', '—', '—']);
  assert.equal(document.querySelectorAll('.figure-pending').length, 3);
  draw({ settings: { accounts: [{ id: 'a', name: 'Conta', balance: 12.5 }] } });
  assert.equal(text('#kpiTotalAssets').replace(/\u00a0/g, ' '), 'R$ 12,50');
  assert.equal(document.querySelectorAll('.figure-pending').length, 0);
});

test('a page left open past midnight moves "Vence HOJE" and the other day-relative texts to the new day', (t) => {
  t.mock.timers.setTime(new Date(2025, 4, 20, 23, 59, 30).getTime());
  ui.fixedExpensesAlertsContainer.classList.add('expanded');
  state.setAppData({
    settings: { accounts: [], debts: [], recurringExpenses: [], creditCards: [] },
    2025: {
      Maio: {
        income: [],
        movements: [],
        expenses: [{ id: 'e1', description: 'Luz', amount: 90, date: '2025-05-21', category: 'Casa', paymentStatus: 'Pendente' }],
      },
    },
  });
  state.setCurrentMonth('Maio');
  state.setCurrentYear(2025);
  renderer.initializeRenderer();
  t.mock.timers.tick(0);
  const reminders = () =>
    [...document.querySelectorAll('#fixedExpensesAlertsContainer .reminder-item')].map((item) =>
      item.textContent.replace(/\u00a0/g, ' '),
    );
  assert.deepEqual(reminders(), ['LuzVence em 1 dia(s)R$ 90,00']);
  t.mock.timers.tick(31_000); // midnight and the second after it
  t.mock.timers.tick(0);
  assert.deepEqual(reminders(), ['LuzVence HOJER$ 90,00']);
});
