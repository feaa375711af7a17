// Income and expense entries through the real main page in Chromium with its real IndexedDB:
// adding, editing across months and years, receiving, quick pay, copy, delete, the balance
// adjustment, and descriptions that look like markup. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, bootFinished, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { readStoredState } from './support/stored-state.js';
import { viewMonth } from './support/month-picker.js';
import { fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const TODAY = '2025-05-20';
const VIEWPORT = { width: 1280, height: 800 };

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored state

const WALLET = { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 0 };
const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };

function storedState({ settings = {}, years = {} } = {}) {
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário', 'Vendas'], expense: ['Moradia', 'Supermercado', 'Internet'] },
      accounts: [WALLET, BANK],
      debts: [],
      recurringExpenses: [],
      ...settings,
    },
    ...Object.fromEntries(Object.entries(years).map(([year, filled]) => [year, fullYear(filled)])),
  };
}

const expense = (fields) => ({
  type: 'expense',
  category: 'Moradia',
  accountId: BANK.id,
  tags: [],
  paymentStatus: 'Pago',
  isFromInstallment: false,
  isRecurring: false,
  ...fields,
});
const income = (fields) => ({
  type: 'income',
  category: 'Vendas',
  accountId: BANK.id,
  tags: [],
  status: 'Recebido',
  isFromInstallment: false,
  isRecurring: false,
  ...fields,
});
const recurringInstance = (fields) => ({
  recurringExpenseId: 'tpl-1',
  isRecurring: true,
  isFromInstallment: false,
  description: 'Internet Fibra',
  amount: 120,
  category: 'Internet',
  paymentStatus: 'Pendente',
  ...fields,
});

// ---------------------------------------------------------------------------------------------
// Page helpers

// Starts the file's one page over on `stored` (see sharedApp). Any dialog the page opens (alert
// and the like) is recorded and dismissed.
const openSharedApp = sharedApp(() => harness, { clockStart: CLOCK_START, recordDialogs: true });
const openApp = (t, stored, { colorScheme = 'light' } = {}) => openSharedApp(t, { stored, colorScheme, viewport: VIEWPORT });

// A save started by a click opens the database during the click, and IndexedDB serves the
// opens and transactions of one store in order, so a read started after it sees that save.
const stored = readStoredState;
const isOpen = (page, id) => page.locator(`#${id}`).evaluate((el) => el.style.display === 'flex');

async function statusBar(page) {
  return page.locator('#statusBar').evaluate((bar) => ({
    text: bar.textContent,
    error: bar.classList.contains('status-error'),
  }));
}

// The row of a month table whose description is `description`.
const row = (page, tableId, description) =>
  page.locator(`#${tableId} tbody tr`, {
    has: page.locator('td:first-child span.font-medium', { hasText: description }),
  });

// The balance an account card shows, with ordinary spaces.
async function shownBalance(page, accountName) {
  const card = page.locator('#accountsDashboard .summary-card', { hasText: accountName });
  return (await card.locator('p').last().textContent()).replace(/\u00A0/g, ' ');
}

// The transaction form as the user sees it.
async function form(page) {
  return page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    return {
      title: byId('modalTitle').textContent,
      saveButton: byId('saveTransactionButton').textContent,
      description: byId('description').value,
      amount: byId('amount').value,
      date: byId('date').value,
      dateLabel: byId('dateInputLabelText').textContent,
      category: byId('category').value,
      account: byId('transactionAccount').value,
      tags: byId('tags').value,
      status: byId('incomeStatusContainer').classList.contains('hidden')
        ? byId('paymentStatus').value
        : byId('incomeStatus').value,
      locked: ['description', 'amount', 'date']
        .filter((id) => byId(id).readOnly)
        .concat(byId('category').disabled ? ['category'] : []),
      notice: !byId('installmentInfo').classList.contains('hidden'),
      dueDateInfo: byId('originalDueDateInfo').classList.contains('hidden') ? null : byId('originalDueDateInfo').textContent,
    };
  });
}

