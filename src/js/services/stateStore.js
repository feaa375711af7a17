// How the application state is laid out in IndexedDB, and which parts of it a save must write.
//
// The state is kept as one "head" record (every top-level key that is not a year bucket: the
// settings and anything else) plus one record per year bucket, so that a change to one month
// writes that year and the small head, not ten years of entries. Older versions kept the whole
// state as one value under DATA_KEY ("the single-value layout"); it is still read, and the
// first save moves it to the records, deleting the single value in the same transaction, so a
// crash at any moment leaves exactly one complete state.
//
// Plain functions over an open database: no page, no status messages.

import { STORE_NAME, DATA_KEY } from '../core/config.js';
import { yearBucketKeys, isRecord } from '../data/stateLayout.js';

export const HEAD_KEY = 'head';
export const YEAR_KEY_PREFIX = 'year:';
const YEAR_RECORDS = () => IDBKeyRange.bound(YEAR_KEY_PREFIX, `${YEAR_KEY_PREFIX}\uffff`);

/** Raised when the stored records do not make up one whole state (a year record missing). */
export class IncompleteStateError extends Error {
  constructor(message) {
    super(message);
    this.name = 'IncompleteStateError';
  }
}

function request(target) {
  return new Promise((resolve, reject) => {
    target.onsuccess = () => resolve(target.result);
    target.onerror = () => reject(target.error);
  });
}

function isEmpty(value) {
  return value === undefined || value === null || value === '';
}

/**
 * Reads the stored state in one read-only transaction. Gives `{ state, layout }`: layout is
 * 'records' (head and year records), 'single' (the whole state as one value) or 'none' (state
 * null). The records win when both are present: the move deletes the single value only after
 * writing them, in the same transaction.
 */
export async function readState(db) {
  const store = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME);
  const [head, single, yearRecords] = await Promise.all([
    request(store.get(HEAD_KEY)),
    request(store.get(DATA_KEY)),
    request(store.getAll(YEAR_RECORDS())),
  ]);
  if (isRecord(head)) return { state: assemble(head, yearRecords), layout: 'records' };
  if (isEmpty(single)) return { state: null, layout: 'none' };
  return { state: single, layout: 'single' };
}

function assemble(head, yearRecords) {
  const state = { ...head.rest };
  const buckets = new Map(yearRecords.map((record) => [record.yearKey, record.bucket]));
  for (const yearKey of head.yearKeys ?? []) {
    if (!buckets.has(yearKey)) throw new IncompleteStateError(`o registro do ano ${yearKey} está faltando`);
    state[yearKey] = buckets.get(yearKey);
  }
  return state;
}

/** The head record of a state: its year keys and every other top-level key. */
function headOf(state) {
  const years = new Set(yearBucketKeys(state));
  const rest = {};
  for (const key of Object.keys(state)) {
    if (!years.has(key)) rest[key] = state[key];
  }
  return { yearKeys: [...years], rest };
}

/**
 * Carries out a save plan (see createYearTracker) in one transaction: the year records to
 * write and to delete (every stored year record first, when the plan replaces them all), the
 * single value deleted, the head written. Each put clones its value at once, so later changes
 * in memory do not reach this save, and throws when a value cannot be stored. Resolves when
 * the transaction has committed.
 */
export function writeState(db, state, { write, remove, replaceAll }) {
  const transaction = db.transaction(STORE_NAME, 'readwrite');
  const committed = new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ?? new Error('A transação do IndexedDB foi abortada.'));
  });
  try {
    const store = transaction.objectStore(STORE_NAME);
    if (replaceAll) store.delete(YEAR_RECORDS());
    for (const yearKey of remove) store.delete(YEAR_KEY_PREFIX + yearKey);
    for (const yearKey of write) store.put({ yearKey, bucket: state[yearKey] }, YEAR_KEY_PREFIX + yearKey);
    store.delete(DATA_KEY);
    store.put(headOf(state), HEAD_KEY);
  } catch (error) {
    committed.catch(() => {});  // the abort below settles it; the caller gets this error
    transaction.abort();
    throw error;
  }
  return committed;
}

