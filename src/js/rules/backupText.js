// The JSON backup's text made in small pieces, so that a large state can be written without
// one long task: the pieces, joined, are exactly serializeBackup's text (JSON.stringify with
// two spaces). The state's top level and its year buckets are walked key by key; every value
// below them (a month record, a settings field) is one piece.

// A JSON text never holds a raw line feed inside a string, so a value's text is indented
// deeper by putting the indentation after each of its line feeds.
const INDENT = '  ';

// Only plain records are walked: anything JSON.stringify would treat on its own (an array, a
// value with toJSON) becomes one piece.
function isPlainRecord(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  if (typeof value.toJSON === 'function') return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function* recordPieces(record, depth, walkDepth) {
  const indent = INDENT.repeat(depth + 1);
  let first = true;
  for (const key of Object.keys(record)) {
    const value = record[key];
    const lead = `${first ? '{' : ','}\n${indent}${JSON.stringify(key)}: `;
    if (depth < walkDepth && isPlainRecord(value)) {
      first = false;
      yield lead;
      yield* recordPieces(value, depth + 1, walkDepth);
      continue;
    }
    const text = JSON.stringify(value, null, 2);
    // Skipped as JSON.stringify skips them (undefined, functions, symbols).
    if (text === undefined) continue;
    first = false;
    yield lead + text.replaceAll('\n', `\n${indent}`);
  }
  yield first ? '{}' : `\n${INDENT.repeat(depth)}}`;
}

/**
 * The backup text of `data` (a plain record: the state) as a sequence of pieces.
 * @param {object} data
 * @returns {Generator<string>}
 */
export function* backupTextPieces(data) {
  if (!isPlainRecord(data)) {
    yield JSON.stringify(data, null, 2);
    return;
  }
  yield* recordPieces(data, 0, 2);
}

/**
 * The end at most `end` of a slice of `text` that does not split a surrogate pair, so that
 * every slice is whole code points. Always more than `start` when end > start.
 * @param {string} text
 * @param {number} start
 * @param {number} end
 */
export function codePointEnd(text, start, end) {
  if (end >= text.length || end - start < 2) return Math.min(end, text.length);
  const before = text.charCodeAt(end - 1);
  return before >= 0xd800 && before <= 0xdbff ? end - 1 : end;
}
