// The only code that touches IndexedDB. One database with three stores: the application state
// (laid out by stateStore.js: a head record, one record per year and one per month), the
// category classifier's model and the last CDI rate fetched. Every operation opens the
// database anew, runs one transaction on one store and closes its connection once that
// transaction is over.

import { DB_NAME, DB_VERSION, STORE_NAME, months } from '../core/config.js';
import { showStatus } from '../ui/utils.js';
import { readState, writeState, createYearTracker, holdsState, readFirstPicture } from './stateStore.js';
import { ledgerTotals, sameTotals } from '../rules/ledgerTotals.js';
import { currentMonth } from '../data/state.js';
import { isRecord, storedYear } from '../rules/stateLayout.js';

const AI_MODEL_STORE_NAME = 'ai_model_store';
const AI_MODEL_KEY = 'model';
const AI_MODEL_TRAINED_ON_KEY = 'trainedOn';
const DI_RATE_STORE_NAME = 'di_rate_cache_store';
const DI_RATE_KEY = 'last_rate';

export const SAVE_FAILED_MESSAGE = 'Erro crítico ao salvar os dados!';
const SAVE_FAILED_STATUS_DURATION = 5000;

const ALL_STORE_NAMES = [STORE_NAME, AI_MODEL_STORE_NAME, DI_RATE_STORE_NAME];

// Opens the database. Creating it, or opening it with a higher version, only adds the stores
// that are missing: stored values are never converted or dropped here.
function openDatabase() {
  return new Promise((resolve, reject) => {
    let request;
    try {
      if (!globalThis.indexedDB) throw new Error('IndexedDB indisponível.');
      request = globalThis.indexedDB.open(DB_NAME, DB_VERSION);
    } catch (error) {
      console.error('Erro no IndexedDB:', error?.name ?? error);
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const storeName of ALL_STORE_NAMES) {
        if (!db.objectStoreNames.contains(storeName)) db.createObjectStore(storeName);
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => {
      console.error('Erro no IndexedDB:', request.error?.name ?? request.error);
      reject(request.error);
    };
    // Another open connection of an older version delays the upgrade until it closes.
    request.onblocked = () => console.warn('Abertura do IndexedDB aguardando outra conexão ser fechada.');
  });
}

// Opens the database, or logs `failureMessage` with the error and gives null.
async function openOrReport(failureMessage) {
  try {
    return await openDatabase();
  } catch (error) {
    console.error(failureMessage, error);
    return null;
  }
}

/**
 * Settles when the transaction commits, or fails with its error when it is aborted (after a
 * failed request, or by the database itself, e.g. when storage is full).
 * @returns {Promise<void>}
 */
function transactionDone(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ?? new Error('A transação do IndexedDB foi abortada.'));
  });
}

// Starts a read-write transaction that puts `value` under `key`. The value is cloned by put()
// at this moment, which throws at once when it cannot be cloned. The returned promise settles
// with the transaction.
function startWrite(db, storeName, key, value) {
  const transaction = db.transaction(storeName, 'readwrite');
  transaction.objectStore(storeName).put(value, key);
  return transactionDone(transaction);
}

function readValue(db, storeName, key) {
  return new Promise((resolve, reject) => {
    const request = db.transaction(storeName, 'readonly').objectStore(storeName).get(key);
    request.onsuccess = () => resolve(emptyToNull(request.result));
    request.onerror = () => reject(request.error);
  });
}

function emptyToNull(value) {
  return value === undefined || value === null || value === '' ? null : value;
}

async function writeOrReport(storeName, key, value, openFailureMessage) {
  const db = await openOrReport(openFailureMessage);
  if (!db) return;
  try {
    await startWrite(db, storeName, key, value);
  } finally {
    db.close();
  }
}

async function readOrReport(storeName, key, openFailureMessage) {
  const db = await openOrReport(openFailureMessage);
  if (!db) return null;
  try {
    return await readValue(db, storeName, key);
  } finally {
    db.close();
  }
}

// What the stored year and month records hold, so that a save writes only what changed.
const yearTracker = createYearTracker();

/**
 * Takes note that these objects of the state (entries, lists, month records...) were changed
 * in place, i.e. without being added, removed or replaced in their list: the next save then
 * writes the months holding them. Objects that are not part of a year bucket are ignored (the
 * rest of the state is written by every save).
 */
