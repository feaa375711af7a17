// Recurring expenses: which months get an instance and on which day, at most one per template
// and month, the rebuilding of pending instances after a template change or removal (paid ones
// kept), and the template form's checks, on the real main page with an in-memory IndexedDB.
// The clock stands on 20 May 2025.
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { initializeAllMonthsForYear, initializeYearAndMonthStructure } from '../../src/js/data/dataManager.js';
import {
  openRecurringExpenseModal,
  handleSaveRecurringExpense,
  handleDeleteRecurringExpense,
  updateRecurringInstances,
  MESSAGES,
} from '../../src/js/data/recurring.js';
import { recurringDueDateInMonth } from '../../src/js/rules/recurringDueDate.js';
import { readRecurringTemplate } from '../../src/js/rules/recurringTemplate.js';
import { placeTransaction } from '../../src/js/data/transactions.js';
import { buildTransactionRecord } from '../../src/js/rules/transactionRecord.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-20T10:00:00');

const template = (fields) => ({
  id: 'tpl-1',
  description: 'Aluguel',
  amount: 1500,
  dueDay: 10,
  category: 'Moradia',
  startDate: '2025-01-01',
  endDate: null,
  ...fields,
});

function stateWith(templates, years = [2025]) {
  state.setAppData({
    settings: {
      currentYear: 2025,
      accounts: [],
      debts: [],
      categoryTypes: {},
      recurringExpenses: templates,
      categories: { income: ['Salário'], expense: ['Moradia', 'Internet', 'Compras Parceladas'] },
    },
  });
  for (const year of years) initializeAllMonthsForYear(year);
}

const instancesOf = (year, monthName, templateId = 'tpl-1') =>
  state.appData[String(year)][monthName].expenses.filter((entry) => entry.recurringExpenseId === templateId);
// { 'Janeiro': ['2025-01-31'], ... } for the months that hold instances of the template.
function datesByMonth(year, templateId = 'tpl-1') {
  const result = {};
  for (const monthName of months) {
    const dates = instancesOf(year, monthName, templateId).map((entry) => entry.date);
    if (dates.length > 0) result[monthName] = dates;
  }
  return result;
}

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

// ---------------------------------------------------------------------------------------------
// Generation

