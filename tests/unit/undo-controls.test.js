// The keys of undo and redo: which presses ask for what, and that they act on the ledger only
// when the focus is not in a text field and no window is open.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import * as state from '../../src/js/data/state.js';
import { applyLoggedAndSave, inChangeTurn, clearChangeHistory } from '../../src/js/data/savedChange.js';
import { undoKeyCommand, setupUndoControls } from '../../src/js/ui/undoControls.js';

test('key presses and the command they ask for', () => {
  const cases = [
    [{ key: 'z', ctrlKey: true }, 'undo'],
    [{ key: 'z', metaKey: true }, 'undo'],
    [{ key: 'Z', ctrlKey: true, shiftKey: true }, 'redo'],
    [{ key: 'y', ctrlKey: true }, 'redo'],
    [{ key: 'Y', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'z', ctrlKey: true, altKey: true }, null],
    [{ key: 'z' }, null],
    [{ key: 'x', ctrlKey: true }, null],
  ];
  for (const [press, command] of cases) {
    const event = { ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...press };
    assert.equal(undoKeyCommand(event), command, JSON.stringify(press));
  }
});

test('Ctrl+Z undoes the last change only outside text fields and while no window is open', async () => {
  resetDatabase();
  clearChangeHistory();
  setupUndoControls();
  const expenses = [];
  state.setAppData({ settings: {}, 2025: { Março: { income: [], expenses, movements: [] } } });
  for (const id of ['a', 'b', 'c']) await applyLoggedAndSave((log) => log.push(expenses, { id }));

  const field = document.createElement('input');
  field.type = 'text';
  const editable = document.createElement('div');
  editable.contentEditable = 'true';
  const modal = document.createElement('div');
  modal.className = 'modal';
  modal.style.display = 'flex';
  document.body.append(field, editable, modal);
  const press = (target) =>
    target.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }));

  // Each press is followed by an empty turn: once it has run, any undo asked for has settled.
  const pressAndSettle = async (target) => {
    const handled = !press(target);
    await inChangeTurn(() => {});
    return handled;
  };
  // In a field the key runs the field's own editing command (web views such as WebKitGTK bind
  // no key to it), never the ledger's undo.
  const commands = [];
  const realExecCommand = document.execCommand;
  document.execCommand = (command) => {
    commands.push(command);
    return true;
  };
  assert.equal(await pressAndSettle(document.body), false, 'a window is open');
  modal.style.display = 'none';
  assert.equal(await pressAndSettle(field), true, 'in a text field');
  assert.equal(await pressAndSettle(editable), true, 'in an editable element');
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Z', ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }));
  assert.deepEqual(commands, ['undo', 'undo', 'redo'], "the field's own undo and redo");
  assert.deepEqual(
    expenses.map((entry) => entry.id),
    ['a', 'b', 'c'],
  );
  document.execCommand = realExecCommand;

  assert.equal(await pressAndSettle(document.body), true);
  assert.deepEqual(
    expenses.map((entry) => entry.id),
    ['a', 'b'],
  );
  for (const element of [field, editable, modal]) element.remove();
});
