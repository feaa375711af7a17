// How the application state is laid out in IndexedDB, and which parts of it a save must write.
//
// The state is kept as one "head" record (every top-level key that is not a year bucket: the
// settings and anything else), one record per year bucket (its keys in order, and any value
// that is not a month record) and one record per month, so that adding an entry writes that
// month and the small head, not a year or ten years of entries. Older versions kept the whole
// state as one value under DATA_KEY ("the single-value layout"), or each year bucket whole in
// its year record; both are still read. The first save after reading them writes every record
// anew (deleting the single value) in one transaction, so a crash at any moment leaves exactly
// one complete state.
//
// Plain functions over an open database: no page, no status messages.

import { STORE_NAME, DATA_KEY } from '../core/config.js';
import { yearBucketKeys, isRecord } from '../rules/stateLayout.js';
import { ledgerTotals, storedTotalsOf, totalsFromStored, updatedTotals } from '../rules/ledgerTotals.js';

const HEAD_KEY = 'head';
const YEAR_KEY_PREFIX = 'year:';
const MONTH_KEY_PREFIX = 'month:';
const keysFrom = (prefix) => IDBKeyRange.bound(prefix, `${prefix}\uffff`);
const yearRecordKey = (yearKey) => YEAR_KEY_PREFIX + yearKey;
const monthRecordKey = (yearKey, monthKey) => `${MONTH_KEY_PREFIX}${yearKey}:${monthKey}`;
// Every month record of one year ("month:2025:" cannot begin a key of year 20251).
const monthRecordsOf = (yearKey) => keysFrom(`${MONTH_KEY_PREFIX}${yearKey}:`);

/**
 * Raised when the stored records are not one whole, consistent state: a record missing, a
 * record that is not what its key says, or a record the head does not explain. The boot then
 * stops and writes nothing, so that no save can replace what could not be read.
 */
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

// The records under one prefix as a map from the rest of their key to their value.
async function recordsUnder(store, prefix) {
  const range = keysFrom(prefix);
  const [keys, values] = await Promise.all([request(store.getAllKeys(range)), request(store.getAll(range))]);
  return new Map(keys.map((key, index) => [String(key).slice(prefix.length), values[index]]));
}

/**
 * Reads the stored state in one read-only transaction. Gives `{ state, layout }`: layout is
 * 'records' (head, year and month records), 'years' (head and whole year buckets in their
 * year records, as an earlier version wrote them), 'single' (the whole state as one value) or
 * 'none' (state null: nothing stored). The records win when both are present: the move deletes
 * the single value only after writing them, in the same transaction. Fails with
 * IncompleteStateError when the records are damaged (see assemble). With the records, also
 * `storedTotals`: the month totals the head keeps.
 * @returns {Promise<{ state: any, layout: string, storedTotals?: unknown }>}
 */
export async function readState(db) {
  const store = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME);
  const [headCount, head, single, yearRecords, monthRecords] = await Promise.all([
    request(store.count(HEAD_KEY)),
    request(store.get(HEAD_KEY)),
    request(store.get(DATA_KEY)),
    recordsUnder(store, YEAR_KEY_PREFIX),
    recordsUnder(store, MONTH_KEY_PREFIX),
  ]);
  if (headCount > 0) return { ...assemble(head, yearRecords, monthRecords), storedTotals: totalsFromStored(head.totals) };
  // Every save writes the head with its year and month records, in one transaction: records
  // without a head are a damaged store, never an empty one.
  if (yearRecords.size > 0 || monthRecords.size > 0) {
    throw new IncompleteStateError('o registro principal está faltando, mas há registros de anos ou meses');
  }
  if (isEmpty(single)) return { state: null, layout: 'none' };
  return { state: single, layout: 'single' };
}

/**
 * The parts of the stored state the page's first picture is drawn from, read ahead of the
 * rest: the head with its month totals, and the records of the months `monthsToShow(settings)`
 * names ([yearKey, monthName] pairs; the settings are the head's). Gives `{ state, totals }`,
 * `state` holding the head's keys and, of its years, only those months; or null when there is
 * no head, it keeps no usable totals, or a record read is not what its key says. Nothing here
 * is checked beyond those records: the read of the whole state does that, and a picture drawn
 * from a damaged store is taken back when it fails.
 */