describe('the months of a template', () => {
  test('due day 31 from 15/01/2025: every month, on its last day when it has no 31st', () => {
    stateWith([template({ dueDay: 31, startDate: '2025-01-15' })]);
    assert.deepEqual(datesByMonth(2025), {
      Janeiro: ['2025-01-31'],
      Fevereiro: ['2025-02-28'],
      Março: ['2025-03-31'],
      Abril: ['2025-04-30'],
      Maio: ['2025-05-31'],
      Junho: ['2025-06-30'],
      Julho: ['2025-07-31'],
      Agosto: ['2025-08-31'],
      Setembro: ['2025-09-30'],
      Outubro: ['2025-10-31'],
      Novembro: ['2025-11-30'],
      Dezembro: ['2025-12-31'],
    });
  });

  const cases = [
    // [case, template fields, year, month index, expected due date]
    ['start after the due day: nothing in the start month', { startDate: '2025-03-20', dueDay: 10 }, 2025, 2, null],
    ['start after the due day: the next month', { startDate: '2025-03-20', dueDay: 10 }, 2025, 3, '2025-04-10'],
    ['start on the due day', { startDate: '2025-03-10', dueDay: 10 }, 2025, 2, '2025-03-10'],
    ['a month before the start', { startDate: '2025-03-10', dueDay: 10 }, 2025, 1, null],
    ['end 05/06, due day 20: June still', { endDate: '2025-06-05', dueDay: 20 }, 2025, 5, '2025-06-20'],
    ['end 05/06, due day 20: not July', { endDate: '2025-06-05', dueDay: 20 }, 2025, 6, null],
    ['day 29 in February of a leap year', { startDate: '2024-01-01', dueDay: 29 }, 2024, 1, '2024-02-29'],
    ['day 29 in February of a common year: the 28th', { dueDay: 29 }, 2025, 1, '2025-02-28'],
    ['day 31 in February of a leap year: the 29th', { startDate: '2024-01-01', dueDay: 31 }, 2024, 1, '2024-02-29'],
    [
      "day 31 starting on 30/04: April's last day is not before the start",
      { startDate: '2025-04-30', dueDay: 31 },
      2025,
      3,
      '2025-04-30',
    ],
    ["day 30 starting on 29/02/2024: that February's last day", { startDate: '2024-02-29', dueDay: 30 }, 2024, 1, '2024-02-29'],
    ['day 31 ending on 15/04: April still, on the 30th', { endDate: '2025-04-15', dueDay: 31 }, 2025, 3, '2025-04-30'],
    ['a later year', { startDate: '2025-12-05', dueDay: 1 }, 2026, 0, '2026-01-01'],
    ['no start date', { startDate: '' }, 2025, 4, null],
    ['a stored day outside 1 to 31', { dueDay: 32 }, 2025, 0, null],
  ];
  for (const [name, fields, year, monthIndex, expected] of cases) {
    test(name, () => assert.equal(recurringDueDateInMonth(template(fields), year, monthIndex), expected));
  }

  test('the instance copies the template and is pending, with no account', () => {
    stateWith([template({ startDate: '2025-03-20' })]);
    const [instance] = instancesOf(2025, 'Abril');
    assert.match(instance.id, /^id-\d+-[0-9a-z]+$/);
    assert.deepEqual(
      { ...instance, id: undefined },
      {
        id: undefined,
        recurringExpenseId: 'tpl-1',
        isRecurring: true,
        isFromInstallment: false,
        description: 'Aluguel',
        amount: 1500,
        date: '2025-04-10',
        category: 'Moradia',
        paymentStatus: 'Pendente',
      },
    );
    assert.deepEqual(datesByMonth(2025).Março, undefined);
  });

  test('preparing a month again adds nothing', () => {
    stateWith([template(), template({ id: 'tpl-2', dueDay: 15 })]);
    initializeAllMonthsForYear(2025);
    initializeYearAndMonthStructure(2025, 'Maio');
    for (const monthName of months) {
      assert.equal(instancesOf(2025, monthName).length, 1, monthName);
      assert.equal(instancesOf(2025, monthName, 'tpl-2').length, 1, monthName);
    }
  });

  test('an instance paid with a date in the next month still belongs to its month: no second one anywhere', () => {
    stateWith([template(), template({ id: 'tpl-2', dueDay: 15 })]);
    // Paid through the form with a date in June: the May instance moves to June, keeping its due date.
    const mayInstance = instancesOf(2025, 'Maio')[0];
    const paid = buildTransactionRecord(
      mayInstance,
      {
        type: 'expense',
        description: 'Aluguel',
        amountText: '',
        date: '2025-06-02',
        category: 'Moradia',
        accountId: 'acc-1',
        tagsText: '',
        paymentStatus: 'Pago',
        amountLocked: true,
        categoryLocked: true,
        dateLocked: false,
      },
      'unused',
    );
    assert.equal(paid.recurringDueDate, '2025-05-10');
    placeTransaction(paid, 'expense', { yearKey: '2025', monthName: 'Maio', type: 'expense' }, createChangeLog());

    const byStatus = (monthName) =>
      instancesOf(2025, monthName)
        .map((entry) => `${entry.date} ${entry.paymentStatus}`)
        .sort();
    // Every way a month is prepared again: a year, one month, a template change.
    for (const prepare of [
      () => initializeAllMonthsForYear(2025),
      () => initializeYearAndMonthStructure(2025, 'Maio'),
      () => updateRecurringInstances(createChangeLog()),
    ]) {
      prepare();
      assert.deepEqual(byStatus('Maio'), []);
      assert.deepEqual(byStatus('Junho'), ['2025-06-02 Pago', '2025-06-10 Pendente']);
      assert.equal(instancesOf(2025, 'Maio', 'tpl-2').length, 1, 'other templates keep their instance');
    }

    // Paid back into its own month (an edit of the date), it is simply its month's instance.
    const back = buildTransactionRecord(
      paid,
      {
        type: 'expense',
        description: 'Aluguel',
        amountText: '',
        date: '2025-05-30',
        category: 'Moradia',
        accountId: 'acc-1',
        tagsText: '',
        paymentStatus: 'Pago',
        amountLocked: true,
        categoryLocked: true,
        dateLocked: false,
      },
      'unused',
    );
    placeTransaction(back, 'expense', { yearKey: '2025', monthName: 'Junho', type: 'expense' }, createChangeLog());
    initializeAllMonthsForYear(2025);
    assert.deepEqual(byStatus('Maio'), ['2025-05-30 Pago']);
    assert.deepEqual(byStatus('Junho'), ['2025-06-10 Pendente']);
  });

  test('duplicates already in stored data are left alone', () => {
    stateWith([template()]);
    // An instance moved by an older payment, without its due date: June counts it as its own.
    const mayInstance = instancesOf(2025, 'Maio')[0];
    Object.assign(mayInstance, { paymentStatus: 'Pago', date: '2025-06-02' });
    state.appData['2025'].Maio.expenses.splice(state.appData['2025'].Maio.expenses.indexOf(mayInstance), 1);
    state.appData['2025'].Junho.expenses.push(mayInstance);
    initializeAllMonthsForYear(2025);
    assert.equal(instancesOf(2025, 'Maio').length, 1);
    assert.equal(instancesOf(2025, 'Junho').length, 2);
  });
});