export function noteStateChanged(objects) {
  yearTracker.noteChanged(objects);
}

// What the tracker knows holds for one database. When the page is given another one (as the
// tests do), the next save writes every record.
/** @type {IDBFactory | null} */
let trackedDatabase = null;
// The database whose stored state this page has read (at its boot). A save that writes every
// record into another one (or into this one when its read could not even open it) first makes
// sure that there is no state there to overwrite.
/** @type {IDBFactory | null} */
let readDatabase = null;

function forgetStoredYearsOfAnotherDatabase() {
  if (globalThis.indexedDB !== trackedDatabase) {
    yearTracker.reset();
    trackedDatabase = globalThis.indexedDB;
  }
}

// Saves run one after the other, so that each plans against what the previous one stored.
// The boot's read of the whole state goes first in that line: no save may run before every
// record is in memory, or it would plan against records it has not read.
/** @type {Promise<unknown>} */
let lastSave = Promise.resolve();

// Writes the state as it is now. A failure is never silent: besides the console message the
// user sees an error status, the promise fails (so the caller stops before redrawing or
// announcing success) and the state in memory stays as it was.
export function saveAppData(appState) {
  const save = lastSave.then(() => writeAppState(appState));
  lastSave = save.catch(() => {});
  return save.catch((error) => {
    showStatus(SAVE_FAILED_MESSAGE, SAVE_FAILED_STATUS_DURATION, true);
    throw error;
  });
}

async function writeAppState(appState) {
  /** @type {IDBDatabase | null} */
  let db = null;
  let committed;
  let plan;
  try {
    if (typeof appState !== 'object' || appState === null || Array.isArray(appState)) {
      throw new TypeError('O estado não é um registro.');
    }
    db = await openDatabase();
    forgetStoredYearsOfAnotherDatabase();
    plan = yearTracker.plan(appState);
    if (plan.replaceAll && readDatabase !== globalThis.indexedDB && (await holdsState(db))) {
      throw new Error('Há dados salvos que esta página não leu; eles não serão sobrescritos.');
    }
    committed = writeState(db, appState, plan);
  } catch (error) {
    // The database could not be opened or the state cannot be stored at all (e.g. not cloneable).
    db?.close();
    console.error('Não foi possível salvar no IndexedDB:', error);
    throw new Error(SAVE_FAILED_MESSAGE, { cause: error });
  }
  try {
    await committed;
    yearTracker.committed(plan);
  } catch (error) {
    console.error('Erro ao salvar no DB:', error);
    throw error;
  } finally {
    db?.close();
  }
}

// `read` tells whether the database could be read at all (a database that cannot be opened
// gives no state, as if nothing was stored).
async function readStoredState() {
  const db = await openOrReport('Não foi possível ler do IndexedDB.');
  if (!db) return { state: null, layout: 'none', read: false };
  try {
    return { ...(await readState(db)), read: true };
  } finally {
    db.close();
  }
}

// The stored state, or null when there is none or the database cannot be opened. Fails when
// the stored records do not make up a whole state (IncompleteStateError).
export async function loadAppData() {
  return (await readStoredState()).state;
}

/** @type {ReturnType<typeof readWholeState> | null} */
let earlyRead = null;
/** @type {Promise<{ state: any, totals: any } | null> | null} */
let earlyFirstPicture = null;

/**
 * Starts the boot's reads ahead of the boot (see earlyStateRead.js): first what the first
 * picture needs, then the whole state, so that the small read is not queued behind the large
 * one.
 */
export function startEarlyStateRead() {
  if (earlyRead) return;
  earlyFirstPicture = readFirstPictureForBoot();
  earlyRead = savesWaitFor(earlyFirstPicture.then(readWholeState));
  // The boot handles a failed read when it takes this one over; until then the failure
  // must not count as an uncaught one.
  earlyRead.catch(() => {});
}

// The months the page opens on: the calendar month of the stored year (of the calendar year
// when none is stored), and the month after it, whose bills the reminders also list.
function monthsAtBoot(settings) {
  const year = (isRecord(settings) ? storedYear(settings) : null) ?? new Date().getFullYear();
  const index = months.indexOf(currentMonth);
  const next = index === 11 ? [String(year + 1), months[0]] : [String(year), months[index + 1]];
  return [[String(year), months[index]], next];
}

