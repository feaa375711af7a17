// The names the undo and redo messages give a saved change. A deletion's undo says what came
// back ("Exclusão desfeita: a despesa “Farmácia” voltou."), its redo what went again.

// A long description is cut, so that the message stays one line of the status bar.
const MAX_NAME_LENGTH = 60;

/** “name”, cut to a readable length; '' for an empty name. */
export function quotedName(name) {
  const text = String(name ?? '')
    .trim()
    .replace(/\s+/g, ' ');
  if (text === '') return '';
  return `“${text.length > MAX_NAME_LENGTH ? `${text.slice(0, MAX_NAME_LENGTH - 1)}…` : text}”`;
}

/**
 * The history options of a deletion of `noun` (with its article 'a' or 'o': 'a despesa',
 * 'o cartão') named `name`: { label, undoMessage }.
 */
export function deletionNaming(article, noun, name) {
  const what = [noun, quotedName(name)].filter(Boolean).join(' ');
  return {
    label: `exclusão d${article} ${what}`,
    undoMessage: `Exclusão desfeita: ${article} ${what} voltou.`,
  };
}