export async function readFirstPicture(db, monthsToShow) {
  const head = await request(db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME).get(HEAD_KEY));
  if (!isRecord(head) || !isRecord(head.rest) || !Array.isArray(head.yearKeys)) return null;
  const totals = totalsFromStored(head.totals);
  if (totals === null) return null;
  const wanted = monthsToShow(head.rest.settings).filter(([yearKey]) => head.yearKeys.includes(yearKey));
  const yearKeys = [...new Set(wanted.map(([yearKey]) => yearKey))];
  const store = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME);
  const [yearRecords, monthRecords] = await Promise.all([
    Promise.all(yearKeys.map((yearKey) => request(store.get(yearRecordKey(yearKey))))),
    Promise.all(wanted.map(([yearKey, monthKey]) => request(store.get(monthRecordKey(yearKey, monthKey))))),
  ]);
  const state = { ...head.rest };
  for (const [index, yearKey] of yearKeys.entries()) {
    const record = yearRecords[index];
    if (!isRecord(record) || record.yearKey !== yearKey || !Array.isArray(record.keys)) return null;
    state[yearKey] = {};
  }
  for (const [index, [yearKey, monthKey]] of wanted.entries()) {
    const yearRecord = yearRecords[yearKeys.indexOf(yearKey)];
    if (!yearRecord.keys.includes(monthKey)) continue;
    if (isRecord(yearRecord.values) && Object.hasOwn(yearRecord.values, monthKey)) {
      state[yearKey][monthKey] = yearRecord.values[monthKey];
      continue;
    }
    const record = monthRecords[index];
    if (!isRecord(record) || record.yearKey !== yearKey || record.monthKey !== monthKey || !Object.hasOwn(record, 'month'))
      return null;
    state[yearKey][monthKey] = record.month;
  }
  return { state, totals };
}

/** Whether the store holds any part of a state (head, single value, year or month records). */
export async function holdsState(db) {
  const store = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME);
  const counts = await Promise.all(
    [HEAD_KEY, DATA_KEY, keysFrom(YEAR_KEY_PREFIX), keysFrom(MONTH_KEY_PREFIX)].map((key) => request(store.count(key))),
  );
  return counts.some((count) => count > 0);
}

const isYearKey = (key) => typeof key === 'string' && yearBucketKeys({ [key]: true }).length === 1;

// The state from its head and its year and month records (keyed by what follows their
// prefix). Every record must be what its key says and be explained by the head: a year the
// head names, a month its year's keys name; anything else is damage, and reading on would
// let the next save overwrite what was not read.
function assemble(head, yearRecords, monthRecords) {
  if (!isRecord(head) || !isRecord(head.rest) || !Array.isArray(head.yearKeys)) {
    throw new IncompleteStateError('o registro principal não é legível');
  }
  const yearKeys = head.yearKeys;
  if (!yearKeys.every(isYearKey) || new Set(yearKeys).size !== yearKeys.length) {
    throw new IncompleteStateError('a lista de anos do registro principal não é legível');
  }
  const strayYear = Object.keys(head.rest).find(isYearKey);
  if (strayYear !== undefined)
    throw new IncompleteStateError(`o registro principal guarda o ano ${strayYear} fora dos registros de ano`);
  for (const [yearKey, record] of yearRecords) {
    if (!yearKeys.includes(yearKey))
      throw new IncompleteStateError(`o registro do ano ${yearKey} não consta do registro principal`);
    if (!isRecord(record) || record.yearKey !== yearKey)
      throw new IncompleteStateError(`o registro do ano ${yearKey} não corresponde à sua chave`);
  }
  const monthsRead = new Set();
  const state = { ...head.rest };
  let layout = 'records';
  for (const yearKey of yearKeys) {
    const record = yearRecords.get(yearKey);
    if (!record) throw new IncompleteStateError(`o registro do ano ${yearKey} está faltando`);
    if (Array.isArray(record.keys)) {
      state[yearKey] = bucketFrom(yearKey, record, monthRecords, monthsRead);
    } else if (Object.hasOwn(record, 'bucket')) {
      state[yearKey] = record.bucket;
      if (isRecord(record.bucket)) layout = 'years'; // a whole bucket: written before month records
    } else {
      throw new IncompleteStateError(`o registro do ano ${yearKey} não tem a lista de meses`);
    }
  }
  const strayMonth = [...monthRecords.keys()].find((key) => !monthsRead.has(key));
  if (strayMonth !== undefined) throw new IncompleteStateError(`o registro do mês ${strayMonth} não consta do seu ano`);
  return { state, layout };
}

