// The user's ways to undo and redo saved changes: the "Desfazer" button the status message
// offers after each change, Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y to redo.
//
// Both act only while no window is open: a window's form was filled against the state as it
// is, and taking a change back under it would leave the form showing what is gone. The windows
// marked data-undo-while-open (the accounts window, the trash) are the exception: they redraw
// what they show after every saved change and their forms check again what they edit, so the
// "Desfazer" of a deletion made in them works there. In a text field the keys stay the field's
// own undo and redo of the typing.

import { onChangeRecorded, undoLastChange, redoLastChange, canUndo, canRedo } from '../data/savedChange.js';
import { offerStatusAction, showStatus } from './utils.js';

export const UNDO_LABEL = 'Desfazer';
export const REDO_LABEL = 'Refazer';
const ERROR_STATUS_DURATION = 5000;

const UNDO = {
  can: canUndo,
  run: undoLastChange,
  nothing: 'Não há alteração para desfazer.',
  done: ({ label, undoMessage }) => undoMessage ?? (label ? `Desfeito: ${label}.` : 'Alteração desfeita.'),
  failed: 'Não foi possível desfazer: a alteração não pôde ser salva.',
};

const REDO = {
  can: canRedo,
  run: redoLastChange,
  nothing: 'Não há alteração para refazer.',
  done: ({ label }) => (label ? `Refeito: ${label}.` : 'Alteração refeita.'),
  failed: 'Não foi possível refazer: a alteração não pôde ser salva.',
};

const WINDOW_OPEN_STATUS = 'Feche a janela aberta para desfazer ou refazer.';

const undoOffer = { label: UNDO_LABEL, run: () => replayFromUser(UNDO) };
const redoOffer = { label: REDO_LABEL, run: () => replayFromUser(REDO) };

function windowIsOpen() {
  /** @type {NodeListOf<HTMLElement>} */
  const windows = document.querySelectorAll('.modal:not([data-undo-while-open])');
  return [...windows].some((modalEl) => modalEl.style.display !== '' && modalEl.style.display !== 'none');
}

// Undoes or redoes one change and says how it went; after an undo the message offers the
// redo, after a redo the undo.
async function replayFromUser(kind) {
  if (windowIsOpen()) {
    showStatus(WINDOW_OPEN_STATUS);
    return;
  }
  if (!kind.can()) {
    offerStatusAction(null);
    showStatus(kind.nothing);
    return;
  }
  let entry;
  try {
    entry = await kind.run();
  } catch (error) {
    console.error(kind.failed, error);
    showStatus(kind.failed, ERROR_STATUS_DURATION, true);
    return;
  }
  if (!entry) return;
  offerStatusAction(kind === UNDO ? redoOffer : undoOffer);
  showStatus(kind.done(entry));
}

// A field counts while it is shown: one left focused in a closed window is not being typed in.
function isTextField(element) {
  if (!element || element.checkVisibility?.() === false) return false;
  if (element.isContentEditable || element.tagName === 'TEXTAREA') return true;
  return (
    element.tagName === 'INPUT' &&
    !['button', 'checkbox', 'radio', 'submit', 'reset', 'file', 'color', 'range'].includes(element.type)
  );
}

/** Which command a key press asks for: 'undo', 'redo' or null. */
export function undoKeyCommand(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

function onKeyDown(event) {
  const command = undoKeyCommand(event);
  if (!command) return;
  if (isTextField(event.target)) {
    // The field's own undo of its typing. WebKitGTK binds no key to it (its editor keeps the
    // typing to undo, but Ctrl+Z there does nothing), so the keys run the editing command
    // themselves, the same in every web view.
    if (typeof document.execCommand === 'function') {
      event.preventDefault();
      document.execCommand(command);
    }
    return;
  }
  if (windowIsOpen()) return;
  event.preventDefault();
  replayFromUser(command === 'undo' ? UNDO : REDO);
}

/** Wires the keys and offers "Desfazer" with the status message of every saved change. */
export function setupUndoControls() {
  onChangeRecorded(() => offerStatusAction(undoOffer));
  document.addEventListener('keydown', onKeyDown);
}
