// A record of the changes a handler makes to appData, so that they can be taken back when
// the save that follows them fails: memory then matches the database again. Every change
// goes through the log; undo() replays the inverse steps newest first. Every object the log
// changes is noted for the save, which then writes the months holding it. Handlers use it
// through applyLoggedAndSave (savedChange.js).

import { noteStateChanged } from '../services/databaseService.js';

export function createChangeLog() {
  const undoSteps = [];
  return {
    /** target[key] = value, remembering whether the key existed and its old value. */
    set(target, key, value) {
      const existed = Object.hasOwn(target, key);
      const previous = target[key];
      undoSteps.push(() => {
        if (existed) target[key] = previous;
        else delete target[key];
      });
      target[key] = value;
      noteStateChanged([target]);
    },
    /** Removes a key (nothing when absent). */
    remove(target, key) {
      if (!Object.hasOwn(target, key)) return;
      const previous = target[key];
      undoSteps.push(() => { target[key] = previous; });
      delete target[key];
      noteStateChanged([target]);
    },
    /** Appends an item to a list. */
    push(list, item) {
      list.push(item);
      undoSteps.push(() => {
        const index = list.lastIndexOf(item);
        if (index >= 0) list.splice(index, 1);
      });
    },
    /** Inserts an item at `index` of a list. */
    insertAt(list, index, item) {
      list.splice(index, 0, item);
      undoSteps.push(() => {
        const at = list[index] === item ? index : list.lastIndexOf(item);
        if (at >= 0) list.splice(at, 1);
      });
    },
    /** Removes the item at `index` of a list. */
    removeAt(list, index) {
      const [item] = list.splice(index, 1);
      undoSteps.push(() => list.splice(index, 0, item));
    },
    /** Whether nothing was recorded. */
    isEmpty() {
      return undoSteps.length === 0;
    },
    /** Takes every recorded change back, newest first. */
    undo() {
      while (undoSteps.length > 0) undoSteps.pop()();
    },
  };
}
