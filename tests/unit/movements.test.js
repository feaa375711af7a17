// Transfers between accounts: finding, validation, placement by date (month moves keep the
// id), the account choices of the window, and the window's save, edit and delete on the real
// main page with an in-memory IndexedDB. The clock stands on 20 May 2025.
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import { calculateAccountBalance } from '../../src/js/data/accounts.js';
import {
  MOVEMENT_MESSAGES,
  findMovementById,
  placeMovement,
  openMovementModal,
  openMovementModalForEdit,
  handleSaveMovement,
  confirmDeleteMovementHandler,
} from '../../src/js/data/movements.js';
import { validateMovement, movementAccountChoices } from '../../src/js/rules/movementRecord.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';
import { fullYear } from './support/month-records.js';

const NOW = new Date('2025-05-20T10:00:00');
const ACCOUNTS = [
  { id: 'acc-A', name: 'Banco', type: 'checking', balance: 500 },
  { id: 'acc-B', name: 'Corretora <i>1</i>', type: 'investment', balance: 0 },
  { id: 'acc-C', name: 'Carteira', type: 'cash', balance: 20 },
];
const settings = (accounts = ACCOUNTS) => ({
  currentYear: 2025,
  accounts: structuredClone(accounts),
  debts: [],
  recurringExpenses: [],
});
const movement = (fields) => ({
  id: 'mov-1',
  sourceAccountId: 'acc-A',
  destinationAccountId: 'acc-B',
  amount: 100,
  date: '2025-05-10',
  description: '',
  ...fields,
});

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  state.setAppData({ settings: settings() });
  state.setCurrentMonth('Maio');
  state.setCurrentYear(2025);
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const isShown = (element) => element.style.display === 'flex';
const submit = () => handleSaveMovement(new Event('submit', { cancelable: true }));
const heading = () => document.getElementById('movementModalTitle').textContent;
const choices = (select) => [...select.options].map((option) => `${option.value}|${option.textContent}|${option.disabled}`);

function fillForm({ source, destination, amount, date, description }) {
  if (source !== undefined) ui.sourceAccount.value = source;
  if (destination !== undefined) ui.destinationAccount.value = destination;
  if (amount !== undefined) ui.movementAmount.value = amount;
  if (date !== undefined) ui.movementDate.value = date;
  if (description !== undefined) ui.movementDescription.value = description;
}

// ---------------------------------------------------------------------------------------------
// Rules