/**
 * What the first picture is drawn from, ahead of the whole state (taking over the read started
 * early, if any): `{ state, totals }` of readFirstPicture, or null when there is none to draw
 * from (nothing stored, an older layout, no totals, the database not readable). Never fails:
 * the read of the whole state reports every fault.
 */
export function readFirstPictureForBoot() {
  if (earlyFirstPicture) {
    const read = earlyFirstPicture;
    earlyFirstPicture = null;
    return read;
  }
  return (async () => {
    const db = await openDatabase().catch(() => null);
    if (!db) return null;
    try {
      return await readFirstPicture(db, monthsAtBoot);
    } catch {
      return null;
    } finally {
      db.close();
    }
  })();
}

/**
 * Reads the state the page will work on (taking over the read started early, if any).
 * Gives `{ state, layout, read, totals, totalsStale }`: as readState does, `read` false when
 * the database could not be opened, `totals` the month totals counted from the records read
 * and `totalsStale` true when the head kept other ones (missing, older or wrong: the next
 * save writes the right ones). Saves asked meanwhile wait for it. From then on saves write
 * only what changed against this state; after a read that failed, or could not open the
 * database, no save writes over a stored state.
 */
export function readStateForBoot() {
  if (earlyRead) {
    const read = earlyRead;
    earlyRead = null;
    return read;
  }
  return savesWaitFor(readWholeState());
}

/**
 * Puts a read of the whole state first in the line of saves, and gives it back.
 * @template T
 * @param {Promise<T>} read
 * @returns {Promise<T>}
 */
function savesWaitFor(read) {
  lastSave = lastSave.then(() => read).catch(() => {});
  return read;
}

function readWholeState() {
  const database = globalThis.indexedDB;
  return readStoredState().then(
    (result) => {
      trackedDatabase = database;
      readDatabase = result.read ? database : null;
      if (result.layout !== 'records') {
        yearTracker.reset();
        return { ...result, totalsStale: false };
      }
      // The totals are always recounted from the entries just read; the head's are only compared.
      const totals = ledgerTotals(result.state);
      yearTracker.loaded(result.state, totals);
      return { ...result, totals, totalsStale: !sameTotals(totals, result.storedTotals) };
    },
    (error) => {
      // What is stored could not be read: nothing may be written over it.
      trackedDatabase = database;
      readDatabase = null;
      yearTracker.reset();
      throw error;
    },
  );
}

/**
 * Saves the classifier's model with `trainedOn`, the fingerprint of what it was trained on, in
 * one transaction, so that a stored fingerprint always belongs to the stored model. A model
 * saved without one has its old fingerprint deleted.
 * @param {string} modelJson
 * @param {string | null} [trainedOn]
 */
export async function saveAiModel(modelJson, trainedOn = null) {
  const db = await openOrReport('Não foi possível salvar o modelo de IA:');
  if (!db) return;
  try {
    const transaction = db.transaction(AI_MODEL_STORE_NAME, 'readwrite');
    const store = transaction.objectStore(AI_MODEL_STORE_NAME);
    store.put(modelJson, AI_MODEL_KEY);
    if (trainedOn === null) store.delete(AI_MODEL_TRAINED_ON_KEY);
    else store.put(trainedOn, AI_MODEL_TRAINED_ON_KEY);
    await transactionDone(transaction);
  } finally {
    db.close();
  }
}

export async function getAiModel() {
  return readOrReport(AI_MODEL_STORE_NAME, AI_MODEL_KEY, 'Não foi possível carregar o modelo de IA:');
}

/** The fingerprint saved with the model (see saveAiModel), or null. */
export async function getAiModelTrainedOn() {
  return readOrReport(AI_MODEL_STORE_NAME, AI_MODEL_TRAINED_ON_KEY, 'Não foi possível carregar o modelo de IA:');
}

export async function saveDIRate(diRateData) {
  await writeOrReport(DI_RATE_STORE_NAME, DI_RATE_KEY, diRateData, 'Não foi possível salvar a taxa DI em cache:');
}

export async function getDIRate() {
  return readOrReport(DI_RATE_STORE_NAME, DI_RATE_KEY, 'Não foi possível carregar a taxa DI do cache:');
}
