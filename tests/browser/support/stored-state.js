// Page functions that reach the app's stored state directly in IndexedDB, for seeding a
// state before the page boots and for checking what it saved. Each is self-contained,
// as page.evaluate sends only the function's source.

// Writes `value` as the stored state the way older versions kept it (the whole state as one
// value under "mainState"; the boot reads it and moves it to its records), creating the
// database as the app does (version 5, three stores).
export function writeStoredState(value) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', 5);
    request.onupgradeneeded = () => {
      for (const name of ['appDataStore', 'ai_model_store', 'di_rate_cache_store']) request.result.createObjectStore(name);
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('appDataStore', 'readwrite');
      transaction.objectStore('appDataStore').put(value, 'mainState');
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

// The stored state as { found, value }; found is false when nothing is stored. Reads the
// layouts the app knows: a head record with one record per year and one per month (what it
// writes), whole year buckets in the year records, or the whole state as one value (what
// older versions wrote). A missing record reads as undefined.
export function readStoredEntry() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('appDataStore')) {
        db.close();
        resolve({ found: false });
        return;
      }
      const transaction = db.transaction('appDataStore', 'readonly');
      const store = transaction.objectStore('appDataStore');
      const head = store.get('head');
      const single = store.get('mainState');
      const years = store.getAll(IDBKeyRange.bound('year:', 'year:\uffff'));
      const months = store.getAll(IDBKeyRange.bound('month:', 'month:\uffff'));
      transaction.onabort = () => reject(transaction.error);
      transaction.oncomplete = () => {
        db.close();
        if (head.result) {
          const value = { ...head.result.rest };
          const monthOf = (yearKey, monthKey) =>
            months.result.find((record) => record.yearKey === yearKey && record.monthKey === monthKey)?.month;
          for (const yearKey of head.result.yearKeys) {
            const year = years.result.find((record) => record.yearKey === yearKey);
            value[yearKey] = Array.isArray(year?.keys)
              ? Object.fromEntries(
                  year.keys.map((key) => [key, Object.hasOwn(year.values, key) ? year.values[key] : monthOf(yearKey, key)]),
                )
              : year?.bucket;
          }
          resolve({ found: true, value });
        } else {
          resolve(single.result === undefined ? { found: false } : { found: true, value: single.result });
        }
      };
    };
  });
}

// The stored state as the page sees it, or null when nothing is stored.
export async function readStoredState(page) {
  const entry = await page.evaluate(readStoredEntry);
  return entry.found ? entry.value : null;
}

// Leaves the app for a blank page of the same origin, where its storage can be reached while no
// page of the app holds the database open.
export async function openBlankPage(page, baseUrl) {
  const blankUrl = `${baseUrl}/__blank.html`;
  await page.route(blankUrl, (route) =>
    route.fulfill({
      contentType: 'text/html; charset=utf-8',
      body: '<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body></body></html>',
    }),
  );
  await page.goto(blankUrl);
  await page.unroute(blankUrl);
}

// Stores `value` before the app's page is opened: from a blank page of the same origin,
// so the page boots from it. Leaves `page` on that blank page.
export async function seedStoredState(page, baseUrl, value) {
  await openBlankPage(page, baseUrl);
  await page.evaluate(writeStoredState, value);
}

// Empties what the origin keeps, as in a new browser context: every IndexedDB database and
// localStorage. Run on a page of the origin that holds no database open (see openBlankPage).
export async function emptyOriginStorage() {
  localStorage.clear();
  const databases = await indexedDB.databases();
  await Promise.all(
    databases.map(
      ({ name }) =>
        new Promise((resolve, reject) => {
          const request = indexedDB.deleteDatabase(name);
          request.onsuccess = () => resolve();
          request.onerror = () => reject(request.error);
          request.onblocked = () => reject(new Error(`the database ${name} is still open`));
        }),
    ),
  );
}
