// The one road of every change that must reach the database: the change makes each of its
// alterations of appData through a change log (changeLog.js), never around it; the whole state
// is saved, and when the save fails the log takes back exactly what was done, so that memory
// never holds what the database does not.
//
// Changes take turns: each one is applied only once every change begun before it has been
// saved or taken back, so two quick clicks never share a save and a failed save takes back
// only the change it carried.
//
// Once its save has succeeded, a change tells the state's subscribers (the renderer), still in
// its turn: the page is drawn once per change and shows what was saved. A caller that draws the
// little it altered itself (a switch, the theme) asks for no redraw, which would also drop what
// the page holds apart from the data (a list opened with "Mostrar Mais").
//
// Each saved change the user makes enters the session's history (changeHistory.js); undo and
// redo replay its log, each in its own turn with one save, put back when that save fails.
//
// A change that is hard to take back (`risky`: a deletion of an account or card, the trash
// emptied, a large import, a restore) first waits for the listeners of onRiskyChange (the
// automatic backup of the state as it was); they never stop it.
//
// The one exception: a backup restore replaces the whole state instead of altering it; it
// takes its turn through inChangeTurn and enters the history whole through recordChange.

import { appData, notifySubscribers } from './state.js';
import { createChangeLog } from './changeLog.js';
import { createChangeHistory } from '../rules/changeHistory.js';
import { saveAppData } from '../services/databaseService.js';

/** @type {Promise<unknown>} */
let lastTurn = Promise.resolve();

const history = createChangeHistory();
const recordListeners = [];
const replayListeners = [];
const riskyListeners = [];

/**
 * Runs `step` (async; it changes appData, saves, and takes its change back on failure) once
 * every step begun before it has settled. Steps must not wait for another turn themselves.
 * Gives what `step` gives.
 * @template T
 * @param {() => T | Promise<T>} step
 * @returns {Promise<T>}
 */
export function inChangeTurn(step) {
  const turn = lastTurn.then(step);
  lastTurn = turn.catch(() => {});
  return turn;
}

/**
 * Runs `change(log)` in its turn: it checks what it needs against the state as it is then and
 * makes every alteration through the change log (see changeLog.js). When it logged anything,
 * the state is saved; when the save fails (or the change throws), every logged step is taken
 * back and the error is passed on. A change that logs nothing (a refusal) saves nothing and
 * redraws nothing; a saved one enters the change history (undo and redo replay its log) and
 * tells the subscribers, unless `{ redraw: false }` is given. `{ undoable: false }` keeps it
 * out of the history (housekeeping the user did not ask for, such as the trash's purge).
 * `label` names it in the undo and redo messages; `undoMessage`, when given, is the whole
 * message of its undo (a deletion's says what came back). `{ risky: true }` makes it wait for
 * beforeRiskyChange first. Returns what `change` returns.
 * @template T
 * @param {(log: ReturnType<typeof createChangeLog>) => T} change
 * @param {{ redraw?: boolean, undoable?: boolean, label?: string, undoMessage?: string, risky?: boolean }} [options]
 * @returns {Promise<T>}
 */
export function applyLoggedAndSave(change, { redraw = true, undoable = true, risky = false, label, undoMessage } = {}) {
  if (risky) return beforeRiskyChange().then(() => applyLoggedAndSave(change, { redraw, undoable, label, undoMessage }));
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
 * only (the undo and redo commands save), and maybe a `label` and an `undoMessage`. Only for the
 * backup restore, which replaces the whole state instead of going through a log. Call it in
 * the change's turn, once its save has succeeded.
 */
export function recordChange(entry) {
  history.record(entry);
  for (const listener of [...recordListeners]) listener(entry);
}

/**
 * Calls `listener()` (async) before every risky change: the change waits for it, but neither
 * its failure nor its result stops the change.
 */
export function onRiskyChange(listener) {
  if (!riskyListeners.includes(listener)) riskyListeners.push(listener);
}

/** Waits for every listener of onRiskyChange; never fails. */
export async function beforeRiskyChange() {
  for (const listener of [...riskyListeners]) {
    try {
      await listener();
    } catch (error) {
      console.error('Erro antes de uma alteração arriscada:', error);
    }
  }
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
