// The trash: each kind of deletion put in the trash and restored gives back the state it was
// deleted from (balances included), the refusals and the sensible restores when the state has
// changed since, the purge by age, and states and backups without a trash.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { months } from '../../src/js/core/config.js';
import * as state from '../../src/js/data/state.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import { calculateAccountBalance } from '../../src/js/data/accountFigures.js';
import { calculateTotalLiabilities } from '../../src/js/data/debts.js';
import { deleteDebtFromData } from '../../src/js/rules/debtDeletion.js';
import { deleteCardFromData } from '../../src/js/rules/cardDeletion.js';
import { findUnreadablePart } from '../../src/js/rules/stateLayout.js';
import { findBackupProblem } from '../../src/js/rules/backupFile.js';
import {
  TRASH_MESSAGES,
  describeTrashItem,
  emptyTrash,
  isExpiredTrashItem,
  moveEntryToTrash,
  moveMovementToTrash,
  purgeTrash,
  putInTrash,
  restoreFromTrash,
  trashItems,
  goneAccountsOf,
} from '../../src/js/rules/trash.js';

const NOW = new Date('2025-06-15T12:00:00Z');
const DAY = 24 * 60 * 60 * 1000;
const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));

const installment = (id, number, date, paymentStatus, extra = {}) => ({
  id,
  debtId: 'd1',
  description: `Geladeira (${number}/4)`,
  amount: 250,
  date,
  category: 'Compras Parceladas',
  accountId: 'acc-1',
  paymentStatus,
  isFromInstallment: true,
  installmentNumber: number,
  ...extra,
});

// Two accounts, two cards, a card debt with a paid, a pending, an amortization-settled
// installment and an amortization, a boleto debt, entries and a transfer.
function fixture() {
  const data = {
    settings: {
      currentYear: 2025,
      accounts: [
        { id: 'acc-1', name: 'Conta', type: 'checking', balance: 1000 },
        { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 50 },
      ],
      creditCards: [
        { id: 'cc-1', name: 'Roxo', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 5000 },
        { id: 'cc-2', name: 'Azul', lastFour: '9876', closingDay: 1, dueDay: 8, limit: 800 },
      ],
      debts: [
        { id: 'd0', description: 'Curso', creditCardId: 'cc-2', totalInstallments: 1, installmentAmount: 90, totalAmount: 90 },
        {
          id: 'd1',
          description: 'Geladeira',
          creditCardId: 'cc-1',
          totalInstallments: 4,
          installmentAmount: 250,
          totalAmount: 1000,
        },
      ],
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
    },
    trash: [],
    2025: emptyYear(),
  };
  const year = data[2025];
  year.Março.income.push({
    id: 'inc-1',
    description: 'Salário',
    amount: 3000,
    date: '2025-03-05',
    category: 'Salário',
    accountId: 'acc-1',
    status: 'Recebido',
  });
  year.Março.expenses.push(
    // Paid entries carry the day they were paid, which comes back with them.
    {
      id: 'exp-1',
      description: 'Aluguel',
      amount: 1200,
      date: '2025-03-10',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
      paidDate: '2025-03-09',
    },
    installment('i1', 1, '2025-03-10', 'Pago', { paidDate: '2025-03-08' }),
    {
      id: 'exp-2',
      description: 'Luz',
      amount: 80.5,
      date: '2025-03-12',
      category: 'Moradia',
      accountId: 'acc-2',
      paymentStatus: 'Pendente',
    },
  );
  year.Março.movements.push(
    {
      id: 'mov-1',
      sourceAccountId: 'acc-1',
      destinationAccountId: 'acc-2',
      amount: 300,
      date: '2025-03-15',
      description: 'Reserva',
    },
    { id: 'mov-2', sourceAccountId: 'acc-2', destinationAccountId: 'acc-1', amount: 20, date: '2025-03-16', description: '' },
  );
  year.Abril.expenses.push(
    {
      id: 'am-1',
      debtId: 'd1',
      description: 'Amortização',
      amount: 250,
      date: '2025-04-02',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
      isAmortization: true,
    },
    installment('i2', 2, '2025-04-10', 'Pendente'),
    {
      id: 'exp-3',
      description: 'Água',
      amount: 40,
      date: '2025-04-11',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
    },
  );
  year.Maio.expenses.push(installment('i3', 3, '2025-05-10', 'Pendente'));
  // The amortization brought the last installment to 0.
  year.Junho.expenses.push(installment('i4', 4, '2025-06-10', 'Pago', { amount: 0, settledByAmortization: 'am-1' }));
  return data;
}

