// A record of the changes a handler makes to appData, so that they can be taken back when
// the save that follows them fails (memory then matches the database again) and, once saved,
// undone and redone from the change history. Every change goes through the log, which keeps
// for each step how to take it back and how to make it again: undo() replays the inverse
// steps newest first, redo() the steps oldest first. Every object the log changes is noted
// for the save, which then writes the months holding it. Handlers use it through
// applyLoggedAndSave (savedChange.js).

import { noteStateChanged } from '../services/databaseService.js';

/** @typedef {ReturnType<typeof createChangeLog>} ChangeLog */

export function createChangeLog() {
  // { undo, redo, target }: the object a step changes is noted again when it is replayed,
  // because a save may have come between the step and its replay.
  const steps = [];
  const replay = (step, direction) => {
    step[direction]();
    noteStateChanged([step.target]);
  };
  return {
    /**
     * target[key] = value, remembering whether the key existed and its old value; on a list,
     * `key` is an index and the item there is replaced.
     */
    set(target, key, value) {
      const existed = Object.hasOwn(target, key);
      const previous = target[key];
      steps.push({
        target,
        undo: () => {
          if (existed) target[key] = previous;
          else delete target[key];
        },
        redo: () => {
          target[key] = value;
        },
      });
      target[key] = value;
      noteStateChanged([target]);
    },
    /** Removes a key (nothing when absent). */
    remove(target, key) {
      if (!Object.hasOwn(target, key)) return;
      const previous = target[key];
      steps.push({
        target,
        undo: () => {
          target[key] = previous;
        },
        redo: () => {
          delete target[key];
        },
      });
      delete target[key];
      noteStateChanged([target]);
    },
    /** Appends an item to a list. */
    push(list, item) {
      list.push(item);
      steps.push({
        target: list,
        undo: () => {
          const index = list.lastIndexOf(item);
          if (index >= 0) list.splice(index, 1);
        },
        redo: () => list.push(item),
      });
    },
    /** Inserts an item at `index` of a list. */
    insertAt(list, index, item) {
      list.splice(index, 0, item);
      steps.push({
        target: list,
        undo: () => {
          const at = list[index] === item ? index : list.lastIndexOf(item);
          if (at >= 0) list.splice(at, 1);
        },
        redo: () => list.splice(index, 0, item),
      });
    },
    /** Removes the item at `index` of a list. */
    removeAt(list, index) {
      const [item] = list.splice(index, 1);
      steps.push({
        target: list,
        undo: () => list.splice(index, 0, item),
        redo: () => list.splice(index, 1),
      });
    },
    /** Whether nothing was recorded. */
    isEmpty() {
      return steps.length === 0;
    },
    /** Takes every recorded change back, newest first. The steps are kept for redo(). */
    undo() {
      for (let index = steps.length - 1; index >= 0; index -= 1) replay(steps[index], 'undo');
    },
    /** Makes every recorded change again, oldest first (after undo()). */
    redo() {
      for (const step of steps) replay(step, 'redo');
    },
  };
}