describe('rules', () => {
  test('validation: missing fields, amounts that are none or not above 0, the same account twice', () => {
    const ok = { sourceAccountId: 'acc-A', destinationAccountId: 'acc-B', amount: 0.01, date: '2025-05-20' };
    const CASES = [
      [{}, null],
      [{ sourceAccountId: '' }, MOVEMENT_MESSAGES.invalidFields],
      [{ destinationAccountId: '' }, MOVEMENT_MESSAGES.invalidFields],
      [{ date: '' }, MOVEMENT_MESSAGES.invalidFields],
      [{ date: '2025-13-01' }, MOVEMENT_MESSAGES.invalidFields],
      [{ amount: 0 }, MOVEMENT_MESSAGES.invalidFields],
      [{ amount: -5 }, MOVEMENT_MESSAGES.invalidFields],
      [{ amount: Number.NaN }, MOVEMENT_MESSAGES.invalidFields],
      [{ destinationAccountId: 'acc-A' }, 'A conta de origem e destino não podem ser a mesma.'],
      [{ destinationAccountId: 'acc-A', amount: 0 }, 'Preencha todos os campos com valores válidos.'],
    ];
    for (const [change, expected] of CASES)
      assert.equal(validateMovement({ ...ok, ...change }), expected, JSON.stringify(change));
  });

  test('finding: the first with that id over the years in ascending order and the months in calendar order', () => {
    const later = movement({ amount: 1 });
    const earlier = movement({ amount: 2 });
    state.setAppData({
      settings: settings(),
      2026: fullYear({ Janeiro: { movements: [later] } }),
      2025: fullYear({ Dezembro: { movements: [earlier] } }),
    });
    assert.deepEqual(findMovementById('mov-1'), { movement: earlier, yearKey: '2025', monthName: 'Dezembro' });
    assert.equal(findMovementById('mov-1').movement, earlier, 'the stored record itself');
    assert.deepEqual(findMovementById('mov-2'), { movement: null, yearKey: null, monthName: null });
  });

  // [label, from, to, where it ends up, the ids left in the month it came from]
  const MOVES = [
    ['28/02 to 02/03 moves from Fevereiro to Março', '2025-02-28', '2025-03-02', ['2025', 'Março'], ['mov-other']],
    [
      '31/12 to 01/01 moves into the next year, created on the way',
      '2025-12-31',
      '2026-01-01',
      ['2026', 'Janeiro'],
      ['mov-other'],
    ],
    [
      'a date within its month goes to the end of the list',
      '2025-02-28',
      '2025-02-01',
      ['2025', 'Fevereiro'],
      ['mov-other', 'mov-1'],
    ],
  ];
  for (const [label, from, to, [toYear, toMonth], leftInOldMonth] of MOVES) {
    test(`placement: an edit from ${label}, keeping the id`, () => {
      state.setAppData({ settings: settings() });
      const previous = placeMovement(movement({ date: from }), null, createChangeLog());
      placeMovement(movement({ id: 'mov-other', date: from }), null, createChangeLog());
      const edited = movement({ date: to, amount: 70 });
      placeMovement(edited, previous, createChangeLog());
      assert.deepEqual(findMovementById('mov-1'), { movement: edited, yearKey: toYear, monthName: toMonth });
      assert.deepEqual(state.appData[toYear][toMonth].movements.at(-1), edited);
      assert.deepEqual(
        state.appData[previous.yearKey][previous.monthName].movements.map((m) => m.id),
        leftInOldMonth,
      );
    });
  }

  test('placement creates a missing month with its three lists and generates no recurring expense', () => {
    const template = {
      id: 'tpl',
      description: 'Aluguel',
      amount: 900,
      dueDay: 5,
      category: 'Moradia',
      startDate: '2020-01-01',
      endDate: null,
    };
    state.setAppData({ settings: { ...settings(), recurringExpenses: [template] } });
    placeMovement(movement({ date: '2027-08-09' }), null, createChangeLog());
    assert.deepEqual(state.appData['2027'], {
      Agosto: { income: [], expenses: [], movements: [movement({ date: '2027-08-09' })] },
    });
  });

  test('account choices: fewer than two accounts give the disabled notice; otherwise different accounts preselected', () => {
    const balanceOf = (id) => ({ 'acc-A': 1234.5, 'acc-B': -2, 'acc-C': 0 })[id];
    const notice = {
      options: [{ value: '', label: 'Cadastre 2 ou mais contas', disabled: true }],
      sourceId: '',
      destinationId: '',
    };
    assert.deepEqual(movementAccountChoices([], balanceOf), notice);
    assert.deepEqual(movementAccountChoices([ACCOUNTS[0]], balanceOf), notice);
    const { options, sourceId, destinationId } = movementAccountChoices(ACCOUNTS, balanceOf);
    assert.deepEqual(
      options.map((o) => o.label),
      ['Banco (R$\u00A01.234,50)', 'Corretora <i>1</i> (-R$\u00A02,00)', 'Carteira (R$\u00A00,00)'],
    );
    assert.deepEqual([sourceId, destinationId], ['acc-A', 'acc-B']);
    // Two records with the same id: the destination is the first account that differs.
    const twins = [ACCOUNTS[0], { ...ACCOUNTS[0], name: 'Cópia' }, ACCOUNTS[2]];
    assert.deepEqual(movementAccountChoices(twins, balanceOf).destinationId, 'acc-C');
  });
});