// Every figure the page shows that a deletion and its restore could change.
function figures(data) {
  state.setAppData(data);
  return {
    balances: data.settings.accounts.map((account) => calculateAccountBalance(account.id)),
    liabilities: calculateTotalLiabilities(),
  };
}

const entryPlace = (list, monthName, id) => ({ list, yearKey: '2025', monthName, id });
const DELETIONS = [
  ['an income entry', (data, log) => moveEntryToTrash(data, entryPlace('income', 'Março', 'inc-1'), log, NOW)],
  ['an expense entry between others', (data, log) => moveEntryToTrash(data, entryPlace('expenses', 'Março', 'exp-2'), log, NOW)],
  ['a transfer', (data, log) => moveMovementToTrash(data, { yearKey: '2025', monthName: 'Março', id: 'mov-1' }, log, NOW)],
  ['a debt with paid, pending and settled installments and an amortization', (data, log) => deleteDebtFromData(data, 'd1', log)],
  ['a card with a debt on it', (data, log) => deleteCardFromData(data, 'cc-1', log)],
];

// Deletes through `remove` and gives the state as stored then (a structured clone, as the
// database keeps it), with the id of the trash item.
function deleted(remove) {
  const data = fixture();
  const log = createChangeLog();
  assert.ok(remove(data, log));
  assert.equal(data.trash.length, 1);
  return { data: structuredClone(data), trashId: data.trash[0].id };
}

describe('delete, reload, restore', () => {
  beforeEach(() => state.setAppData({}));

  for (const [name, remove] of DELETIONS) {
    test(`${name} comes back exactly as it was`, () => {
      const before = fixture();
      const figuresBefore = figures(structuredClone(before));
      const { data, trashId } = deleted(remove);
      assert.notDeepEqual(data, before, 'the deletion changed the state');

      const log = createChangeLog();
      const outcome = restoreFromTrash(data, trashId, log);
      assert.equal(outcome.refusal, undefined);
      assert.deepEqual(data, before);
      assert.deepEqual(figures(data), figuresBefore);

      // Taken back (a failed save or an undo), the restore leaves the state as the deletion left it.
      const afterDelete = deleted(remove).data;
      log.undo();
      assert.deepEqual(
        { ...data, trash: data.trash.map(({ id, deletedAt, ...rest }) => rest) },
        { ...afterDelete, trash: afterDelete.trash.map(({ id, deletedAt, ...rest }) => rest) },
      );
      // Made again (a redo), it gives back the state before the deletion.
      log.redo();
      assert.deepEqual(data, before);
    });
  }

  test("a debt's deletion keeps the balances and the paid entries; its restore counts nothing twice", () => {
    const before = figures(fixture());
    const { data } = deleted(DELETIONS[3][1]);
    const afterDelete = figures(data);
    assert.deepEqual(afterDelete.balances, before.balances);
    assert.equal(afterDelete.liabilities, 0);
    const kept = data[2025].Março.expenses.find((entry) => entry.id === 'i1');
    assert.deepEqual([kept.debtId, kept.isFromInstallment], [undefined, false]);
    restoreFromTrash(data, data.trash[0].id, createChangeLog());
    assert.deepEqual(figures(data), before);
    const ids = months.flatMap((name) => data[2025][name].expenses.map((entry) => entry.id));
    assert.equal(new Set(ids).size, ids.length, 'no entry twice');
  });

  test('what the window lists of each kind', () => {
    const rows = DELETIONS.map(([, remove]) => describeTrashItem(deleted(remove).data.trash[0]));
    assert.deepEqual(rows, [
      { kind: 'Receita', description: 'Salário', amount: 3000 },
      { kind: 'Despesa', description: 'Luz', amount: 80.5 },
      { kind: 'Transferência', description: 'Reserva', amount: 300 },
      { kind: 'Parcelamento', description: 'Geladeira', amount: 1000 },
      { kind: 'Cartão de crédito', description: 'Roxo', amount: 5000 },
    ]);
  });
});