// A year bucket from its year record and its month records, its keys in their stored order.
// (Objects are built from entries, so that any key, "__proto__" too, stays an own key.)
function bucketFrom(yearKey, record, monthRecords, monthsRead) {
  const values = isRecord(record.values) ? record.values : {};
  const keys = record.keys;
  if (!keys.every((key) => typeof key === 'string') || new Set(keys).size !== keys.length) {
    throw new IncompleteStateError(`a lista de meses do ano ${yearKey} não é legível`);
  }
  return Object.fromEntries(
    keys.map((key) => {
      const recordKey = `${yearKey}:${key}`;
      const monthRecord = monthRecords.get(recordKey);
      if (Object.hasOwn(values, key)) {
        if (monthRecord !== undefined) throw new IncompleteStateError(`${key} de ${yearKey} está guardado duas vezes`);
        return [key, values[key]];
      }
      if (monthRecord === undefined) throw new IncompleteStateError(`o registro de ${key} de ${yearKey} está faltando`);
      if (
        !isRecord(monthRecord) ||
        monthRecord.yearKey !== yearKey ||
        monthRecord.monthKey !== key ||
        !Object.hasOwn(monthRecord, 'month')
      ) {
        throw new IncompleteStateError(`o registro de ${key} de ${yearKey} não corresponde à sua chave`);
      }
      monthsRead.add(recordKey);
      return [key, monthRecord.month];
    }),
  );
}

// What a year's record holds: a bucket that is a record gives its keys in order and every
// value that is not a month record (those have records of their own); any other bucket is
// kept whole.
function yearRecordOf(yearKey, bucket) {
  if (!isRecord(bucket)) return { yearKey, bucket };
  const keys = Object.keys(bucket);
  const values = Object.fromEntries(keys.filter((key) => !isRecord(bucket[key])).map((key) => [key, bucket[key]]));
  return { yearKey, keys, values };
}

/** The head record of a state: its year keys, every other top-level key and the month totals. */
function headOf(state, totals) {
  const years = new Set(yearBucketKeys(state));
  const rest = {};
  for (const key of Object.keys(state)) {
    if (!years.has(key)) rest[key] = state[key];
  }
  return { yearKeys: [...years], rest, totals: storedTotalsOf(totals) };
}

/**
 * Carries out a save plan (see createYearTracker) in one transaction: the year and month
 * records to delete (every stored one first, when the plan replaces them all) and to write,
 * the single value deleted, the head written with the plan's month totals (those of the whole
 * state when the plan has none). Each put clones its value at once, so later
 * changes in memory do not reach this save, and throws when a value cannot be stored.
 * Resolves when the transaction has committed.
 */
export function writeState(db, state, { writeYears, writeMonths, removeYears, removeMonths, replaceAll, totals }) {
  const transaction = db.transaction(STORE_NAME, 'readwrite');
  /** @type {Promise<void>} */
  const committed = new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ?? new Error('A transação do IndexedDB foi abortada.'));
  });
  try {
    const store = transaction.objectStore(STORE_NAME);
    if (replaceAll) {
      store.delete(keysFrom(YEAR_KEY_PREFIX));
      store.delete(keysFrom(MONTH_KEY_PREFIX));
    }
    for (const yearKey of removeYears) {
      store.delete(yearRecordKey(yearKey));
      store.delete(monthRecordsOf(yearKey));
    }
    for (const [yearKey, monthKey] of removeMonths) store.delete(monthRecordKey(yearKey, monthKey));
    for (const yearKey of writeYears) store.put(yearRecordOf(yearKey, state[yearKey]), yearRecordKey(yearKey));
    for (const [yearKey, monthKey] of writeMonths) {
      store.put({ yearKey, monthKey, month: state[yearKey][monthKey] }, monthRecordKey(yearKey, monthKey));
    }
    store.delete(DATA_KEY);
    store.put(headOf(state, totals ?? ledgerTotals(state)), HEAD_KEY);
  } catch (error) {
    committed.catch(() => {}); // the abort below settles it; the caller gets this error
    transaction.abort();
    throw error;
  }
  return committed;
}

