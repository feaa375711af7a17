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
// a full one would also drop what the page holds apart from the data (a list opened with
// "Mostrar Mais"; the viewed month's typed filters are kept).
//
// Every saved change the user makes enters the session's change history (changeHistory.js)
// with what it needs to be undone and redone: the contents the touched lists and records had
// before and after it (shallow copies, never the whole state), or the steps of its change log.
// An undo or a redo is itself a change: it takes its turn, is saved once, is put back when its
// save fails, and the page is redrawn after it.

import { appData, notifySubscribers } from './state.js';
import { createChangeLog } from './changeLog.js';
import { createChangeHistory } from '../rules/changeHistory.js';
import { saveAppData, noteStateChanged } from '../services/databaseService.js';

let lastTurn = Promise.resolve();

const history = createChangeHistory();
const recordListeners = [];
const replayListeners = [];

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

// A shallow copy of a list's items or a record's fields.
function contentsOf(container) {
  return Array.isArray(container) ? [...container] : { ...container };
}

// Puts copied contents back into the same list or record object, so that every reference to
// it sees them.
function putContents(container, contents) {
  if (Array.isArray(container)) {
    container.length = 0;
    for (const item of contents) container.push(item);
    return;
  }
  for (const key of Object.keys(container)) {
    if (!Object.hasOwn(contents, key)) delete container[key];
  }
  Object.assign(container, contents);
}

// Takes a container from its contents `from` to `to`: a list gets `to` whole; a record only
// the fields that differ between the two, so that an undo leaves alone the fields the change
// did not alter (a theme switched since, which the history does not hold).
function moveContents(container, from, to) {
  if (Array.isArray(container)) {
    putContents(container, to);
    return;
  }
  for (const key of new Set([...Object.keys(from), ...Object.keys(to)])) {
    if (Object.hasOwn(from, key) === Object.hasOwn(to, key) && from[key] === to[key]) continue;
    if (Object.hasOwn(to, key)) container[key] = to[key];
    else delete container[key];
  }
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
 * A saved change enters the change history (undo puts back what `touched` held before it, redo
 * what it held after), unless `{ undoable: false }` is given (a display preference);
 * `onRestored` runs after each undo and redo, for what follows the data outside it (the
 * viewed year); `label` names the change in the undo and redo messages, and `undoMessage`, when
 * given, is the whole message of its undo (a deletion's says what came back).
 * With `{ redraw: false }` the subscribers are not told (the caller draws what it changed).
 * Returns what `change` returns.
 */
export function applyAndSave(touched, change, { redraw = true, undoable = true, onRestored, label, undoMessage } = {}) {
  return inChangeTurn(async () => {
    const containers = (typeof touched === 'function' ? touched() : touched).filter(
      (container) => container !== null && typeof container === 'object',
    );
    const before = containers.map(contentsOf);
    let result;
    let after;
    try {
      result = change();
      after = containers.map(contentsOf);
      noteStateChanged(containers);
      await saveAppData(appData);
    } catch (error) {
      for (let index = containers.length - 1; index >= 0; index -= 1) putContents(containers[index], before[index]);
      throw error;
    }
    if (undoable) {
      // A container listed twice moves once per listing; the copies it gets are the same.
      const move = (from, to) => {
        containers.forEach((container, index) => moveContents(container, from[index], to[index]));
        noteStateChanged(containers);
        onRestored?.();
      };
      recordChange({ label, undoMessage, undo: () => move(after, before), redo: () => move(before, after) });
    }
    if (redraw) notifySubscribers();
    return result;
  });
}

/**
 * Runs `change(log)` in its turn: it checks what it needs against the state as it is then and
 * makes every alteration through the change log (see changeLog.js). When it logged anything,
 * the state is saved; when the save fails (or the change throws), every logged step is taken
 * back and the error is passed on. A change that logs nothing (a refusal) saves nothing and
 * redraws nothing; a saved one enters the change history (undo and redo replay its log) and
 * tells the subscribers, unless `{ redraw: false }` is given. `{ undoable: false }` keeps it
 * out of the history (housekeeping the user did not ask for, such as the trash's purge).
 * `label` names it in the undo and redo messages (`undoMessage`, as in applyAndSave). Returns
 * what `change` returns.
 */
export function applyLoggedAndSave(change, { redraw = true, undoable = true, label, undoMessage } = {}) {
  return inChangeTurn(async () => {
    const log = createChangeLog();
    let result;
    try {
      result = change(log);
      if (log.isEmpty()) return result;
      await saveAppData(appData);
    } catch (error) {
      log.undo();
      throw error;
    }
    if (undoable) recordChange({ label, undoMessage, undo: () => log.undo(), redo: () => log.redo() });
    if (redraw) notifySubscribers();
    return result;
  });
}

/**
 * Adds a saved change to the history: `entry` has `undo()` and `redo()`, which alter memory
 * only (the undo and redo commands save), and maybe a `label` and an `undoMessage`. For changes
 * that do not go through the two roads above (a backup replacing the whole state). Call it in the change's
 * turn, once its save has succeeded.
 */
export function recordChange(entry) {
  history.record(entry);
  for (const listener of [...recordListeners]) listener(entry);
}

/** Calls `listener(entry)` whenever a saved change enters the history. */
export function onChangeRecorded(listener) {
  if (!recordListeners.includes(listener)) recordListeners.push(listener);
}

/**
 * Takes back the newest change of the history, in its turn: memory first, then one save, then
 * the redraw. Gives the entry undone, or null when there was nothing to undo. When the save
 * fails, the change is made again in memory (memory and database keep matching), the entry
 * stays where it was and the error is passed on.
 */
export function undoLastChange() {
  return inChangeTurn(() => replay(history.nextUndo(), 'undo', 'redo', () => history.markUndone()));
}

/** Makes the last undone change again; see undoLastChange. */
export function redoLastChange() {
  return inChangeTurn(() => replay(history.nextRedo(), 'redo', 'undo', () => history.markRedone()));
}

async function replay(entry, direction, inverse, settle) {
  if (!entry) return null;
  entry[direction]();
  try {
    await saveAppData(appData);
  } catch (error) {
    entry[inverse]();
    throw error;
  }
  settle();
  for (const listener of [...replayListeners]) listener(entry);
  notifySubscribers();
  return entry;
}

/**
 * Calls `listener(entry)` after every undo and redo that was saved, before the redraw: for
 * what the page keeps apart from the history (the viewed year's months).
 */
export function onChangeReplayed(listener) {
  if (!replayListeners.includes(listener)) replayListeners.push(listener);
}

/** Whether there is a change to undo / to redo now (turns under way not counted). */
export function canUndo() {
  return history.nextUndo() !== null;
}

export function canRedo() {
  return history.nextRedo() !== null;
}

/** Forgets the history (tests; a page session starts with an empty one). */
export function clearChangeHistory() {
  history.clear();
}
