// The session's change history: the order of undo and redo, its limit, the redo list dropped
// by a new change, the change log's redo steps, and the saved-change road that replays them.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from '../support/database.js';
import * as state from '../../../src/js/data/state.js';
import { createChangeHistory } from '../../../src/js/rules/changeHistory.js';
import { createChangeLog } from '../../../src/js/data/changeLog.js';
import {
  applyLoggedAndSave,
  undoLastChange,
  redoLastChange,
  clearChangeHistory,
  canUndo,
  canRedo,
} from '../../../src/js/data/savedChange.js';
import { loadAppData } from '../../../src/js/services/databaseService.js';
import { expectConsoleErrorKinds } from '../support/console-errors.js';

beforeEach(() => {
  resetDatabase();
  clearChangeHistory();
});

// An entry that writes what it does into `trail`.
const entry = (name, trail) => ({ label: name, undo: () => trail.push(`-${name}`), redo: () => trail.push(`+${name}`) });

// Undoes or redoes through the history the way the saved-change road does; gives the label.
function replay(history, direction) {
  const next = direction === 'undo' ? history.nextUndo() : history.nextRedo();
  if (!next) return null;
  next[direction]();
  if (direction === 'undo') history.markUndone();
  else history.markRedone();
  return next.label;
}
const undo = (history) => replay(history, 'undo');
const redo = (history) => replay(history, 'redo');

test('the history undoes newest first and redoes in the order undone; a new change drops the redos', () => {
  const trail = [];
  const history = createChangeHistory();
  for (const name of ['a', 'b', 'c']) history.record(entry(name, trail));

  assert.deepEqual(
    [undo(history), undo(history), redo(history), undo(history), undo(history), undo(history)],
    ['c', 'b', 'b', 'b', 'a', null],
  );
  assert.deepEqual(trail, ['-c', '-b', '+b', '-b', '-a']);
  assert.equal(history.nextRedo().label, 'a');

  history.record(entry('d', trail));
  assert.equal(history.nextRedo(), null, 'a change after undos drops what could be redone');
  assert.deepEqual([undo(history), undo(history)], ['d', null]);
});

test('the history keeps only its newest entries, up to its limit', () => {
  const trail = [];
  const cases = [
    { limit: 3, recorded: 5, undone: ['e4', 'e3', 'e2'] },
    { limit: 50, recorded: 50, undone: Array.from({ length: 50 }, (_, index) => `e${49 - index}`) },
    { limit: 50, recorded: 51, undone: Array.from({ length: 50 }, (_, index) => `e${50 - index}`) },
  ];
  for (const { limit, recorded, undone } of cases) {
    const history = createChangeHistory({ limit });
    for (let index = 0; index < recorded; index += 1) history.record(entry(`e${index}`, trail));
    const labels = [];
    for (let label = undo(history); label !== null; label = undo(history)) labels.push(label);
    assert.deepEqual(labels, undone, `limit ${limit}, ${recorded} recorded`);
  }
});

test('the default history holds at least the last 50 changes', () => {
  const history = createChangeHistory();
  for (let index = 0; index < 60; index += 1) history.record(entry(`e${index}`, []));
  let count = 0;
  while (undo(history) !== null) count += 1;
  assert.ok(count >= 50, `${count} changes kept`);
});

test('a change log undoes newest first and redoes oldest first, as often as asked', () => {
  const record = { kept: 1, gone: 2 };
  const list = ['x', 'y', 'z'];
  const log = createChangeLog();
  log.set(record, 'kept', 10);
  log.set(record, 'added', 3);
  log.remove(record, 'gone');
  log.remove(record, 'never there');
  log.push(list, 'w');
  log.removeAt(list, 0);
  log.insertAt(list, 1, 'v');
  log.set(list, 0, 'Y');
  log.set(record, 'kept', 20);
  const after = { record: { ...record }, list: [...list] };
  assert.deepEqual(after, { record: { kept: 20, added: 3 }, list: ['Y', 'v', 'z', 'w'] });

  for (let round = 0; round < 2; round += 1) {
    log.undo();
    assert.deepEqual({ record, list }, { record: { kept: 1, gone: 2 }, list: ['x', 'y', 'z'] });
    log.redo();
    assert.deepEqual({ record, list }, after);
  }
});

// A small state with an account record, a settings record and one month's expenses.
function smallState() {
  const account = { id: 'acc-1', name: 'Banco', balance: 10 };
  const expenses = [{ id: 'a', amount: 1 }];
  const settings = { theme: 'light', accounts: [account] };
  state.setAppData({ settings, 2025: { Março: { income: [], expenses, movements: [] } } });
  return { account, expenses, settings };
}

const stored = async () => structuredClone(await loadAppData());

test('undo and redo of a saved change put memory and the database back, field by field', async () => {
  const { account, expenses, settings } = smallState();
  // The first save writes everything.
  await applyLoggedAndSave((log) => log.set(settings, 'theme', 'light'), { undoable: false });
  const before = await stored();
  await applyLoggedAndSave((log) => {
    log.push(expenses, { id: 'b', amount: 2 });
    log.set(account, 'balance', 8);
    log.remove(account, 'name');
  });
  const after = await stored();
  // A setting changed outside the history (the theme) is not taken back by the undo.
  await applyLoggedAndSave((log) => log.set(settings, 'theme', 'dark'), { undoable: false });

  assert.equal((await undoLastChange()).label, undefined);
  assert.deepEqual(structuredClone(state.appData), { ...before, settings: { ...before.settings, theme: 'dark' } });
  assert.deepEqual(await stored(), structuredClone(state.appData));
  assert.ok(canRedo());

  await redoLastChange();
  assert.deepEqual(await stored(), { ...after, settings: { ...after.settings, theme: 'dark' } });
  assert.equal(state.appData.settings.accounts[0], account, 'the same objects are kept');
});

test('a logged change is undone and redone through its log, with one entry per change', async () => {
  const { expenses } = smallState();
  await applyLoggedAndSave((log) => log.push(expenses, { id: 'b', amount: 2 }), { label: 'despesa b' });
  await applyLoggedAndSave(() => {}); // a refusal logs nothing and enters no history
  assert.equal((await undoLastChange()).label, 'despesa b');
  assert.deepEqual((await stored())[2025].Março.expenses, [{ id: 'a', amount: 1 }]);
  assert.equal(canUndo(), false);
  assert.equal(await undoLastChange(), null, 'nothing left to undo');
  await redoLastChange();
  assert.deepEqual(
    (await stored())[2025].Março.expenses.map((item) => item.id),
    ['a', 'b'],
  );
});

test('an undo whose save fails leaves memory, the database and the history as they were', async (t) => {
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const { expenses } = smallState();
  await applyLoggedAndSave((log) => log.push(expenses, { id: 'b', amount: 2 }));
  const after = await stored();
  const failure = new Error('disco cheio');
  const put = t.mock.method(IDBObjectStore.prototype, 'put', () => {
    throw failure;
  });

  await assert.rejects(undoLastChange(), (error) => error.cause === failure);
  assert.deepEqual(structuredClone(state.appData), after);
  put.mock.restore();
  assert.deepEqual(await stored(), after);
  assert.ok(canUndo() && !canRedo(), 'the change can still be undone');
  await undoLastChange();
  assert.deepEqual((await stored())[2025].Março.expenses, [{ id: 'a', amount: 1 }]);
  consoleErrorsAre([/^Não foi possível salvar no IndexedDB: Error: disco cheio$/]);
});