describe('restores when the state changed since the deletion', () => {
  const byId = (data, id) => months.flatMap((name) => data[2025][name].expenses).find((entry) => entry.id === id);

  const REFUSALS = [
    ['its account was deleted', 0, (data) => data.settings.accounts.splice(0, 1), TRASH_MESSAGES.accountGone],
    [
      'an entry with its id exists',
      1,
      (data) => data[2025].Julho.expenses.push({ id: 'exp-2', amount: 1 }),
      TRASH_MESSAGES.entryExists,
    ],
    [
      "its year is outside the app's years",
      1,
      (data) => {
        data.trash[0].yearKey = '1850';
      },
      TRASH_MESSAGES.yearOutside('1850'),
    ],
    [
      'its amount is beyond the limit (an edited backup)',
      0,
      (data) => {
        data.trash[0].entry.amount = 1e15;
      },
      TRASH_MESSAGES.beyondLimit,
    ],
    ['a transfer account was deleted', 2, (data) => data.settings.accounts.splice(1, 1), TRASH_MESSAGES.accountGone],
    [
      'a transfer with its id exists',
      2,
      (data) => data[2025].Maio.movements.push({ id: 'mov-1', amount: 5 }),
      TRASH_MESSAGES.movementExists,
    ],
    ['a debt with its id exists', 3, (data) => data.settings.debts.push({ id: 'd1' }), TRASH_MESSAGES.debtExists],
    [
      'one of its installments is back in the ledger',
      3,
      (data) => data[2025].Maio.expenses.push({ id: 'i3', amount: 250 }),
      TRASH_MESSAGES.installmentExists,
    ],
    ["its installments' account was deleted", 3, (data) => data.settings.accounts.splice(0, 1), TRASH_MESSAGES.accountGone],
    ['a card with its id exists', 4, (data) => data.settings.creditCards.push({ id: 'cc-1' }), TRASH_MESSAGES.cardExists],
    [
      'the item cannot be read',
      0,
      (data) => {
        delete data.trash[0].entry;
      },
      TRASH_MESSAGES.unreadable,
    ],
  ];
  for (const [name, deletion, change, message] of REFUSALS) {
    test(`refused when ${name}, changing nothing`, () => {
      const { data, trashId } = deleted(DELETIONS[deletion][1]);
      change(data);
      const unchanged = structuredClone(data);
      const log = createChangeLog();
      assert.deepEqual(restoreFromTrash(data, trashId, log), { refusal: message });
      assert.ok(log.isEmpty());
      assert.deepEqual(data, unchanged);
    });
  }

  test('an item whose account was deleted comes back on the account the user picks instead', () => {
    const CASES = [
      // [deletion, gone account, what the restore is asked, where the item comes back, its accounts then]
      [
        1,
        'acc-2',
        { 'acc-2': 'acc-1' },
        (data) => data[2025].Março.expenses.find((entry) => entry.id === 'exp-2'),
        (entry) => [entry.accountId],
      ],
      [
        2,
        'acc-2',
        { 'acc-2': 'acc-3' },
        (data) => data[2025].Março.movements.find((entry) => entry.id === 'mov-1'),
        (movement) => [movement.sourceAccountId, movement.destinationAccountId],
      ],
      [3, 'acc-1', { 'acc-1': 'acc-3' }, (data) => byId(data, 'i3'), (entry) => [entry.accountId]],
    ];
    for (const [deletion, goneId, replacements, restoredOf, accountsOf] of CASES) {
      const { data, trashId } = deleted(DELETIONS[deletion][1]);
      data.settings.accounts = data.settings.accounts.filter((account) => account.id !== goneId);
      data.settings.accounts.push({ id: 'acc-3', name: 'Nova', type: 'checking', balance: 0 });
      const [item] = data.trash;
      assert.deepEqual(
        goneAccountsOf(data, item).map((account) => account.id),
        [goneId],
        DELETIONS[deletion][0],
      );
      const kept = structuredClone(item);
      const { item: restored } = restoreFromTrash(data, trashId, createChangeLog(), replacements);
      assert.ok(restored, DELETIONS[deletion][0]);
      assert.equal(
        accountsOf(restoredOf(data)).includes(goneId),
        false,
        `${DELETIONS[deletion][0]}: no longer on the deleted account`,
      );
      assert.equal(
        accountsOf(restoredOf(data)).includes(replacements[goneId]),
        true,
        `${DELETIONS[deletion][0]}: on the one picked`,
      );
      assert.deepEqual(kept, structuredClone(item), 'the trash item itself was not changed before it left');
    }
  });

  test('a replacement is refused when it names no account, would make a transfer from an account to itself, or replaces one still there', () => {
    const { data, trashId } = deleted(DELETIONS[2][1]);
    data.settings.accounts.splice(1, 1); // acc-2, the destination, is gone
    const unchanged = structuredClone(data);
    const CASES = [
      [{}, TRASH_MESSAGES.accountGone],
      [{ 'acc-2': '' }, TRASH_MESSAGES.accountGone],
      [{ 'acc-2': 'acc-9' }, TRASH_MESSAGES.accountGone],
      [{ 'acc-2': 'acc-1' }, TRASH_MESSAGES.sameAccounts],
      [{ 'acc-1': 'acc-9' }, TRASH_MESSAGES.accountGone],
    ];
    for (const [replacements, message] of CASES) {
      const log = createChangeLog();
      assert.deepEqual(restoreFromTrash(data, trashId, log, replacements), { refusal: message }, JSON.stringify(replacements));
      assert.ok(log.isEmpty());
      assert.deepEqual(data, unchanged);
    }
    assert.deepEqual(goneAccountsOf(data, data.trash[0]), [{ id: 'acc-2', role: 'destination' }]);
  });

  test('an item no longer in the trash is refused', () => {
    assert.deepEqual(restoreFromTrash(fixture(), 'trash-1-0', createChangeLog()), { refusal: TRASH_MESSAGES.gone });
  });

  test('an entry whose category was deleted comes back with it, as entries keep a deleted category', () => {
    const { data, trashId } = deleted(DELETIONS[1][1]);
    data.settings.categories.expense = ['Compras Parceladas'];
    restoreFromTrash(data, trashId, createChangeLog());
    assert.equal(data[2025].Março.expenses[2].category, 'Moradia');
  });

  test('an entry whose year bucket is gone gets its month back', () => {
    const { data, trashId } = deleted(DELETIONS[0][1]);
    delete data[2025];
    restoreFromTrash(data, trashId, createChangeLog());
    assert.deepEqual(data[2025].Março, { income: [fixture()[2025].Março.income[0]], expenses: [], movements: [] });
  });

  test('a debt whose card was deleted since comes back without the card', () => {
    const { data, trashId } = deleted(DELETIONS[3][1]);
    data.settings.creditCards.splice(0, 1);
    restoreFromTrash(data, trashId, createChangeLog());
    assert.deepEqual(
      data.settings.debts.map((debt) => [debt.id, debt.creditCardId]),
      [
        ['d0', 'cc-2'],
        ['d1', null],
      ],
    );
  });

  test('a debt whose paid installment was deleted since gets back the rest, not that one', () => {
    const { data, trashId } = deleted(DELETIONS[3][1]);
    data[2025].Março.expenses.splice(1, 1);
    const balancesBefore = figures(data).balances;
    restoreFromTrash(data, trashId, createChangeLog());
    assert.equal(byId(data, 'i1'), undefined);
    assert.deepEqual(
      ['i2', 'i3', 'i4'].map((id) => byId(data, id)?.debtId),
      ['d1', 'd1', 'd1'],
    );
    assert.equal(byId(data, 'am-1').isAmortization, true);
    assert.deepEqual(figures(data).balances, balancesBefore);
  });

  test('a debt whose kept paid installment or amortization changed its amount since is refused until it is put back', () => {
    for (const id of ['i1', 'am-1']) {
      const { data, trashId } = deleted(DELETIONS[3][1]);
      const kept = byId(data, id);
      const amount = kept.amount;
      kept.amount = amount + 10;
      const before = structuredClone(data);
      assert.deepEqual(restoreFromTrash(data, trashId, createChangeLog()), { refusal: TRASH_MESSAGES.keptEntryChanged }, id);
      assert.deepEqual(data, before, `${id}: a refusal changes nothing`);
      byId(data, id).amount = amount;
      assert.equal(restoreFromTrash(data, trashId, createChangeLog()).refusal, undefined, id);
      assert.equal(byId(data, id).debtId, 'd1', id);
    }
  });

  test('a debt whose kept paid installment is in the trash too waits for it; then both come back linked', () => {
    const { data, trashId } = deleted(DELETIONS[3][1]);
    moveEntryToTrash(data, entryPlace('expenses', 'Março', 'i1'), createChangeLog(), NOW);
    const entryItem = data.trash.find((item) => item.kind === 'entry').id;
    const before = structuredClone(data);
    assert.deepEqual(restoreFromTrash(data, trashId, createChangeLog()), { refusal: TRASH_MESSAGES.keptEntryInTrash });
    assert.deepEqual(data, before, 'a refusal changes nothing');
    restoreFromTrash(data, entryItem, createChangeLog());
    restoreFromTrash(data, trashId, createChangeLog());
    assert.deepEqual(data, fixture());
  });

  test('a paid installment moved to another month since is linked again where it is', () => {
    const { data, trashId } = deleted(DELETIONS[3][1]);
    const [moved] = data[2025].Março.expenses.splice(1, 1);
    data[2025].Julho.expenses.push(moved);
    restoreFromTrash(data, trashId, createChangeLog());
    assert.deepEqual([data[2025].Julho.expenses[0].debtId, data[2025].Julho.expenses[0].isFromInstallment], ['d1', true]);
  });

  test('a debt and its card both deleted get back their link whichever is restored first', () => {
    const deleteDebt = (data, log) => deleteDebtFromData(data, 'd1', log);
    const deleteCard = (data, log) => deleteCardFromData(data, 'cc-1', log);
    const ORDERS = [
      // [deleted first, then, restored first]
      ['debt, card; debt first', deleteDebt, deleteCard, 'debt'],
      ['debt, card; card first', deleteDebt, deleteCard, 'card'],
      ['card, debt; debt first', deleteCard, deleteDebt, 'debt'],
      ['card, debt; card first', deleteCard, deleteDebt, 'card'],
    ];
    for (const [label, first, second, restoredFirst] of ORDERS) {
      const data = fixture();
      const figuresBefore = figures(structuredClone(data));
      const log = createChangeLog();
      first(data, log);
      second(data, log);
      const stored = structuredClone(data);
      const itemOf = (kind) => stored.trash.find((item) => item.kind === kind).id;
      const [one, other] = restoredFirst === 'debt' ? [itemOf('debt'), itemOf('card')] : [itemOf('card'), itemOf('debt')];
      restoreFromTrash(stored, one, createChangeLog());
      restoreFromTrash(stored, other, createChangeLog());
      assert.deepEqual(stored.settings.debts.find((debt) => debt.id === 'd1').creditCardId, 'cc-1', label);
      assert.deepEqual(figures(stored), figuresBefore, label);
    }
  });

  test('a card gets back only the debts still without a card', () => {
    const { data, trashId } = deleted(DELETIONS[4][1]);
    data.settings.debts.push({ id: 'd2', creditCardId: null });
    data.settings.debts[1].creditCardId = 'cc-2';
    restoreFromTrash(data, trashId, createChangeLog());
    assert.deepEqual(
      data.settings.debts.map((debt) => debt.creditCardId),
      ['cc-2', 'cc-2', null],
    );
  });
});

