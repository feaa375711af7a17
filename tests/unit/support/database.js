// The in-memory IndexedDB (fake-indexeddb) the page modules use in unit tests.
import { IDBFactory } from 'fake-indexeddb';

/** Starts the database over, empty: nothing an earlier test stored is left. */
export function resetDatabase() {
  globalThis.indexedDB = new IDBFactory();
}