async function save(page, message) {
  await page.locator('#saveTransactionButton').click();
  await page.waitForFunction(() => document.getElementById('transactionModal').style.display === 'none');
  assert.deepEqual(await statusBar(page), { text: message, error: false });
}

// ---------------------------------------------------------------------------------------------

describe('adding and editing', () => {
  test('a new expense opened while viewing March, with the default date, lands in May and lowers its account', async (t) => {
    const { page, watcher } = await openApp(t, storedState({ years: { 2025: {} } }));
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 1.000,00');
    await viewMonth(page, 'Março');

    await page.locator('button[title="Nova despesa"]').click();
    assert.equal(await isOpen(page, 'transactionModal'), true);
    assert.deepEqual(await form(page), {
      title: 'Adicionar Despesa',
      saveButton: 'Salvar',
      description: '',
      amount: '',
      date: TODAY,
      dateLabel: 'Data',
      category: 'Moradia',
      account: WALLET.id,
      tags: '',
      status: 'Pendente',
      locked: [],
      notice: false,
      dueDateInfo: null,
    });
    assert.deepEqual(await page.locator('#transactionAccount option').allTextContents(), [
      'Carteira (Saldo: R$\u00A00,00)',
      'Banco (Saldo: R$\u00A01.000,00)',
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'description');

    await page.locator('#description').fill('Compras do mês');
    await page.locator('#amount').pressSequentially('45,9');
    assert.equal(await page.locator('#amount').inputValue(), '45,9', 'as typed');
    await page.locator('#category').selectOption('Supermercado');
    await page.locator('#transactionAccount').selectOption(BANK.id);
    await page.locator('#paymentStatus').selectOption('Pago');
    await page.locator('#tags').fill(' mercado , , casa ');
    await save(page, 'Despesa lançada em maio de 2025.');

    const data = await stored(page);
    assert.deepEqual(data['2025'].Março.expenses, [], 'not in the viewed month');
    const [saved] = data['2025'].Maio.expenses;
    assert.match(saved.id, /^id-\d+-[a-z0-9]+$/);
    assert.deepEqual(
      saved,
      expense({
        id: saved.id,
        description: 'Compras do mês',
        amount: 45.9,
        date: TODAY,
        category: 'Supermercado',
        tags: ['mercado', 'casa'],
        paidDate: TODAY, // saved paid: the day it was paid is its date
      }),
    );
    assert.equal(await page.locator('#triggerTitle').textContent(), 'Março de 2025', 'the viewed month stays');
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 954,10');

    // The message's button opens the month the entry went to; "Desfazer" stands beside it.
    const buttons = page.locator('#statusBar').getByRole('button');
    assert.deepEqual(await buttons.allTextContents(), ['Abrir o mês', 'Desfazer']);
    await page.locator('#statusBar').getByRole('button', { name: 'Abrir o mês' }).click();
    await page.waitForFunction(() => document.getElementById('triggerTitle').textContent === 'Maio de 2025');
    const added = row(page, 'expensesTable', 'Compras do mês');
    assert.deepEqual(await added.locator('.tag-pill').allTextContents(), ['#mercado', '#casa']);
    assert.deepEqual(watcher.problems, []);
  });

  test('editing a date from 31/01 to 01/02 moves the entry to Fevereiro; from 31/12 to 01/01 into the next year', async (t) => {
    const january = expense({ id: 'id-jan', description: 'Aluguel janeiro', amount: 1500, date: '2025-01-31' });
    const december = expense({ id: 'id-dez', description: 'Aluguel dezembro', amount: 1600, date: '2025-12-31', tags: ['casa'] });
    const { page } = await openApp(
      t,
      storedState({ years: { 2025: { Janeiro: { expenses: [january] }, Dezembro: { expenses: [december] } } } }),
    );

    await viewMonth(page, 'Janeiro');
    await row(page, 'expensesTable', 'Aluguel janeiro').locator('button[title="Editar"]').click();
    assert.deepEqual(await form(page), {
      title: 'Editar Despesa',
      saveButton: 'Salvar',
      description: 'Aluguel janeiro',
      amount: '1.500,00',
      date: '2025-01-31',
      dateLabel: 'Data',
      category: 'Moradia',
      account: BANK.id,
      tags: '',
      status: 'Pago',
      locked: [],
      notice: false,
      dueDateInfo: null,
    });
    await page.locator('#date').fill('2025-02-01');
    await save(page, 'Despesa lançada em fevereiro de 2025.');
    let data = await stored(page);
    assert.deepEqual(data['2025'].Janeiro.expenses, []);
    // Paid, and its date changed: the day it was paid follows the date.
    assert.deepEqual(data['2025'].Fevereiro.expenses, [{ ...january, date: '2025-02-01', paidDate: '2025-02-01' }]);
    assert.equal(await page.locator('#expensesTable').count(), 0, 'Janeiro is empty now');
    assert.equal(await shownBalance(page, 'Banco'), '-R$ 2.100,00', 'the amount counts once');

    await viewMonth(page, 'Dezembro');
    await row(page, 'expensesTable', 'Aluguel dezembro').locator('button[title="Editar"]').click();
    assert.equal((await form(page)).tags, 'casa');
    await page.locator('#date').fill('2026-01-01');
    await save(page, 'Despesa lançada em janeiro de 2026.');
    data = await stored(page);
    assert.deepEqual(data['2025'].Dezembro.expenses, []);
    assert.deepEqual(data['2026'].Janeiro, {
      income: [],
      expenses: [{ ...december, date: '2026-01-01', paidDate: '2026-01-01' }],
      movements: [],
    });

    await page.locator('#nextYearButton').click();
    await page.waitForFunction(() => document.getElementById('triggerTitle').textContent === 'Dezembro de 2026');
    await viewMonth(page, 'Janeiro');
    assert.equal(await row(page, 'expensesTable', 'Aluguel dezembro').count(), 1);
  });

  test('receiving an "A Receber" income on a later date keeps its due date and moves it to that month', async (t) => {
    const receivable = income({
      id: 'id-rec',
      description: 'Projeto Site',
      amount: 800,
      date: '2025-03-10',
      status: 'A Receber',
    });
    const other = income({ id: 'id-rec2', description: 'Consultoria', amount: 300, date: '2025-06-05', status: 'A Receber' });
    const { page } = await openApp(
      t,
      storedState({ years: { 2025: { Março: { income: [receivable] }, Junho: { income: [other] } } } }),
    );
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 1.000,00', 'a receivable moves no balance');

    await viewMonth(page, 'Março');
    await row(page, 'incomeTable', 'Projeto Site').locator('button[title="Editar"]').click();
    assert.deepEqual(await form(page), {
      title: 'Registrar Recebimento',
      saveButton: 'Salvar',
      description: 'Projeto Site',
      amount: '800,00',
      date: TODAY,
      dateLabel: 'Data do Pagamento',
      category: 'Vendas',
      account: BANK.id,
      tags: '',
      status: 'A Receber',
      locked: [],
      notice: false,
      dueDateInfo: 'Vencimento Original: 10/03/2025',
    });
    assert.equal(await page.locator('#originalDueDateInfo strong').textContent(), '10/03/2025');

    await page.locator('#incomeStatus').selectOption('Recebido');
    assert.equal((await form(page)).dateLabel, 'Data do Recebimento');
    await page.locator('#incomeStatus').selectOption('A Receber');
    assert.deepEqual(
      await form(page).then(({ dateLabel, date }) => [dateLabel, date]),
      ['Data de Vencimento', '2025-03-10'],
      'while "A Receber" the date is the due date',
    );
    await page.locator('#incomeStatus').selectOption('Recebido');
    assert.equal((await form(page)).date, TODAY);
    await page.locator('#date').fill('2025-04-15');
    await save(page, 'Receita lançada em abril de 2025.');

    const data = await stored(page);
    assert.deepEqual(data['2025'].Março.income, []);
    assert.deepEqual(data['2025'].Abril.income, [
      { ...receivable, date: '2025-04-15', status: 'Recebido', originalDueDate: '2025-03-10' },
    ]);
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 1.800,00');

    // The receivables window's "Receber" reaches the same form through its page-global handler.
    await page.evaluate(() => window.markAsReceivedHandler('id-rec2'));
    assert.equal(await isOpen(page, 'transactionModal'), true);
    assert.deepEqual(await form(page).then(({ title, date, status, dueDateInfo }) => ({ title, date, status, dueDateInfo })), {
      title: 'Registrar Recebimento',
      date: TODAY,
      status: 'A Receber',
      dueDateInfo: 'Vencimento Original: 05/06/2025',
    });
    // Saved without receiving, it stays receivable on its due date.
    await save(page, 'Transação atualizada!');
    assert.deepEqual(
      (await stored(page))['2025'].Junho.income.map(({ date, status }) => [date, status]),
      [['2025-06-05', 'A Receber']],
    );
  });
});

describe('generated entries', () => {
  test('quick pay of a pending recurring instance with an account: the entry is paid there and the balance drops', async (t) => {
    const instance = recurringInstance({ id: 'id-inet', date: '2025-05-25' });
    const { page, watcher } = await openApp(t, storedState({ years: { 2025: { Maio: { expenses: [instance] } } } }));

    const instanceRow = row(page, 'expensesTable', 'Internet Fibra');
    assert.deepEqual(
      await instanceRow.locator('td:last-child button').evaluateAll((buttons) => buttons.map((b) => b.title)),
      ['Confirmar Pagamento'],
      'a pending generated entry offers only the payment',
    );
    await instanceRow.locator('button[title="Confirmar Pagamento"]').click();
    assert.deepEqual(await form(page), {
      title: 'Registrar Pagamento de Despesa',
      saveButton: 'Confirmar Pagamento',
      description: 'Internet Fibra',
      amount: '120,00',
      date: '2025-05-25',
      dateLabel: 'Data',
      category: 'Internet',
      account: WALLET.id,
      tags: '',
      status: 'Pendente',
      locked: ['description', 'amount', 'category'],
      notice: false,
      dueDateInfo: null,
    });

    await page.locator('#transactionAccount').selectOption(BANK.id);
    await page.locator('#paymentStatus').selectOption('Pago');
    await page.locator('#tags').fill('casa');
    await page.locator('#date').fill('2025-05-22');
    await save(page, 'Transação atualizada!');

    const paid = {
      ...instance,
      date: '2025-05-22',
      paymentStatus: 'Pago',
      type: 'expense',
      accountId: BANK.id,
      tags: ['casa'],
      paidDate: '2025-05-22',
    };
    assert.deepEqual((await stored(page))['2025'].Maio.expenses, [paid]);
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 880,00');
    assert.deepEqual(await instanceRow.locator('td:last-child button').evaluateAll((buttons) => buttons.map((b) => b.title)), [
      'Copiar',
      'Editar',
      'Excluir',
    ]);

    // Still so after a restart.
    await page.reload();
    await bootFinished(page);
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 880,00');
    assert.deepEqual(watcher.problems, []);
  });

  test('a recurring bill paid with a date in the next month stays paid for its own month after a restart', async (t) => {
    const template = {
      id: 'tpl-1',
      description: 'Internet Fibra',
      amount: 120,
      dueDay: 25,
      category: 'Internet',
      startDate: '2025-01-01',
      endDate: null,
    };
    const { page, watcher } = await openApp(t, storedState({ settings: { recurringExpenses: [template] }, years: { 2025: {} } }));
    await row(page, 'expensesTable', 'Internet Fibra').locator('button[title="Confirmar Pagamento"]').click();
    await page.locator('#transactionAccount').selectOption(BANK.id);
    await page.locator('#paymentStatus').selectOption('Pago');
    await page.locator('#date').fill('2025-06-03');
    await save(page, 'Despesa lançada em junho de 2025.');

    await page.reload();
    await bootFinished(page);
    const data = await stored(page);
    const instances = (monthName) =>
      data['2025'][monthName].expenses
        .filter((entry) => entry.recurringExpenseId === 'tpl-1')
        .map(({ date, paymentStatus }) => `${date} ${paymentStatus}`)
        .sort();
    assert.deepEqual(instances('Maio'), []);
    assert.deepEqual(instances('Junho'), ['2025-06-03 Pago', '2025-06-25 Pendente']);
    assert.equal(await row(page, 'expensesTable', 'Internet Fibra').count(), 0, 'May shows no pending bill again');
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 880,00');
    assert.deepEqual(watcher.problems, []);
  });

  test('a paid generated entry cannot be copied or deleted, and its edit form is locked', async (t) => {
    const installment = {
      id: 'id-parc',
      debtId: 'debt-gone',
      isFromInstallment: true,
      installmentNumber: 2,
      purchaseDate: '2025-03-02',
      description: 'Geladeira (2/10)',
      amount: 250,
      date: '2025-05-10',
      category: 'Moradia',
      paymentStatus: 'Pago',
      creditCardId: null,
      accountId: BANK.id,
      tags: [],
    };
    const { page } = await openApp(t, storedState({ years: { 2025: { Maio: { expenses: [installment] } } } }));
    const installmentRow = row(page, 'expensesTable', 'Geladeira (2/10)');

    await installmentRow.locator('button[title="Copiar"]').click();
    assert.deepEqual(await statusBar(page), { text: 'Não é possível copiar uma despesa gerada automaticamente.', error: true });
    assert.equal(await isOpen(page, 'transactionModal'), false);

    await installmentRow.locator('button[title="Excluir"]').click();
    assert.deepEqual(await statusBar(page), {
      text: 'Não é possível excluir uma ocorrência individual. Use a tela de gerenciamento.',
      error: true,
    });
    assert.equal(await isOpen(page, 'confirmationModal'), false);

    await installmentRow.locator('button[title="Editar"]').click();
    const locked = await form(page);
    assert.deepEqual(
      [locked.title, locked.locked, locked.notice],
      ['Editar Despesa', ['description', 'amount', 'date', 'category'], true],
    );
    await page.locator('#paymentStatus').selectOption('Conciliado');
    await save(page, 'Transação atualizada!');
    assert.deepEqual((await stored(page))['2025'].Maio.expenses, [
      { ...installment, type: 'expense', paymentStatus: 'Conciliado' },
    ]);
  });
});

describe('copy and delete', () => {
  test('a copy is a new entry dated today that is stored only when saved; a copied receivable becomes received', async (t) => {
    const rent = expense({ id: 'id-rent', description: 'Aluguel', amount: 1500, date: '2025-03-05', tags: ['casa', 'fixo'] });
    const receivable = income({
      id: 'id-ar',
      description: 'Venda parcelada',
      amount: 200,
      date: '2025-03-28',
      status: 'A Receber',
    });
    const { page } = await openApp(t, storedState({ years: { 2025: { Março: { expenses: [rent], income: [receivable] } } } }));
    await viewMonth(page, 'Março');

    await row(page, 'expensesTable', 'Aluguel').locator('button[title="Copiar"]').click();
    assert.deepEqual(await statusBar(page), { text: 'Transação copiada. Ajuste os dados e salve.', error: false });
    assert.deepEqual(await form(page), {
      title: 'Adicionar Despesa',
      saveButton: 'Salvar',
      description: 'Aluguel',
      amount: '1.500,00',
      date: TODAY,
      dateLabel: 'Data',
      category: 'Moradia',
      account: BANK.id,
      tags: 'casa, fixo',
      status: 'Pendente',
      locked: [],
      notice: false,
      dueDateInfo: null,
    });
    assert.equal((await stored(page))['2025'].Maio.expenses.length, 0, 'nothing stored before the save');
    await save(page, 'Despesa lançada em maio de 2025.');
    const data = await stored(page);
    assert.deepEqual(data['2025'].Março.expenses, [rent], 'the original stays');
    const [copy] = data['2025'].Maio.expenses;
    assert.notEqual(copy.id, rent.id);
    assert.deepEqual(copy, { ...rent, id: copy.id, date: TODAY, paymentStatus: 'Pendente' });

    await row(page, 'incomeTable', 'Venda parcelada').locator('button[title="Copiar"]').click();
    const copied = await form(page);
    assert.deepEqual(
      [copied.title, copied.date, copied.status, copied.dueDateInfo, copied.dateLabel],
      ['Adicionar Receita', TODAY, 'Recebido', null, 'Data'],
    );
  });

  test('delete asks first: cancelling keeps the entry, confirming removes and saves it', async (t) => {
    const rent = expense({ id: 'id-rent', description: 'Aluguel "antigo"', amount: 1500, date: '2025-05-05' });
    const food = expense({ id: 'id-food', description: 'Feira', amount: 60, date: '2025-05-06' });
    const { page } = await openApp(t, storedState({ years: { 2025: { Maio: { expenses: [rent, food] } } } }));
    assert.equal(await shownBalance(page, 'Banco'), '-R$ 560,00');

    await row(page, 'expensesTable', 'Aluguel').locator('button[title="Excluir"]').click();
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Confirmar Exclusão');
    assert.equal(
      await page.locator('#confirmationMessage').textContent(),
      'Tem certeza que deseja excluir a transação "Aluguel "antigo""?',
    );
    await page.locator('#cancelConfirmationButton').click();
    assert.equal((await stored(page))['2025'].Maio.expenses.length, 2);

    await row(page, 'expensesTable', 'Aluguel').locator('button[title="Excluir"]').click();
    await page.locator('#confirmActionButton').click();
    await page.waitForFunction(() => document.getElementById('statusBar').textContent === 'Transação excluída.');
    assert.deepEqual((await stored(page))['2025'].Maio.expenses, [food]);
    assert.equal(await row(page, 'expensesTable', 'Aluguel').count(), 0);
    assert.equal(await isOpen(page, 'confirmationModal'), false);
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 940,00');
  });
});

describe('balance adjustment', () => {
  test('the typed real balance becomes the shown balance through one adjustment entry dated today', async (t) => {
    const seed = storedState({
      years: { 2025: { Maio: { expenses: [expense({ id: 'id-x', description: 'Feira', amount: 0.29, date: '2025-05-02' })] } } },
    });
    const { page } = await openApp(t, seed);
    // The accounts window's "Ajustar Saldo" fills these before opening the window.
    const openAdjustment = () =>
      page.evaluate(() => {
        document.getElementById('balanceAdjustmentForm').reset();
        document.getElementById('adjustmentAccountId').value = 'acc-2';
        document.getElementById('balanceAdjustmentModal').style.display = 'flex';
      });

    await openAdjustment();
    await page.locator('#newAccountBalance').pressSequentially('999,71');
    await page.locator('#confirmAdjustmentButton').click();
    await page.waitForFunction(() => document.getElementById('balanceAdjustmentModal').style.display === 'none');
    assert.deepEqual(await statusBar(page), {
      text: 'O saldo real informado é o mesmo do sistema. Nenhum ajuste necessário.',
      error: false,
    });
    assert.deepEqual(await stored(page), seed, 'nothing was recorded or saved');

    await openAdjustment();
    await page.locator('#newAccountBalance').pressSequentially('1000');
    await page.locator('#adjustmentNotes').fill('Conferido com o extrato');
    await page.locator('#confirmAdjustmentButton').click();
    await page.waitForFunction(() => document.getElementById('balanceAdjustmentModal').style.display === 'none');
    assert.deepEqual(await statusBar(page), {
      text: 'Saldo ajustado com sucesso com um lançamento de R$\u00A00,29.',
      error: false,
    });
    const [entry] = (await stored(page))['2025'].Maio.income;
    assert.deepEqual(
      { ...entry, amount: Math.round(entry.amount * 100) },
      {
        id: entry.id,
        description: 'Conferido com o extrato',
        amount: 29,
        date: TODAY,
        category: 'Ajuste de Saldo',
        accountId: BANK.id,
        tags: ['ajuste'],
        isFromInstallment: false,
        isRecurring: false,
        type: 'income',
        status: 'Recebido',
      },
    );
    assert.equal(await shownBalance(page, 'Banco'), 'R$ 1.000,00');
  });
});

describe('texts from the data', () => {
  test('a description that looks like markup is stored and shown as text and runs nothing', async (t) => {
    const markup = '<img src=x onerror=alert(1)>';
    const { page, watcher, dialogs } = await openApp(
      t,
      storedState({
        settings: {
          accounts: [{ ...WALLET, name: '<b>Carteira</b>' }, BANK],
          categories: { income: ['Vendas'], expense: ['<i>Casa</i>'] },
        },
        years: { 2025: {} },
      }),
    );

    await page.locator('button[title="Nova despesa"]').click();
    assert.deepEqual(
      await page.locator('#transactionAccount option').first().textContent(),
      '<b>Carteira</b> (Saldo: R$\u00A00,00)',
    );
    assert.equal(await page.locator('#category').inputValue(), '<i>Casa</i>');
    await page.locator('#description').fill(markup);
    await page.locator('#amount').fill('10,00');
    await page.locator('#tags').fill('<script>alert(2)</script>');
    await save(page, 'Transação adicionada!');

    const [saved] = (await stored(page))['2025'].Maio.expenses;
    assert.deepEqual([saved.description, saved.category, saved.tags], [markup, '<i>Casa</i>', ['<script>alert(2)</script>']]);
    const shown = row(page, 'expensesTable', markup);
    assert.equal(await shown.locator('td:first-child span.font-medium').textContent(), markup);

    await shown.locator('button[title="Editar"]').click();
    assert.equal((await form(page)).description, markup);
    await page.locator('#cancelModalButton').click();
    await shown.locator('button[title="Excluir"]').click();
    assert.equal(
      await page.locator('#confirmationMessage').textContent(),
      `Tem certeza que deseja excluir a transação "${markup}"?`,
    );

    assert.equal(
      await page.locator('body img, #monthContent script, #monthContent i:has-text("Casa"), #confirmationMessage b').count(),
      0,
      'no element was made from the data',
    );
    await page.clock.runFor(1000);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(watcher.problems, [], 'no request for "x"');
  });
});

describe('looks', () => {
  test('the transaction form in its modes, in both themes', async (t) => {
    const instance = recurringInstance({ id: 'id-inet', date: '2025-05-25' });
    const installment = {
      id: 'id-parc',
      debtId: 'debt-gone',
      isFromInstallment: true,
      installmentNumber: 3,
      description: 'Notebook (3/10)',
      amount: 420.5,
      date: '2025-05-12',
      category: 'Moradia',
      paymentStatus: 'Pago',
      accountId: BANK.id,
      tags: [],
    };
    const receivable = income({
      id: 'id-ar',
      description: 'Projeto Site',
      amount: 800,
      date: '2025-05-10',
      status: 'A Receber',
      tags: ['cliente-x'],
    });
    const years = { 2025: { Maio: { expenses: [instance, installment], income: [receivable] } } };
    const modes = [
      ['add', (page) => page.locator('button[title="Nova despesa"]').click()],
      ['receive', (page) => row(page, 'incomeTable', 'Projeto Site').locator('button[title="Editar"]').click()],
      ['payment', (page) => row(page, 'expensesTable', 'Internet Fibra').locator('button[title="Confirmar Pagamento"]').click()],
      ['locked', (page) => row(page, 'expensesTable', 'Notebook (3/10)').locator('button[title="Editar"]').click()],
    ];
    for (const theme of ['light', 'dark']) {
      const { page, watcher } = await openApp(t, storedState({ settings: { theme }, years }));
      for (const [mode, open] of modes) {
        await open(page);
        assert.equal(await isOpen(page, 'transactionModal'), true, `${theme} ${mode}`);
        await animationsDone(page);
        await saveScreenshot(page, `transaction-form-${mode}-${theme}`);
        await page.keyboard.press('Escape');
      }
      await page.evaluate(() => {
        document.getElementById('adjustmentAccountId').value = 'acc-2';
        document.getElementById('adjustmentAccountName').textContent = 'Banco';
        document.getElementById('currentSystemBalance').textContent = 'R$ 1.000,00';
        document.getElementById('balanceAdjustmentModal').style.display = 'flex';
      });
      await animationsDone(page);
      await saveScreenshot(page, `balance-adjustment-${theme}`);
      assert.deepEqual(watcher.problems, []);
    }
  });
});
