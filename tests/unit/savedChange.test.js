// A change and its save as one step: when the save fails, every alteration the change made
// through its log is taken back (in the same objects), so memory matches the database.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
import * as state from '../../src/js/data/state.js';
import { applyLoggedAndSave } from '../../src/js/data/savedChange.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { wellFormedText } from '../../src/js/core/host_bridge.js';
import { expectConsoleErrorKinds } from './support/console-errors.js';

beforeEach(() => {
  resetDatabase();
});

// What a save logs when its write fails with "disco cheio".
const FAILED_WRITE = /^Não foi possível salvar no IndexedDB: Error: disco cheio$/;

test('a saved change stays in memory and in the database, and its result is returned', async () => {
  const expenses = [{ id: 'a', amount: 1 }];
  state.setAppData({ settings: { theme: 'light' }, 2025: { Março: { expenses } } });
  const result = await applyLoggedAndSave((log) => {
    log.push(expenses, { id: 'b', amount: 2 });
    return expenses.length;
  });
  assert.equal(result, 2);
  assert.deepEqual(
    (await loadAppData())[2025].Março.expenses.map((entry) => entry.id),
    ['a', 'b'],
  );
});

test('a failed save puts back every altered list and record, in place, and passes the error on', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const account = { id: 'acc-1', name: 'Banco', balance: 10 };
  const accounts = [account];
  const expenses = [{ id: 'a', amount: 1 }];
  const settings = { accounts, theme: 'light' };
  state.setAppData({ settings, 2025: { Março: { expenses } } });
  const failure = new Error('disco cheio');
  t.mock.method(IDBObjectStore.prototype, 'put', () => {
    throw failure;
  });

  await assert.rejects(
    applyLoggedAndSave((log) => {
      log.push(expenses, { id: 'b', amount: 2 });
      log.removeAt(expenses, 0);
      log.insertAt(expenses, 1, { id: 'c', amount: 3 });
      log.push(accounts, { id: 'acc-2' });
      log.set(accounts, 0, { id: 'acc-1', name: 'Substituta' });
      log.set(account, 'name', 'Outro');
      log.remove(account, 'balance');
      log.set(account, 'extra', true);
      log.set(settings, 'theme', 'dark');
      log.set(settings, 'added', 1);
    }),
    (error) => error.cause === failure,
  );

  assert.equal(state.appData.settings, settings);
  assert.equal(settings.accounts, accounts);
  assert.deepEqual(expenses, [{ id: 'a', amount: 1 }]);
  assert.deepEqual(accounts, [account]);
  assert.equal(accounts[0], account, 'the replaced item is the same object again');
  assert.deepEqual(account, { id: 'acc-1', name: 'Banco', balance: 10 });
  assert.deepEqual(settings, { accounts, theme: 'light' });
  consoleErrorsAre([FAILED_WRITE]);
});

test('a change that throws is undone too, and nothing is saved', async () => {
  const list = [1, 2];
  state.setAppData({ settings: {}, list });
  await assert.rejects(
    applyLoggedAndSave((log) => {
      log.removeAt(list, 1);
      log.removeAt(list, 0);
      throw new RangeError('regra');
    }),
    RangeError,
  );
  assert.deepEqual(list, [1, 2]);
  assert.equal(await loadAppData(), null);
});

test('text for a file loses its unpaired surrogates to U+FFFD and keeps its pairs', () => {
  const cases = [
    ['sem nada', 'sem nada'],
    ['a\uD800b', 'a\uFFFDb'],
    ['a\uDC00b', 'a\uFFFDb'],
    ['\uD83D\uDE00', '\uD83D\uDE00'],
    ['\uDE00\uD83D', '\uFFFD\uFFFD'],
    ['fim\uD83D', 'fim\uFFFD'],
    ['\uD83D\uD83D\uDE00', '\uFFFD\uD83D\uDE00'],
  ];
  for (const [text, expected] of cases) assert.equal(wellFormedText(text), expected, JSON.stringify(text));
});