// -------------------------------------------------------------------------------------------
// What changed since the last save

// Every object a month record is made of, in a fixed order: the record, each list with its
// key and length, and the list's items. Two walks giving the same sequence mean the month
// holds the same objects in the same places; a changed field inside an item is not seen
// here, which is why edits in place are reported with noteChanged.
function walkMonth(month, visit) {
  visit(month);
  for (const listKey of Object.keys(month)) {
    const list = month[listKey];
    visit(listKey);
    visit(list);
    if (!Array.isArray(list)) continue;
    visit(list.length);
    for (let index = 0; index < list.length; index += 1) visit(list[index]);
  }
}

function monthSnapshot(month) {
  const parts = [];
  walkMonth(month, (part) => parts.push(part));
  return parts;
}

/**
 * What a save stored of a year: the bucket, its keys and values in order, and a snapshot of
 * each month record (its objects in the order walkMonth gives them).
 * @typedef {{ bucket: unknown, keys: string[], values: unknown[], months: Map<string, unknown[]> }} YearSnapshot
 */

/** @returns {YearSnapshot} */
function yearSnapshot(bucket) {
  if (!isRecord(bucket)) return { bucket, keys: [], values: [], months: new Map() };
  const keys = Object.keys(bucket);
  const values = keys.map((key) => bucket[key]);
  const months = new Map(keys.filter((key) => isRecord(bucket[key])).map((key) => [key, monthSnapshot(bucket[key])]));
  return { bucket, keys, values, months };
}

/**
 * Keeps what the stored year and month records hold and tells a save which of them to write.
 * A month is written when its objects moved (an entry added, removed or replaced; a list or
 * the month record replaced) or when one of its objects was reported changed in place; a
 * year's record when its keys or its values other than months changed; a stored year or
 * month that is gone from the state is deleted. Until the stored records are known (nothing
 * read yet, or an older layout) everything is written.
 *
 * It also keeps the month totals of what is stored: a plan carries the totals its save
 * writes into the head, with only the months it writes recomputed.
 */
/**
 * A save's plan: the year keys and [year key, month name] pairs to write and to delete, whether
 * every stored record is replaced, and what to remember once it has committed.
 * @typedef {Object} SavePlan
 * @property {string[]} writeYears
 * @property {[string, string][]} writeMonths
 * @property {string[]} removeYears
 * @property {[string, string][]} removeMonths
 * @property {boolean} replaceAll
 * @property {[string, YearSnapshot][]} snapshots
 * @property {number} lastNote
 * @property {unknown} totals The month totals the head is written with.
 */