describe('purge and emptying', () => {
  const itemDeleted = (msAgo) => ({
    id: `trash-${msAgo}`,
    kind: 'movement',
    deletedAt: new Date(NOW.getTime() - msAgo).toISOString(),
    yearKey: '2025',
    monthName: 'Março',
    index: 0,
    movement: { id: `m-${msAgo}`, amount: 1 },
  });

  test('items deleted over 30 days ago and unreadable items go; the rest stays', () => {
    const CASES = [
      ['just deleted', itemDeleted(0), false],
      ['29 days ago', itemDeleted(29 * DAY), false],
      ['exactly 30 days ago', itemDeleted(30 * DAY), false],
      ['30 days and a millisecond ago', itemDeleted(30 * DAY + 1), true],
      ['45 days ago', itemDeleted(45 * DAY), true],
      ['dated after now (a clock set back)', itemDeleted(-DAY), false],
      ['without a date', { ...itemDeleted(0), deletedAt: 'ontem' }, true],
      ['of an unknown kind', { ...itemDeleted(0), kind: 'conta' }, true],
      ['not a record', 'lixo', true],
    ];
    for (const [name, item, expired] of CASES) assert.equal(isExpiredTrashItem(item, NOW), expired, name);

    const data = { trash: CASES.map(([, item]) => item) };
    const log = createChangeLog();
    assert.equal(purgeTrash(data, log, NOW), 5);
    assert.deepEqual(
      data.trash,
      CASES.filter(([, , expired]) => !expired).map(([, item]) => item),
    );
    log.undo();
    assert.equal(data.trash.length, CASES.length);
  });

  test('a purge with nothing to remove logs nothing (and so saves nothing)', () => {
    for (const data of [{}, { trash: [] }, { trash: [itemDeleted(DAY)] }]) {
      const log = createChangeLog();
      assert.equal(purgeTrash(data, log, NOW), 0);
      assert.ok(log.isEmpty());
    }
  });

  test('emptying removes every item; the list shows the newest first', () => {
    const data = { trash: [itemDeleted(5 * DAY), itemDeleted(DAY), itemDeleted(3 * DAY)] };
    assert.deepEqual(
      trashItems(data).map((item) => item.id),
      ['trash-86400000', 'trash-259200000', 'trash-432000000'],
    );
    const log = createChangeLog();
    assert.equal(emptyTrash(data, log), 3);
    assert.deepEqual(data.trash, []);
    assert.deepEqual(trashItems(data), []);
    log.undo();
    assert.equal(data.trash.length, 3);
  });
});

