// The one road of a change that must reach the database: apply it to appData, save the whole
// state, and undo it when the save fails, so that memory never holds what the database does
// not (the page is redrawn only after a successful save, so it follows memory).
//
// Changes take turns: each one is applied only once every change begun before it has been
// saved or taken back. Two quick clicks therefore never share a save, and a failed save takes
// back exactly the change it carried, never one made while it was under way.
//
// A saved change is also how the page learns that it must be redrawn: once the save has
// succeeded, the state's subscribers are told (the renderer is one of them), still in the
// change's turn, so that the page is drawn once per change and shows what was saved. A change
// whose caller draws the little it altered itself (a switch, the theme) asks for no redraw:
// a full one would also drop what the page holds apart from the data (a typed filter, a list
// opened with "Mostrar Mais").

import { appData, notifySubscribers } from './state.js';
import { createChangeLog } from './changeLog.js';
import { saveAppData, noteStateChanged } from '../services/databaseService.js';

let lastTurn = Promise.resolve();

/**
 * Runs `step` (async; it changes appData, saves, and takes its change back on failure) once
 * every step begun before it has settled. Steps must not wait for another turn themselves.
 * Gives what `step` gives.
 */
export function inChangeTurn(step) {
  const turn = lastTurn.then(step);
  lastTurn = turn.catch(() => {});
  return turn;
}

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
 * Runs `change` (which alters appData in place) in its turn, then saves the whole state. When
 * the change throws or the save fails, the lists and records in `touched` get back the
 * contents they had before and the error is passed on: memory keeps matching the database,
 * the caller keeps its form open with what the user typed, and a second try saves the change
 * once.
 *
 * `touched` holds every list and record that `change` alters in place: a list whose items are
 * added, removed or replaced, a record whose fields are set or deleted. Nulls are skipped. It
 * may be a function giving that list, called in the change's turn (when the objects may only
 * be known once the changes before have settled). The save writes the months holding them.
 * With `{ redraw: false }` the subscribers are not told (the caller draws what it changed).
 * Returns what `change` returns.
 */
export function applyAndSave(touched, change, { redraw = true } = {}) {
  return inChangeTurn(async () => {
    const containers = (typeof touched === 'function' ? touched() : touched)
      .filter((container) => container !== null && typeof container === 'object');
    const restores = containers.map(rememberContents);
    try {
      const result = change();
      noteStateChanged(containers);
      await saveAppData(appData);
      if (redraw) notifySubscribers();
      return result;
    } catch (error) {
      for (const restore of restores.reverse()) restore();
      throw error;
    }
  });
}

/**
 * Runs `change(log)` in its turn: it checks what it needs against the state as it is then and
 * makes every alteration through the change log (see changeLog.js). When it logged anything,
 * the state is saved; when the save fails (or the change throws), every logged step is taken
 * back and the error is passed on. A change that logs nothing (a refusal) saves nothing and
 * redraws nothing; a saved one tells the subscribers, unless `{ redraw: false }` is given.
 * Returns what `change` returns.
 */
export function applyLoggedAndSave(change, { redraw = true } = {}) {
  return inChangeTurn(async () => {
    const log = createChangeLog();
    try {
      const result = change(log);
      if (!log.isEmpty()) {
        await saveAppData(appData);
        if (redraw) notifySubscribers();
      }
      return result;
    } catch (error) {
      log.undo();
      throw error;
    }
  });
}