// -------------------------------------------------------------------------------------------
// What changed since the last save

// Every object a year bucket is made of, in a fixed order: each month (or other key) and its
// record, each list with its length and items. Two walks giving the same sequence mean the
// bucket holds the same objects in the same places; a changed field inside an item is not
// seen here, which is why edits in place are reported with noteChanged.
function walkYear(bucket, visit) {
  visit(bucket);
  if (!isRecord(bucket)) return;
  for (const monthKey of Object.keys(bucket)) {
    const month = bucket[monthKey];
    visit(monthKey);
    visit(month);
    if (!isRecord(month)) continue;
    for (const listKey of Object.keys(month)) {
      const list = month[listKey];
      visit(listKey);
      visit(list);
      if (!Array.isArray(list)) continue;
      visit(list.length);
      for (let index = 0; index < list.length; index += 1) visit(list[index]);
    }
  }
}

function snapshotOf(bucket) {
  const parts = [];
  walkYear(bucket, (part) => parts.push(part));
  return parts;
}

/**
 * Keeps what the stored year records hold and tells a save which years to write. A year is
 * written when its objects moved (an item added, removed or replaced; a list or month record
 * replaced) or when one of its objects was reported changed in place; a stored year that is
 * gone from the state is deleted. Until the stored records are known (nothing read yet, or the
 * single-value layout) every year is written.
 */
export function createYearTracker() {
  let stored = null;              // Map yearKey -> snapshot of the stored bucket, or null: unknown
  const changedInPlace = new Map();  // object -> number of the note, to keep notes newer than a save
  let notes = 0;

  function yearChanged(bucket, snapshot) {
    if (snapshot === undefined) return true;
    let index = 0;
    let changed = false;
    walkYear(bucket, (part) => {
      if (changed) return;
      if (part !== snapshot[index] || (changedInPlace.size > 0 && changedInPlace.has(part))) changed = true;
      index += 1;
    });
    return changed || index !== snapshot.length;
  }

  return {
    /** Takes note of objects changed in place (an entry's fields set, a list sorted...). */
    noteChanged(objects) {
      for (const object of objects) {
        if (object !== null && typeof object === 'object') changedInPlace.set(object, ++notes);
      }
    },

    /**
     * Which years a save of `state` must write and which stored years it must delete, plus
     * what to remember once that save has committed. Call it right where the save clones the
     * state, so that what is remembered is what was written.
     */
    plan(state) {
      const yearKeys = yearBucketKeys(state);
      const write = stored === null
        ? yearKeys
        : yearKeys.filter((yearKey) => yearChanged(state[yearKey], stored.get(yearKey)));
      const present = new Set(yearKeys);
      const remove = stored === null ? [] : [...stored.keys()].filter((yearKey) => !present.has(yearKey));
      const snapshots = write.map((yearKey) => [yearKey, snapshotOf(state[yearKey])]);
      return { write, remove, replaceAll: stored === null, snapshots, lastNote: notes };
    },

    /** Records that a planned save has committed. */
    committed({ remove, snapshots, lastNote }) {
      if (stored === null) stored = new Map();
      for (const yearKey of remove) stored.delete(yearKey);
      for (const [yearKey, snapshot] of snapshots) stored.set(yearKey, snapshot);
      // Objects changed again after the save cloned them keep their note.
      for (const [object, note] of changedInPlace) {
        if (note <= lastNote) changedInPlace.delete(object);
      }
    },

    /** Takes `state` as what the year records hold, as after reading them. */
    loaded(state) {
      stored = new Map(yearBucketKeys(state).map((yearKey) => [yearKey, snapshotOf(state[yearKey])]));
      changedInPlace.clear();
    },

    /** Forgets what is stored: the next save writes every year. */
    reset() {
      stored = null;
    },
  };
}
