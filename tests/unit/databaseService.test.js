import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
// The layout older versions wrote: the whole state as one value under "mainState".
import { writeStoredState as storeSingleValueState } from '../browser/support/stored-state.js';
import { initializeUiElements } from '../../src/js/ui/uiElements.js';
import { readFirstPicture } from '../../src/js/services/stateStore.js';
import {
  saveAppData,
  loadAppData,
  saveAiModel,
  getAiModel,
  saveDIRate,
  getDIRate,
  SAVE_FAILED_MESSAGE,
  readStateForBoot,
  noteStateChanged,
} from '../../src/js/services/databaseService.js';
import { quietConsole } from './support/quiet-console.js';

// Every test starts from an empty IndexedDB and a page with a status bar.
beforeEach((t) => {
  resetDatabase();
  document.body.innerHTML = '<div id="statusBar"></div>';
  initializeUiElements();
  t.mock.timers.enable({ apis: ['setTimeout'] }); // the status bar's hide timer
});

function openRaw(version, upgrade = () => {}) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', version);
    request.onupgradeneeded = () => upgrade(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function storesOf() {
  const db = await openRaw();
  const result = { version: db.version, stores: [...db.objectStoreNames].sort() };
  db.close();
  return result;
}

function statusBar() {
  const bar = document.getElementById('statusBar');
  return { text: bar.textContent, error: bar.classList.contains('status-error'), visible: bar.classList.contains('visible') };
}

const consoleCalls = (mock) => mock.mock.calls.map((call) => call.arguments);
const UNREAD_DATA_MESSAGE = 'Há dados salvos que esta página não leu; eles não serão sobrescritos.';

test('first start: the database is created with its three stores and nothing is stored yet', async () => {
  assert.equal(await loadAppData(), null);
  assert.equal(await getAiModel(), null);
  assert.equal(await getDIRate(), null);
  assert.deepEqual(await storesOf(), { version: 5, stores: ['ai_model_store', 'appDataStore', 'di_rate_cache_store'] });
});

test('a save keeps the state as it was at the save; each store keeps only its latest value', async () => {
  const appData = {
    settings: { theme: 'dark', accounts: [] },
    2025: { Janeiro: { income: [], expenses: [{ amount: 10.5 }], movements: [] } },
  };
  await saveAppData(appData);
  appData.settings.theme = 'light';
  appData['2025'].Janeiro.expenses.push({ amount: 99 });
  assert.deepEqual(await loadAppData(), {
    settings: { theme: 'dark', accounts: [] },
    2025: { Janeiro: { income: [], expenses: [{ amount: 10.5 }], movements: [] } },
  });

  await saveAppData(appData);
  assert.equal((await loadAppData()).settings.theme, 'light');

  await saveAiModel('{"model":1}');
  await saveAiModel('{"model":2}');
  assert.equal(await getAiModel(), '{"model":2}');

  const rate = { value: 14.9, timestamp: '2025-03-10T12:00:00.000Z' };
  await saveDIRate(rate);
  assert.deepEqual(await getDIRate(), rate);
  assert.equal(statusBar().visible, false);
});

test('an empty stored value is read as null; a state that is not a record is not saved', async (t) => {
  await saveAiModel('');
  await storeSingleValueState('');
  assert.equal(await getAiModel(), null);
  assert.equal(await loadAppData(), null);
  const { error: errors } = quietConsole(t, ['error']);
  const refused = ['', null, [], 'estado'];
  for (const notARecord of refused) {
    await assert.rejects(saveAppData(notARecord), { message: SAVE_FAILED_MESSAGE });
  }
  assert.deepEqual(
    consoleCalls(errors).map(([text, error]) => [text, error.message]),
    refused.map(() => ['Não foi possível salvar no IndexedDB:', 'O estado não é um registro.']),
  );
  assert.equal(await loadAppData(), null);
});

test('opening an older database creates only the missing stores and keeps the stored values', async () => {
  const old = await openRaw(3, (db) => db.createObjectStore('appDataStore'));
  await new Promise((resolve, reject) => {
    const tx = old.transaction('appDataStore', 'readwrite');
    tx.objectStore('appDataStore').put({ settings: { dataVersion: 1 } }, 'mainState');
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  old.close();

  assert.deepEqual(await loadAppData(), { settings: { dataVersion: 1 } });
  assert.deepEqual(await storesOf(), { version: 5, stores: ['ai_model_store', 'appDataStore', 'di_rate_cache_store'] });
});

test('when the database cannot be opened, each operation reacts as documented', async (t) => {
  (await openRaw(6)).close(); // a newer database than this program knows: opening it fails
  const { error: errors } = quietConsole(t, ['error']);
  const cases = [
    [() => getAiModel(), null, 'Não foi possível carregar o modelo de IA:'],
    [() => loadAppData(), null, 'Não foi possível ler do IndexedDB.'],
    [() => saveAiModel('{}'), undefined, 'Não foi possível salvar o modelo de IA:'],
    [() => saveDIRate({ value: 1, timestamp: 'x' }), undefined, 'Não foi possível salvar a taxa DI em cache:'],
    [() => getDIRate(), null, 'Não foi possível carregar a taxa DI do cache:'],
  ];
  for (const [operation, expected, message] of cases) {
    errors.mock.resetCalls();
    assert.equal(await operation(), expected, message);
    const logged = consoleCalls(errors);
    assert.deepEqual(logged[0], ['Erro no IndexedDB:', 'VersionError'], message);
    assert.equal(logged[1][0], message);
    assert.equal(logged[1][1].name, 'VersionError');
  }
  assert.equal(statusBar().visible, false); // only a failed save of the state is shown to the user
});

test('a save of the state that cannot be opened fails loudly and leaves the state in memory as it was', async (t) => {
  (await openRaw(6)).close();
  const { error: errors } = quietConsole(t, ['error']);
  const appData = { settings: { theme: 'dark' } };

  const failure = await saveAppData(appData).then(
    () => assert.fail('the save should fail'),
    (error) => error,
  );

  assert.equal(failure.message, SAVE_FAILED_MESSAGE);
  assert.equal(failure.message, 'Erro crítico ao salvar os dados!');
  assert.equal(failure.cause.name, 'VersionError');
  assert.equal(consoleCalls(errors)[1][0], 'Não foi possível salvar no IndexedDB:');
  assert.deepEqual(statusBar(), { text: 'Erro crítico ao salvar os dados!', error: true, visible: true });
  assert.deepEqual(appData, { settings: { theme: 'dark' } });
});

test('a state that cannot be cloned is not stored, the save fails loudly and the stored state survives', async (t) => {
  await saveAppData({ settings: { theme: 'light' } });
  const { error: errors } = quietConsole(t, ['error']);

  const failure = await saveAppData({ settings: { onSave() {} } }).then(
    () => assert.fail('the save should fail'),
    (error) => error,
  );

  assert.equal(failure.message, SAVE_FAILED_MESSAGE);
  assert.equal(failure.cause.name, 'DataCloneError'); // not instanceof the page's DOMException under happy-dom
  assert.deepEqual(
    consoleCalls(errors).map((args) => args[0]),
    ['Não foi possível salvar no IndexedDB:'],
  );
  assert.deepEqual(statusBar(), { text: SAVE_FAILED_MESSAGE, error: true, visible: true });
  assert.deepEqual(await loadAppData(), { settings: { theme: 'light' } });
});

// Makes every put() of the test behave like add(), so that writing over an existing key is
// refused by the database: the write request fails and its transaction aborts.
function failWritesOverExistingKeys(t) {
  t.mock.method(IDBObjectStore.prototype, 'put', function putAsAdd(value, key) {
    return this.add(value, key);
  });
}

test('a write transaction that fails: the state save logs and fails loudly, the other writes just fail', async (t) => {
  await saveAppData({ settings: { theme: 'light' } });
  await saveAiModel('{"model":1}');
  await saveDIRate({ value: 10, timestamp: 't1' });
  failWritesOverExistingKeys(t);
  const { error: errors } = quietConsole(t, ['error']);

  await assert.rejects(saveAppData({ settings: { theme: 'dark' } }), { name: 'ConstraintError' });
  assert.equal(consoleCalls(errors).length, 1);
  assert.equal(consoleCalls(errors)[0][0], 'Erro ao salvar no DB:');
  assert.equal(consoleCalls(errors)[0][1].name, 'ConstraintError');
  assert.deepEqual(statusBar(), { text: SAVE_FAILED_MESSAGE, error: true, visible: true });

  errors.mock.resetCalls();
  document.getElementById('statusBar').className = '';
  await assert.rejects(saveAiModel('{"model":2}'), { name: 'ConstraintError' });
  await assert.rejects(saveDIRate({ value: 11, timestamp: 't2' }), { name: 'ConstraintError' });
  assert.equal(errors.mock.callCount(), 0);
  assert.equal(statusBar().visible, false);

  t.mock.restoreAll();
  assert.deepEqual(await loadAppData(), { settings: { theme: 'light' } });
  assert.equal(await getAiModel(), '{"model":1}');
  assert.deepEqual(await getDIRate(), { value: 10, timestamp: 't1' });
});

test("a read on a database that lacks its store fails with the request's error", async () => {
  (await openRaw(5, (db) => db.createObjectStore('ai_model_store'))).close();
  await assert.rejects(loadAppData(), { name: 'NotFoundError' });
  await assert.rejects(getDIRate(), { name: 'NotFoundError' });
  assert.equal(await getAiModel(), null);
});

test('IndexedDB missing altogether: loading gives null and saving the state fails loudly', async (t) => {
  globalThis.indexedDB = undefined;
  const { error: errors } = quietConsole(t, ['error']);
  assert.equal(await loadAppData(), null);
  await assert.rejects(saveAppData({ settings: {} }), { message: SAVE_FAILED_MESSAGE });
  assert.equal(consoleCalls(errors)[0][0], 'Erro no IndexedDB:');
  assert.deepEqual(statusBar(), { text: SAVE_FAILED_MESSAGE, error: true, visible: true });
});

// ---------------------------------------------------------------------------------------------
// The state as records: a head, one record per year and one per month, written only when changed

function monthWith(expenses = []) {
  return { income: [], expenses, movements: [] };
}

function twoYearState() {
  return {
    settings: { theme: 'light', accounts: [{ id: 'acc-1', name: 'Conta' }] },
    extraKey: { kept: true },
    2024: { Dezembro: monthWith([{ id: 'e1', amount: 10, description: 'Aluguel' }]) },
    2025: { Janeiro: monthWith([{ id: 'e2', amount: 20, description: 'Luz' }]) },
  };
}

// The keys each save puts into and deletes from the state's store, one list per transaction.
function recordWrites(t) {
  const writes = [];
  const put = IDBObjectStore.prototype.put;
  const del = IDBObjectStore.prototype.delete;
  const current = () => writes.at(-1);
  t.mock.method(IDBObjectStore.prototype, 'put', function (value, key) {
    if (this.name === 'appDataStore') current().push(`put ${key}`);
    return put.call(this, value, key);
  });
  t.mock.method(IDBObjectStore.prototype, 'delete', function (key) {
    if (this.name === 'appDataStore') current().push(`delete ${typeof key === 'string' ? key : `${key.lower}*`}`);
    return del.call(this, key);
  });
  return { next: () => writes.push([]), writes };
}

async function rawStoreContents() {
  const db = await openRaw();
  const store = db.transaction('appDataStore').objectStore('appDataStore');
  const keys = await new Promise((resolve) => {
    store.getAllKeys().onsuccess = (event) => resolve(event.target.result);
  });
  db.close();
  return keys.map(String).sort();
}

test('a state kept as one value is read, and its first save moves it to records in the same transaction', async (t) => {
  const stored = twoYearState();
  await storeSingleValueState(stored);
  const { state, layout } = await readStateForBoot();
  assert.equal(layout, 'single');
  assert.deepEqual(state, stored);

  const log = recordWrites(t);
  log.next();
  await saveAppData(state);
  assert.deepEqual(log.writes, [
    [
      'delete year:*',
      'delete month:*',
      'put year:2024',
      'put year:2025',
      'put month:2024:Dezembro',
      'put month:2025:Janeiro',
      'delete mainState',
      'put head',
    ],
  ]);
  assert.deepEqual(await rawStoreContents(), ['head', 'month:2024:Dezembro', 'month:2025:Janeiro', 'year:2024', 'year:2025']);
  assert.deepEqual(await loadAppData(), stored);
});

test('a save writes the head and only the months and years whose objects moved or were noted as changed in place', async (t) => {
  await saveAppData(twoYearState());
  const { state } = await readStateForBoot();
  const log = recordWrites(t);
  const expect = async (label, keys) => {
    log.next();
    await saveAppData(state);
    assert.deepEqual(log.writes.at(-1), keys, label);
    assert.deepEqual(await loadAppData(), state, `${label}: stored equals memory`);
  };

  await expect('settings only', ['delete mainState', 'put head']);
  state[2025].Janeiro.expenses.push({ id: 'e3', amount: 5 });
  await expect('an entry added', ['put month:2025:Janeiro', 'delete mainState', 'put head']);
  state[2024].Dezembro.expenses[0] = { ...state[2024].Dezembro.expenses[0], amount: 11 };
  await expect('an entry replaced', ['put month:2024:Dezembro', 'delete mainState', 'put head']);
  state[2025].Fevereiro = monthWith();
  await expect('a month added', ['put year:2025', 'put month:2025:Fevereiro', 'delete mainState', 'put head']);
  state[2024].Dezembro.expenses[0].description = 'Aluguel novo';
  noteStateChanged([state[2024].Dezembro.expenses[0]]);
  await expect('an entry edited in place and noted', ['put month:2024:Dezembro', 'delete mainState', 'put head']);
  state[2025].Fevereiro.income = [];
  await expect('a list replaced', ['put month:2025:Fevereiro', 'delete mainState', 'put head']);
  state[2025].nota = 'revisar';
  await expect('a value that is not a month', ['put year:2025', 'delete mainState', 'put head']);
  delete state[2025].Fevereiro;
  await expect('a month gone', ['delete month:2025:Fevereiro', 'put year:2025', 'delete mainState', 'put head']);
  noteStateChanged([state[2025]]);
  await expect('a year noted as changed in place', ['put year:2025', 'put month:2025:Janeiro', 'delete mainState', 'put head']);
  state[2026] = { Março: monthWith() };
  delete state[2024];
  await expect('a year added, another gone', [
    'delete year:2024',
    'delete month:2024:*',
    'put year:2026',
    'put month:2026:Março',
    'delete mainState',
    'put head',
  ]);
});

test('a year keeps its keys in their order, values that are not months, and any shape of bucket', async () => {
  const state = {
    settings: { theme: 'light' },
    2023: ['not', 'a', 'record'],
    2024: { Dezembro: monthWith(), nota: 'revisar', Janeiro: monthWith(), vazio: null, ['__proto__']: monthWith() },
  };
  await saveAppData(state);
  const loaded = await loadAppData();
  assert.deepEqual(loaded, state);
  assert.deepEqual(Object.keys(loaded[2024]), ['Dezembro', 'nota', 'Janeiro', 'vazio', '__proto__']);
  assert.equal(Object.getPrototypeOf(loaded[2024]), Object.prototype);
  assert.deepEqual(await rawStoreContents(), [
    'head',
    'month:2024:Dezembro',
    'month:2024:Janeiro',
    'month:2024:__proto__',
    'year:2023',
    'year:2024',
  ]);
});

test('whole year buckets in their year records (an earlier layout) are read, and the next save rewrites every record', async () => {
  const state = twoYearState();
  await saveAppData(state);
  const db = await openRaw();
  await new Promise((resolve) => {
    const transaction = db.transaction('appDataStore', 'readwrite');
    const store = transaction.objectStore('appDataStore');
    store.delete(IDBKeyRange.bound('month:', 'month:\uffff'));
    for (const yearKey of ['2024', '2025']) store.put({ yearKey, bucket: state[yearKey] }, `year:${yearKey}`);
    transaction.oncomplete = resolve;
  });
  db.close();
  const { state: read, layout } = await readStateForBoot();
  assert.equal(layout, 'years');
  assert.deepEqual(read, state);

  read[2025].Janeiro.expenses.push({ id: 'e3', amount: 5 });
  await saveAppData(read);
  assert.deepEqual(await rawStoreContents(), ['head', 'month:2024:Dezembro', 'month:2025:Janeiro', 'year:2024', 'year:2025']);
  assert.deepEqual(await loadAppData(), read);
});

test('a change made while a save runs is written by the next save, and a failed save writes it again', async (t) => {
  await saveAppData(twoYearState());
  const { state } = await readStateForBoot();
  const entry = state[2025].Janeiro.expenses[0];

  // The change comes right after the first save has cloned the state; the second must write it.
  const put = IDBObjectStore.prototype.put;
  let changed = false;
  t.mock.method(IDBObjectStore.prototype, 'put', function (value, key) {
    const request = put.call(this, value, key);
    if (key === 'head' && !changed) {
      changed = true;
      entry.amount = 99;
      noteStateChanged([entry]);
    }
    return request;
  });
  await saveAppData(state);
  assert.equal((await loadAppData())[2025].Janeiro.expenses[0].amount, 20, 'the first save wrote what it cloned');
  await saveAppData(state);
  assert.equal((await loadAppData())[2025].Janeiro.expenses[0].amount, 99);

  // A save that fails leaves the year to be written by the next one.
  state[2024].Dezembro.expenses.push({ id: 'e9', amount: 1, notCloneable: () => {} });
  const { error: errors } = quietConsole(t, ['error']);
  await assert.rejects(saveAppData(state), { message: SAVE_FAILED_MESSAGE });
  assert.deepEqual(
    consoleCalls(errors).map(([text, error]) => [text, error.name]),
    [['Não foi possível salvar no IndexedDB:', 'DataCloneError']],
  );
  state[2024].Dezembro.expenses.pop();
  entry.amount = 100;
  noteStateChanged([entry]);
  await saveAppData(state);
  assert.deepEqual(await loadAppData(), state);
});

test('records missing a year or a month make the read fail; records win over a stale single value', async () => {
  await saveAppData(twoYearState());
  await storeSingleValueState({ settings: { theme: 'dark' } });
  assert.equal((await loadAppData()).settings.theme, 'light');

  const db = await openRaw();
  await new Promise((resolve) => {
    const transaction = db.transaction('appDataStore', 'readwrite');
    transaction.objectStore('appDataStore').delete('month:2025:Janeiro');
    transaction.oncomplete = resolve;
  });
  await assert.rejects(loadAppData(), { name: 'IncompleteStateError', message: 'o registro de Janeiro de 2025 está faltando' });
  await new Promise((resolve) => {
    const transaction = db.transaction('appDataStore', 'readwrite');
    transaction.objectStore('appDataStore').delete('year:2024');
    transaction.oncomplete = resolve;
  });
  db.close();
  await assert.rejects(loadAppData(), { name: 'IncompleteStateError', message: 'o registro do ano 2024 está faltando' });
});

// ---------------------------------------------------------------------------------------------
// A damaged store is refused, never read as less than it holds, and never written over

async function rawStore() {
  const db = await openRaw();
  const store = db.transaction('appDataStore').objectStore('appDataStore');
  const [keys, values] = await Promise.all(
    [store.getAllKeys(), store.getAll()].map(
      (request) =>
        new Promise((resolve) => {
          request.onsuccess = () => resolve(request.result);
        }),
    ),
  );
  db.close();
  return keys.map((key, index) => [key, values[index]]);
}

async function damage(change) {
  const db = await openRaw();
  await new Promise((resolve) => {
    const transaction = db.transaction('appDataStore', 'readwrite');
    change(transaction.objectStore('appDataStore'));
    transaction.oncomplete = resolve;
  });
  db.close();
}

const monthRecord = (yearKey, monthKey, month = monthWith()) => ({ yearKey, monthKey, month });

test('a damaged store stops the read and no save can write over it', async (t) => {
  const { error: errors } = quietConsole(t, ['error']);
  const cases = [
    ['head deleted', (store) => store.delete('head')],
    ['head null', (store) => store.put(null, 'head')],
    ['head a text', (store) => store.put('head', 'head')],
    ['head without its year list', (store) => store.put({ rest: { settings: {} } }, 'head')],
    ['a year twice in the head', (store) => store.put({ yearKeys: ['2024', '2024', '2025'], rest: { settings: {} } }, 'head')],
    ['a year inside the head', (store) => store.put({ yearKeys: ['2024', '2025'], rest: { settings: {}, 2023: {} } }, 'head')],
    [
      'a month record whose content is another month',
      (store) => store.put(monthRecord('2025', 'Fevereiro'), 'month:2025:Janeiro'),
    ],
    ['a month record whose content is another year', (store) => store.put(monthRecord('2024', 'Janeiro'), 'month:2025:Janeiro')],
    ['a month record without its month', (store) => store.put({ yearKey: '2025', monthKey: 'Janeiro' }, 'month:2025:Janeiro')],
    ['a second record for one month', (store) => store.put(monthRecord('2025', 'Janeiro'), 'month:02025:Janeiro')],
    ['a month record its year does not name', (store) => store.put(monthRecord('2025', 'Março'), 'month:2025:Março')],
    [
      'a month both in its year and in a record',
      (store) => store.put({ yearKey: '2025', keys: ['Janeiro'], values: { Janeiro: 1 } }, 'year:2025'),
    ],
    ['a year record whose keys are not a list', (store) => store.put({ yearKey: '2025', keys: 'Janeiro' }, 'year:2025')],
    ['a year record whose content is another year', (store) => store.put({ yearKey: '2024', keys: ['Janeiro'] }, 'year:2025')],
    ['a year record the head does not name', (store) => store.put({ yearKey: '2023', keys: [] }, 'year:2023')],
    ['a whole-year record beside month records', (store) => store.put({ yearKey: '2025', bucket: {} }, 'year:2025')],
  ];
  for (const [label, change] of cases) {
    resetDatabase();
    await saveAppData(twoYearState());
    await damage(change);
    const before = await rawStore();
    await assert.rejects(readStateForBoot(), { name: 'IncompleteStateError' }, label);
    await assert.rejects(saveAppData({ settings: { theme: 'dark' } }), { message: SAVE_FAILED_MESSAGE }, label);
    assert.deepEqual(await rawStore(), before, `${label}: every record as before`);
  }
  assert.deepEqual(
    consoleCalls(errors).map(([text, error]) => `${text} ${error.message}`),
    cases.map(() => `Não foi possível salvar no IndexedDB: ${UNREAD_DATA_MESSAGE}`),
  );
});

test('a store the boot could not open is not written over when it opens later', async (t) => {
  const { error: errors } = quietConsole(t, ['error']);
  await saveAppData(twoYearState());
  const before = await rawStore();
  const factory = globalThis.indexedDB;
  globalThis.indexedDB = {
    open() {
      throw new DOMException('falhou', 'UnknownError');
    },
  };
  assert.deepEqual((await readStateForBoot()).state, null);
  globalThis.indexedDB = factory;
  assert.deepEqual(
    consoleCalls(errors).map(([text, error]) => [text, error?.name ?? error]),
    [
      ['Erro no IndexedDB:', 'UnknownError'],
      ['Não foi possível ler do IndexedDB.', 'UnknownError'],
    ],
    'the failed open',
  );

  await assert.rejects(saveAppData({ settings: { theme: 'dark' } }), { message: SAVE_FAILED_MESSAGE });
  assert.deepEqual(await rawStore(), before);
  assert.deepEqual(
    consoleCalls(errors)
      .slice(2)
      .map(([text, error]) => `${text} ${error.message}`),
    [`Não foi possível salvar no IndexedDB: ${UNREAD_DATA_MESSAGE}`],
    'the refused save',
  );
});

// The head's month totals as stored, read or changed by hand.
async function headRecord(change = null) {
  const db = await openRaw();
  const transaction = db.transaction('appDataStore', 'readwrite');
  const store = transaction.objectStore('appDataStore');
  const head = await new Promise((resolve) => {
    store.get('head').onsuccess = (event) => resolve(event.target.result);
  });
  if (change) store.put(change(head), 'head');
  await new Promise((resolve) => {
    transaction.oncomplete = resolve;
  });
  db.close();
  return head;
}

test('the boot recounts the month totals from the entries and tells when the head kept others', async () => {
  const paid = { id: 'e3', amount: 5, accountId: 'acc-1', paymentStatus: 'Pago', date: '2025-01-03' };
  const state = twoYearState();
  state[2025].Janeiro.expenses.push(paid);
  await saveAppData(state);
  const rightTotals = (await headRecord()).totals;
  assert.deepEqual(
    rightTotals.months.map(([key]) => key),
    ['2024:Dezembro', '2025:Janeiro'],
  );

  const CASES = [
    ['kept as saved', (head) => head, false],
    [
      'a balance changed by hand',
      (head) => {
        head.totals.months[1][1].accounts = [['acc-1', 500]];
        return head;
      },
      true,
    ],
    [
      'none, as older releases wrote',
      (head) => {
        delete head.totals;
        return head;
      },
      true,
    ],
    ['of another version', (head) => ({ ...head, totals: { ...head.totals, version: 0 } }), true],
  ];
  for (const [label, change, stale] of CASES) {
    await headRecord((head) => change({ ...head, totals: structuredClone(rightTotals) }));
    const read = await readStateForBoot();
    assert.equal(read.totalsStale, stale, label);
    assert.deepEqual(read.state, state, label);
    // The next save writes the totals counted from the entries.
    await saveAppData(read.state);
    assert.deepEqual((await headRecord()).totals, rightTotals, label);
  }
});

test('the first picture reads the head and the months it is asked for, or nothing it cannot trust', async () => {
  const state = twoYearState();
  await saveAppData(state);
  const months = () => [
    ['2024', 'Dezembro'],
    ['2025', 'Janeiro'],
    ['2025', 'Fevereiro'],
    ['2026', 'Janeiro'],
  ];
  const db = await openRaw();
  try {
    const first = await readFirstPicture(db, months);
    assert.deepEqual(first.state, state, 'the months stored, none invented');
    assert.deepEqual([...first.totals.keys()], ['2024:Dezembro', '2025:Janeiro']);
  } finally {
    db.close();
  }
  const CASES = [
    [
      'no totals',
      (head) => {
        delete head.totals;
        return head;
      },
    ],
    ['a head that is not readable', () => 'cabeçalho'],
  ];
  for (const [label, change] of CASES) {
    await headRecord(change);
    const again = await openRaw();
    assert.equal(await readFirstPicture(again, months), null, label);
    again.close();
  }
});
