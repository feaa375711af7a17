// Stores a state the way versions before the year records did: the whole value under one key.
// The boot still reads that layout (and moves it to the records at its first save).
export function storeSingleValueState(value) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', 5);
    request.onupgradeneeded = () => {
      for (const name of ['appDataStore', 'ai_model_store', 'di_rate_cache_store']) {
        if (!request.result.objectStoreNames.contains(name)) request.result.createObjectStore(name);
      }
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('appDataStore', 'readwrite');
      transaction.objectStore('appDataStore').put(value, 'mainState');
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}