describe('states and backups without a trash', () => {
  test('read as an empty trash, and the first deletion creates it', () => {
    const data = fixture();
    delete data.trash;
    assert.equal(findUnreadablePart(data), null);
    assert.equal(findBackupProblem(data), null);
    assert.deepEqual(trashItems(data), []);
    const log = createChangeLog();
    moveEntryToTrash(data, entryPlace('expenses', 'Março', 'exp-1'), log, NOW);
    assert.equal(data.trash.length, 1);
    log.undo();
    assert.equal(Object.hasOwn(data, 'trash'), false);
    assert.deepEqual(data, (({ trash, ...rest }) => rest)(fixture()));
  });

  test('a trash that is not a list stops the boot and the import; an unreadable item does not', () => {
    const CASES = [
      [{ a: 1 }, '"trash" não é uma lista'],
      ['lixo', '"trash" não é uma lista'],
      [null, null],
      [[42, { kind: 'desconhecido' }], null],
    ];
    for (const [trash, problem] of CASES) {
      const data = { ...fixture(), trash };
      assert.equal(findUnreadablePart(data), problem, JSON.stringify(trash));
      assert.equal(findBackupProblem(data), problem, JSON.stringify(trash));
    }
  });

  test('putting in the trash through a log can be taken back', () => {
    const data = { trash: [] };
    const log = createChangeLog();
    putInTrash(data, { id: 'x' }, log);
    log.undo();
    assert.deepEqual(data, { trash: [] });
  });
});