// ---------------------------------------------------------------------------------------------
// The template form

function fillForm(fields) {
  const values = {
    description: 'Aluguel',
    amount: '1.500,00',
    dueDay: '10',
    category: 'Moradia',
    startDate: '2025-01-01',
    endDate: '',
    ...fields,
  };
  ui.recurringExpenseDescription.value = values.description;
  ui.recurringExpenseAmount.value = values.amount;
  // The field's own limits are bypassed by setting the value from the script.
  ui.recurringExpenseDueDay.value = values.dueDay;
  ui.recurringExpenseCategory.value = values.category;
  ui.recurringExpenseStartDate.value = values.startDate;
  ui.recurringExpenseEndDate.value = values.endDate;
}

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const isShown = (modalEl) => modalEl.style.display === 'flex';
const submit = () => handleSaveRecurringExpense(new Event('submit', { cancelable: true }));

describe('template form', () => {
  test('reading the fields: the kept values, and refusals with their message', () => {
    const ok = readRecurringTemplate({
      description: ' Luz ',
      amount: '1.234,56',
      dueDay: '7',
      category: 'Luz',
      startDate: '2025-02-01',
      endDate: '',
    });
    assert.deepEqual(ok, {
      template: { description: 'Luz', amount: 1234.56, dueDay: 7, category: 'Luz', startDate: '2025-02-01', endDate: null },
    });
    const base = { description: 'Luz', amount: '10,00', dueDay: '7', category: 'Luz', startDate: '2025-02-01', endDate: '' };
    const refusals = [
      [{ amount: '0,00' }, MESSAGES.invalidFields],
      [{ amount: '' }, MESSAGES.invalidFields],
      [{ dueDay: '0' }, MESSAGES.invalidFields],
      [{ dueDay: '32' }, MESSAGES.invalidFields],
      [{ dueDay: '' }, MESSAGES.invalidFields],
      [{ description: '   ' }, MESSAGES.invalidFields],
      [{ startDate: '' }, MESSAGES.invalidFields],
      [{ endDate: '2025-01-31' }, MESSAGES.endBeforeStart],
    ];
    for (const [change, message] of refusals) {
      assert.deepEqual(readRecurringTemplate({ ...base, ...change }), { error: message }, JSON.stringify(change));
    }
    assert.equal(
      readRecurringTemplate({ ...base, endDate: '2025-02-01' }).template.endDate,
      '2025-02-01',
      'ending on the start day',
    );
  });

  test('bad input is refused on the form with nothing changed and the window open', async () => {
    stateWith([template()]);
    const before = structuredClone(state.appData);
    for (const [fields, message] of [
      [{ amount: '0,00' }, MESSAGES.invalidFields],
      [{ dueDay: '45' }, MESSAGES.invalidFields],
      [{ dueDay: '-3' }, MESSAGES.invalidFields],
      [{ endDate: '2024-12-31' }, MESSAGES.endBeforeStart],
    ]) {
      openRecurringExpenseModal(null);
      fillForm(fields);
      await submit();
      assert.deepEqual(statusBar(), { text: message, error: true }, JSON.stringify(fields));
      assert.ok(isShown(ui.recurringExpenseModalEl));
    }
    assert.deepEqual(state.appData, before);
    assert.equal(await loadAppData(), null, 'nothing saved');
  });

  test('a new template: instances in every prepared month from its start, saved, window closed', async () => {
    stateWith([], [2025, 2026]);
    openRecurringExpenseModal(null);
    assert.equal(ui.recurringExpenseModalTitle.textContent, 'Nova Conta Recorrente');
    assert.equal(ui.recurringExpenseStartDate.value, '2025-05-20', 'today');
    assert.deepEqual(
      [...ui.recurringExpenseCategory.options].map((option) => option.value),
      ['Moradia', 'Internet', 'Compras Parceladas'],
    );
    fillForm({
      description: 'Internet Fibra',
      amount: '120,00',
      dueDay: '5',
      category: 'Internet',
      startDate: '2025-05-20',
      endDate: '2026-02-10',
    });
    await submit();

    assert.deepEqual(statusBar(), { text: MESSAGES.added, error: false });
    assert.equal(isShown(ui.recurringExpenseModalEl), false);
    const [stored] = state.appData.settings.recurringExpenses;
    assert.deepEqual(
      { ...stored, id: undefined },
      {
        id: undefined,
        description: 'Internet Fibra',
        amount: 120,
        dueDay: 5,
        category: 'Internet',
        startDate: '2025-05-20',
        endDate: '2026-02-10',
      },
    );
    assert.deepEqual(Object.values(datesByMonth(2025, stored.id)).flat(), [
      '2025-06-05',
      '2025-07-05',
      '2025-08-05',
      '2025-09-05',
      '2025-10-05',
      '2025-11-05',
      '2025-12-05',
    ]);
    assert.deepEqual(Object.values(datesByMonth(2026, stored.id)).flat(), ['2026-01-05', '2026-02-05']);
    assert.deepEqual(
      (await loadAppData())['2025'].Junho.expenses.map((entry) => entry.date),
      ['2025-06-05'],
    );
  });

  test('a changed template rebuilds the pending instances and keeps the paid one', async () => {
    stateWith([template()], [2025, 2026]);
    const march = instancesOf(2025, 'Março')[0];
    Object.assign(march, { paymentStatus: 'Pago', accountId: 'acc-1', type: 'expense' });
    const paidMarch = structuredClone(march);

    openRecurringExpenseModal('tpl-1');
    assert.equal(ui.recurringExpenseModalTitle.textContent, 'Editar Conta Recorrente');
    assert.equal(ui.recurringExpenseAmount.value, '1.500,00');
    assert.equal(ui.recurringExpenseEndDate.value, '');
    ui.recurringExpenseAmount.value = '1.650,00';
    ui.recurringExpenseDueDay.value = '12';
    await submit();

    assert.deepEqual(statusBar(), { text: MESSAGES.updated, error: false });
    assert.deepEqual(state.appData.settings.recurringExpenses, [template({ amount: 1650, dueDay: 12 })]);
    assert.deepEqual(instancesOf(2025, 'Março'), [paidMarch], 'March keeps only its paid instance');
    for (const [year, monthName] of [
      [2025, 'Janeiro'],
      [2025, 'Dezembro'],
      [2026, 'Julho'],
    ]) {
      assert.deepEqual(
        instancesOf(year, monthName).map((entry) => [entry.amount, entry.date.slice(8), entry.paymentStatus]),
        [[1650, '12', 'Pendente']],
        `${monthName} ${year}`,
      );
    }
  });

  test('a template deleted while its window was open is not saved again', async () => {
    stateWith([template()]);
    openRecurringExpenseModal('tpl-1');
    state.appData.settings.recurringExpenses = [];
    await submit();
    assert.deepEqual(statusBar(), { text: MESSAGES.notFound, error: true });
    assert.deepEqual(state.appData.settings.recurringExpenses, []);
    assert.ok(isShown(ui.recurringExpenseModalEl));
  });

  test('an edit saved while a deletion before it is still saving changes the template it was opened on', async () => {
    stateWith([template(), template({ id: 'tpl-2', description: 'Outra' })]);
    handleDeleteRecurringExpense('tpl-1');
    const deletion = state.currentConfirmAction();
    openRecurringExpenseModal('tpl-2');
    ui.recurringExpenseAmount.value = '99,00';
    await Promise.all([deletion, submit()]);
    const expected = [template({ id: 'tpl-2', description: 'Outra', amount: 99 })];
    assert.deepEqual(state.appData.settings.recurringExpenses, expected);
    assert.deepEqual((await loadAppData()).settings.recurringExpenses, expected);
  });

  test('deleting asks first, then removes the pending instances in every year and keeps the paid ones', async () => {
    stateWith([template({ description: '<i>Aluguel</i>' }), template({ id: 'tpl-2', description: 'Outra' })], [2025, 2026]);
    const paid = instancesOf(2025, 'Fevereiro')[0];
    paid.paymentStatus = 'Conciliado';

    handleDeleteRecurringExpense('tpl-1');
    assert.equal(ui.confirmationTitle.textContent, 'Excluir Conta Recorrente');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir "<i>Aluguel</i>"? Isso removerá TODAS as despesas futuras ligadas a ela.',
    );
    assert.equal(ui.confirmationMessage.querySelector('i'), null, 'the description is text');
    assert.equal(state.appData.settings.recurringExpenses.length, 2, 'nothing removed before confirming');

    await state.currentConfirmAction();
    assert.deepEqual(
      state.appData.settings.recurringExpenses.map((stored) => stored.id),
      ['tpl-2'],
    );
    assert.deepEqual(datesByMonth(2025), { Fevereiro: ['2025-02-10'] });
    assert.deepEqual(datesByMonth(2026), {});
    assert.equal(instancesOf(2026, 'Março', 'tpl-2').length, 1, 'the other template keeps its instances');
    assert.deepEqual(statusBar(), { text: MESSAGES.deleted, error: false });
    const saved = await loadAppData();
    assert.deepEqual(
      saved['2025'].Fevereiro.expenses
        .filter((entry) => entry.recurringExpenseId === 'tpl-1')
        .map((entry) => entry.paymentStatus),
      ['Conciliado'],
    );
  });
});
