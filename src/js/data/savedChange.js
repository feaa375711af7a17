// The one road of a change that must reach the database: apply it to appData, save the whole
// state, and undo it when the save fails, so that memory never holds what the database does
// not (the page is redrawn only after a successful save, so it follows memory).

import { appData } from './state.js';
import { saveAppData, noteStateChanged } from '../services/databaseService.js';

// A shallow copy of a list's items or a record's fields, and how to put them back in place
// (into the same list or record object, so every reference to it sees the old contents).
function rememberContents(container) {
  if (Array.isArray(container)) {
    const items = [...container];
    return () => {
      container.length = 0;
      for (const item of items) container.push(item);
    };
  }
  const fields = { ...container };
  return () => {
    for (const key of Object.keys(container)) {
      if (!Object.hasOwn(fields, key)) delete container[key];
    }
    Object.assign(container, fields);
  };
}

/**
 * Runs `change` (which alters appData in place), then saves the whole state. When the change
 * throws or the save fails, the lists and records in `touched` get back the contents they had
 * before and the error is passed on: memory keeps matching the database, the caller keeps its
 * form open with what the user typed, and a second try saves the change once.
 *
 * `touched` holds every list and record that `change` alters in place: a list whose items are
 * added, removed or replaced, a record whose fields are set or deleted. Nulls are skipped.
 * The save writes the months holding them.
 * Returns what `change` returns.
 */
export async function applyAndSave(touched, change) {
  const restores = touched
    .filter((container) => container !== null && typeof container === 'object')
    .map(rememberContents);
  try {
    const result = change();
    noteStateChanged(touched);
    await saveAppData(appData);
    return result;
  } catch (error) {
    for (const restore of restores.reverse()) restore();
    throw error;
  }
}