describe('the purge on the saved-change road', () => {
  test("it is saved but is no change of the user's to undo; a restore is", async () => {
    const { purgeExpiredTrash } = await import('../../src/js/features/trashWindow.js');
    const { canUndo, applyLoggedAndSave, undoLastChange } = await import('../../src/js/data/savedChange.js');
    const { loadAppData } = await import('../../src/js/services/databaseService.js');
    const data = fixture();
    moveMovementToTrash(
      data,
      { yearKey: '2025', monthName: 'Março', id: 'mov-1' },
      createChangeLog(),
      new Date(NOW.getTime() - 31 * DAY),
    );
    moveMovementToTrash(data, { yearKey: '2025', monthName: 'Março', id: 'mov-2' }, createChangeLog(), NOW);
    state.setAppData(data);
    assert.equal(canUndo(), false, 'no change saved yet in this file');

    await purgeExpiredTrash(NOW);
    assert.deepEqual(
      data.trash.map((item) => item.movement.id),
      ['mov-2'],
    );
    assert.deepEqual((await loadAppData()).trash, data.trash, 'saved');
    assert.equal(canUndo(), false, 'nothing entered the history');

    await applyLoggedAndSave((log) => restoreFromTrash(data, data.trash[0].id, log), { redraw: false });
    assert.equal(canUndo(), true);
    await undoLastChange();
    assert.deepEqual(
      data.trash.map((item) => item.movement.id),
      ['mov-2'],
      'the undone restore is back in the trash',
    );
  });
});
