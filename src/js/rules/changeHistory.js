// The page session's history of saved changes, for undo and redo. It only keeps the order:
// each entry knows how to take its change back and make it again in memory (`undo`, `redo`),
// and the saved-change road (data/savedChange.js) replays them in a change's turn and saves.
//
// Entries are undone newest first and redone in the order they were undone; a new change
// after undos drops what could have been redone, since its steps were made against the state
// before those undos. Only the newest `limit` changes are kept. Nothing is stored: a reload
// starts with an empty history.

export const HISTORY_LIMIT = 100;

/**
 * A history of at most `limit` entries. An entry is any object with `undo()` and `redo()`
 * (and, when the change has one, a `label` naming it for the user).
 */
export function createChangeHistory({ limit = HISTORY_LIMIT } = {}) {
  const done = [];
  const undone = [];
  return {
    /** Adds a change just saved; what was undone before can no longer be redone. */
    record(entry) {
      done.push(entry);
      if (done.length > limit) done.splice(0, done.length - limit);
      undone.length = 0;
    },
    /** The entry the next undo takes back, or null. */
    nextUndo() {
      return done.at(-1) ?? null;
    },
    /** The entry the next redo makes again, or null. */
    nextRedo() {
      return undone.at(-1) ?? null;
    },
    /** Moves the newest entry to the redo list, once its undo has been saved. */
    markUndone() {
      if (done.length > 0) undone.push(done.pop());
    },
    /** Moves the next redo entry back to the done list, once its redo has been saved. */
    markRedone() {
      if (undone.length > 0) done.push(undone.pop());
    },
    /** Forgets every entry. */
    clear() {
      done.length = 0;
      undone.length = 0;
    },
  };
}