test('overlapping changes take turns: a failed save takes back only its own change', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const settings = { currentYear: 2026, isYearSummaryVisible: true };
  const expenses = [];
  state.setAppData({ settings, 2026: { Março: { expenses } } });
  const realPut = IDBObjectStore.prototype.put;
  let failNextSave = true;
  t.mock.method(IDBObjectStore.prototype, 'put', function put(...args) {
    if (failNextSave) throw new Error('disco cheio');
    return realPut.apply(this, args);
  });

  // Both clicks come before the first save settles; the second is applied only after it.
  const seenByYearChange = [];
  const yearChange = applyLoggedAndSave((log) => {
    seenByYearChange.push(settings.isYearSummaryVisible);
    log.set(settings, 'currentYear', 2027);
  });
  const eye = applyLoggedAndSave((log) => {
    failNextSave = false;
    log.set(settings, 'isYearSummaryVisible', !settings.isYearSummaryVisible);
  });
  const entry = applyLoggedAndSave((log) => log.push(expenses, { id: 'x', amount: 5 }));

  await assert.rejects(yearChange);
  await eye;
  await entry;
  assert.deepEqual(seenByYearChange, [true]);
  assert.deepEqual(settings, { currentYear: 2026, isYearSummaryVisible: false });
  const stored = await loadAppData();
  assert.deepEqual(stored.settings, settings);
  assert.deepEqual(stored[2026].Março.expenses, [{ id: 'x', amount: 5 }]);
  consoleErrorsAre([FAILED_WRITE]);
});

test('a logged change that logs nothing saves nothing; one that fails is taken back step by step', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const debt = { id: 'd', installmentAmount: 100 };
  const list = [debt];
  state.setAppData({ settings: { debts: list } });
  assert.equal(await applyLoggedAndSave(() => 'recusado'), 'recusado');
  assert.equal(await loadAppData(), null);

  t.mock.method(IDBObjectStore.prototype, 'put', () => {
    throw new Error('disco cheio');
  });
  await assert.rejects(
    applyLoggedAndSave((log) => {
      log.set(debt, 'installmentAmount', 50);
      log.push(list, { id: 'e' });
      log.removeAt(list, 0);
    }),
  );
  assert.deepEqual(list, [{ id: 'd', installmentAmount: 100 }]);
  assert.equal(list[0], debt);
  consoleErrorsAre([FAILED_WRITE]);
});

test('the subscribers are told once a change is saved, once per change; never for a failed, refused or undrawn one', async (t) => {
  // What the database holds when the subscriber is told: the page is drawn from a saved state.
  const seen = [];
  state.subscribe(() => {
    seen.push(loadAppData().then((stored) => stored?.settings?.step ?? null));
  });
  const failingSave = () =>
    t.mock.method(IDBObjectStore.prototype, 'put', () => {
      throw new Error('disco cheio');
    });
  const cases = [
    { name: 'saved logged change', told: true, run: (settings) => applyLoggedAndSave((log) => log.set(settings, 'step', 2)) },
    {
      name: 'logged change that draws itself',
      told: false,
      run: (settings) => applyLoggedAndSave((log) => log.set(settings, 'step', 4), { redraw: false }),
    },
    { name: 'refused logged change', told: false, run: () => applyLoggedAndSave(() => 'recusado') },
    {
      name: 'change that throws',
      told: false,
      run: (settings) =>
        applyLoggedAndSave((log) => {
          log.set(settings, 'step', 5);
          throw new Error('falhou');
        }),
    },
    {
      name: 'failed logged save',
      told: false,
      fails: true,
      run: (settings) => applyLoggedAndSave((log) => log.set(settings, 'step', 6)),
    },
  ];
  for (const { name, told, fails, run } of cases) {
    resetDatabase();
    const settings = { step: 0 };
    state.setAppData({ settings });
    seen.length = 0;
    const consoleErrorsAre = expectConsoleErrorKinds(t);
    if (fails) failingSave();
    await run(settings).catch(() => {});
    consoleErrorsAre(fails ? [/salvar/i] : []);
    t.mock.restoreAll();
    assert.deepEqual(await Promise.all(seen), told ? [settings.step] : [], name);
  }
});
