// A change and its save as one step: when the save fails, the lists and records the change
// touched get their old contents back (the same objects), so memory matches the database.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBFactory, IDBObjectStore } from 'fake-indexeddb';
import * as state from '../../src/js/data/state.js';
import { applyAndSave } from '../../src/js/data/savedChange.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { wellFormedText } from '../../src/js/core/host_bridge.js';

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

function quietConsole(t) {
  t.mock.method(console, 'error', () => {});
}

test('a saved change stays in memory and in the database, and its result is returned', async () => {
  const expenses = [{ id: 'a', amount: 1 }];
  state.setAppData({ settings: { theme: 'light' }, 2025: { Março: { expenses } } });
  const result = await applyAndSave([expenses], () => expenses.push({ id: 'b', amount: 2 }));
  assert.equal(result, 2);
  assert.deepEqual((await loadAppData())[2025].Março.expenses.map((entry) => entry.id), ['a', 'b']);
});

test('a failed save puts back every touched list and record, in place, and passes the error on', async (t) => {
  quietConsole(t);
  const account = { id: 'acc-1', name: 'Banco', balance: 10 };
  const accounts = [account];
  const expenses = [{ id: 'a', amount: 1 }];
  const settings = { accounts, theme: 'light' };
  state.setAppData({ settings, 2025: { Março: { expenses } } });
  const failure = new Error('disco cheio');
  t.mock.method(IDBObjectStore.prototype, 'put', () => { throw failure; });

  await assert.rejects(applyAndSave([expenses, accounts, account, settings, null], () => {
    expenses.push({ id: 'b', amount: 2 });
    expenses.splice(0, 1);
    accounts.push({ id: 'acc-2' });
    account.name = 'Outro';
    delete account.balance;
    account.extra = true;
    settings.theme = 'dark';
    settings.added = 1;
  }), (error) => error.cause === failure);

  assert.equal(state.appData.settings, settings);
  assert.equal(settings.accounts, accounts);
  assert.deepEqual(expenses, [{ id: 'a', amount: 1 }]);
  assert.deepEqual(accounts, [account]);
  assert.deepEqual(account, { id: 'acc-1', name: 'Banco', balance: 10 });
  assert.deepEqual(settings, { accounts, theme: 'light' });
});

test('a change that throws is undone too, and nothing is saved', async () => {
  const list = [1, 2];
  state.setAppData({ settings: {}, list });
  await assert.rejects(applyAndSave([list], () => {
    list.length = 0;
    throw new RangeError('regra');
  }), RangeError);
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