export function createYearTracker() {
  /** @type {Map<string, YearSnapshot> | null} */
  let stored = null; // what is stored, by year key, or null: unknown
  /** @type {import('../rules/ledgerTotals.js').LedgerTotals | null} */
  let storedTotals = null; // the month totals of what is stored (ledgerTotals.js), or null
  const changedInPlace = new Map(); // object -> number of the note, to keep notes newer than a save
  let notes = 0;

  const noted = (object) => changedInPlace.size > 0 && changedInPlace.has(object);

  function monthChanged(month, snapshot) {
    if (snapshot === undefined) return true;
    let index = 0;
    let changed = false;
    walkMonth(month, (part) => {
      if (changed) return;
      if (part !== snapshot[index] || noted(part)) changed = true;
      index += 1;
    });
    return changed || index !== snapshot.length;
  }

  // Whether the year's own record (its keys, and values that are not months) must be written.
  function yearRecordChanged(bucket, snapshot) {
    if (!isRecord(bucket) || !isRecord(snapshot.bucket)) return bucket !== snapshot.bucket;
    const keys = Object.keys(bucket);
    if (keys.length !== snapshot.keys.length) return true;
    return keys.some(
      (key, index) =>
        key !== snapshot.keys[index] ||
        isRecord(bucket[key]) !== isRecord(snapshot.values[index]) ||
        (!isRecord(bucket[key]) && bucket[key] !== snapshot.values[index]),
    );
  }

  // Adds to `plan` what a save must write and delete for one year.
  function planYear(plan, yearKey, bucket) {
    const snapshot = stored?.get(yearKey);
    const whole = snapshot === undefined || noted(bucket);
    if (whole || yearRecordChanged(bucket, snapshot)) plan.writeYears.push(yearKey);
    const monthKeys = isRecord(bucket) ? Object.keys(bucket).filter((key) => isRecord(bucket[key])) : [];
    for (const monthKey of monthKeys) {
      if (whole || monthChanged(bucket[monthKey], snapshot.months.get(monthKey))) plan.writeMonths.push([yearKey, monthKey]);
    }
    if (snapshot !== undefined) {
      const present = new Set(monthKeys);
      for (const monthKey of snapshot.months.keys()) {
        if (!present.has(monthKey)) plan.removeMonths.push([yearKey, monthKey]);
      }
    }
  }

  return {
    /** Takes note of objects changed in place (an entry's fields set, a list sorted...). */
    noteChanged(objects) {
      for (const object of objects) {
        if (object !== null && typeof object === 'object') changedInPlace.set(object, ++notes);
      }
    },

    /**
     * Which year and month records a save of `state` must write and delete, plus what to
     * remember once that save has committed. Call it right where the save clones the state,
     * so that what is remembered is what was written.
     */
    plan(state) {
      const yearKeys = yearBucketKeys(state);
      /** @type {SavePlan} */
      const plan = {
        writeYears: [],
        writeMonths: [],
        removeYears: [],
        removeMonths: [],
        replaceAll: stored === null,
        snapshots: [],
        lastNote: notes,
        totals: null,
      };
      for (const yearKey of yearKeys) planYear(plan, yearKey, state[yearKey]);
      if (stored !== null) {
        const present = new Set(yearKeys);
        plan.removeYears = [...stored.keys()].filter((yearKey) => !present.has(yearKey));
      }
      const touched = new Set([
        ...plan.writeYears,
        ...plan.writeMonths.map(([yearKey]) => yearKey),
        ...plan.removeMonths.map(([yearKey]) => yearKey),
      ]);
      plan.snapshots = [...touched].map((yearKey) => [yearKey, yearSnapshot(state[yearKey])]);
      plan.totals =
        stored === null || storedTotals === null ? ledgerTotals(state) : updatedTotals(storedTotals, state, plan.writeMonths);
      return plan;
    },

    /** Records that a planned save has committed. */
    committed({ removeYears, snapshots, lastNote, totals }) {
      if (stored === null) stored = new Map();
      storedTotals = totals;
      for (const yearKey of removeYears) stored.delete(yearKey);
      for (const [yearKey, snapshot] of snapshots) stored.set(yearKey, snapshot);
      // Objects changed again after the save cloned them keep their note.
      for (const [object, note] of changedInPlace) {
        if (note <= lastNote) changedInPlace.delete(object);
      }
    },

    /**
     * Takes `state` as what the year and month records hold, as after reading them, and
     * `totals` as its month totals (computed from those records, never taken from the head).
     */
    loaded(state, totals = ledgerTotals(state)) {
      stored = new Map(yearBucketKeys(state).map((yearKey) => [yearKey, yearSnapshot(state[yearKey])]));
      storedTotals = totals;
      changedInPlace.clear();
    },

    /** Forgets what is stored: the next save writes everything. */
    reset() {
      stored = null;
      storedTotals = null;
    },
  };
}