// ---------------------------------------------------------------------------------------------
// The window

describe('the transfer window', () => {
  test('a new transfer: today, different accounts preselected; saved in the month of its date, balances move', async () => {
    openMovementModal();
    assert.equal(isShown(ui.movementModalEl), true);
    assert.equal(heading(), 'Nova Movimentação');
    assert.equal(ui.movementDate.value, '2025-05-20');
    assert.deepEqual(choices(ui.sourceAccount), [
      'acc-A|Banco (R$\u00A0500,00)|false',
      'acc-B|Corretora <i>1</i> (R$\u00A00,00)|false',
      'acc-C|Carteira (R$\u00A020,00)|false',
    ]);
    assert.deepEqual([ui.sourceAccount.value, ui.destinationAccount.value], ['acc-A', 'acc-B']);

    fillForm({ amount: '100,00', date: '2026-02-03', description: '  PIX <b>investir</b> ' });
    await submit();
    const saved = await loadAppData();
    assert.deepEqual(saved['2026'].Fevereiro.movements, [
      {
        id: `mov-${NOW.getTime()}`,
        sourceAccountId: 'acc-A',
        destinationAccountId: 'acc-B',
        amount: 100,
        date: '2026-02-03',
        description: 'PIX <b>investir</b>',
      },
    ]);
    assert.deepEqual(
      [calculateAccountBalance('acc-A'), calculateAccountBalance('acc-B')],
      [400, 100],
      'a transfer dated next year counts at once',
    );
    assert.deepEqual(statusBar(), { text: 'Movimentação registrada!', error: false });
    assert.equal(isShown(ui.movementModalEl), false);
  });

  test('refusals leave the data and the window as they were', async () => {
    const CASES = [
      [
        'one account',
        () => {
          state.setAppData({ settings: settings([ACCOUNTS[0]]) });
          openMovementModal();
          fillForm({ amount: '10,00' });
        },
        MOVEMENT_MESSAGES.invalidFields,
      ],
      [
        'the same account twice',
        () => {
          openMovementModal();
          fillForm({ destination: 'acc-A', amount: '10,00' });
        },
        MOVEMENT_MESSAGES.sameAccount,
      ],
      [
        'amount 0,00',
        () => {
          openMovementModal();
          fillForm({ amount: '0,00' });
        },
        MOVEMENT_MESSAGES.invalidFields,
      ],
      [
        'no amount',
        () => {
          openMovementModal();
          fillForm({ amount: '' });
        },
        MOVEMENT_MESSAGES.invalidFields,
      ],
      [
        'no date',
        () => {
          openMovementModal();
          fillForm({ amount: '10,00', date: '' });
        },
        MOVEMENT_MESSAGES.invalidFields,
      ],
    ];
    for (const [label, prepare, message] of CASES) {
      state.setAppData({ settings: settings() });
      prepare();
      const before = structuredClone(state.appData);
      await submit();
      assert.deepEqual(statusBar(), { text: message, error: true }, label);
      assert.deepEqual(state.appData, before, label);
      assert.equal(isShown(ui.movementModalEl), true, `${label}: the window stays open`);
    }
    assert.equal(await loadAppData(), null, 'nothing was saved');
  });

  test('with a single account both choices read "Cadastre 2 ou mais contas", disabled', () => {
    state.setAppData({ settings: settings([ACCOUNTS[0]]) });
    openMovementModal();
    for (const select of [ui.sourceAccount, ui.destinationAccount]) {
      assert.deepEqual(choices(select), ['|Cadastre 2 ou mais contas|true']);
      assert.equal(select.value, '');
    }
  });

  test('edit: the form is filled; a new date moves it to that month with its id; a deleted side is left unselected', async () => {
    state.setAppData({
      settings: settings(),
      2025: fullYear({
        Fevereiro: {
          movements: [
            movement({ date: '2025-02-28', description: 'Reserva' }),
            movement({ id: 'mov-2', sourceAccountId: null, date: '2025-02-01' }),
          ],
        },
      }),
    });
    openMovementModalForEdit('mov-1');
    assert.equal(heading(), 'Editar Movimentação');
    assert.deepEqual(
      [
        ui.movementId.value,
        ui.sourceAccount.value,
        ui.destinationAccount.value,
        ui.movementAmount.value,
        ui.movementDate.value,
        ui.movementDescription.value,
      ],
      ['mov-1', 'acc-A', 'acc-B', '100,00', '2025-02-28', 'Reserva'],
    );

    fillForm({ date: '2025-03-02', destination: 'acc-C', amount: '80,00' });
    await submit();
    const saved = await loadAppData();
    assert.deepEqual(
      saved['2025'].Fevereiro.movements.map((m) => m.id),
      ['mov-2'],
    );
    assert.deepEqual(saved['2025'].Março.movements, [
      movement({ destinationAccountId: 'acc-C', amount: 80, date: '2025-03-02', description: 'Reserva' }),
    ]);
    assert.deepEqual(statusBar(), { text: 'Movimentação atualizada!', error: false });

    openMovementModalForEdit('mov-2');
    assert.deepEqual([ui.sourceAccount.selectedIndex, ui.sourceAccount.value, ui.destinationAccount.value], [-1, '', 'acc-B']);
    assert.equal(ui.movementDescription.value, '');
    await submit();
    assert.deepEqual(statusBar(), { text: MOVEMENT_MESSAGES.invalidFields, error: true }, 'a deleted side must be chosen again');
  });

  test('edit of a transfer that is gone: refused on opening, and on saving when it went while the window was open', async () => {
    openMovementModalForEdit('mov-none');
    assert.deepEqual(statusBar(), { text: 'Erro: Movimentação não encontrada.', error: true });
    assert.equal(isShown(ui.movementModalEl), false);

    state.setAppData({ settings: settings(), 2025: fullYear({ Maio: { movements: [movement()] } }) });
    openMovementModalForEdit('mov-1');
    state.appData['2025'].Maio.movements = [];
    const before = structuredClone(state.appData);
    await submit();
    assert.deepEqual(statusBar(), { text: MOVEMENT_MESSAGES.notFound, error: true });
    assert.deepEqual(state.appData, before, 'not stored again');
  });

  test('delete asks with the amount, then removes it from its month; a transfer gone meanwhile is reported', async () => {
    state.setAppData({
      settings: settings(),
      2025: fullYear({ Maio: { movements: [movement({ amount: 1234.5 }), movement({ id: 'mov-2' })] } }),
    });
    confirmDeleteMovementHandler('mov-1');
    assert.equal(ui.confirmationTitle.textContent, 'Confirmar Exclusão');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir a transferência de R$\u00A01.234,50? Ela ficará na Lixeira por 30 dias.',
    );
    assert.equal(await loadAppData(), null, 'nothing happens before the confirmation');
    const action = state.currentConfirmAction;
    await action();
    assert.deepEqual(
      (await loadAppData())['2025'].Maio.movements.map((m) => m.id),
      ['mov-2'],
    );
    assert.deepEqual(statusBar(), { text: 'Movimentação excluída com sucesso.', error: false });

    await action();
    assert.deepEqual(statusBar(), { text: 'Erro ao encontrar a movimentação para excluir.', error: true });
    assert.deepEqual(
      state.appData['2025'].Maio.movements.map((m) => m.id),
      ['mov-2'],
    );

    confirmDeleteMovementHandler('mov-none');
    assert.deepEqual(statusBar(), { text: MOVEMENT_MESSAGES.notFound, error: true });
  });

  test('a double submit stores the transfer once', async () => {
    openMovementModal();
    fillForm({ amount: '5,00' });
    await Promise.all([submit(), submit()]);
    assert.equal((await loadAppData())['2025'].Maio.movements.length, 1);
  });
});
