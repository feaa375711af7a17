// The errors a test provokes on purpose. The unit setup fails a test on any console.error;
// a test that expects some takes console.error over with these and checks what came.
import assert from 'node:assert/strict';

// One console.error call as a line of text: an Error reads "Name: message".
const lineOf = (args) => args.map((arg) => (arg instanceof Error ? `${arg.name}: ${arg.message}` : String(arg))).join(' ');
// Node's own warnings (an experimental API in use) also come through console.error.
const isNodeWarning = (line) => /^\(node:\d+\) \w*Warning:/.test(line);
const linesOf = (mock) => mock.mock.calls.map((call) => lineOf(call.arguments)).filter((line) => !isNodeWarning(line));

/**
 * Takes console.error over for the test `t`. The returned function checks that the lines
 * logged since the last check are `expected` (texts, or patterns for a line), then forgets them.
 */
export function expectConsoleErrors(t) {
  const error = t.mock.method(console, 'error', () => {});
  return (expected, message) => {
    const lines = linesOf(error);
    error.mock.resetCalls();
    assert.equal(lines.length, expected.length, `${message ?? 'console errors'}: ${JSON.stringify(lines)}`);
    expected.forEach((line, index) =>
      line instanceof RegExp ? assert.match(lines[index], line, message) : assert.equal(lines[index], line, message),
    );
  };
}

// What a save logs when there is no database: the failed open, then the failed save.
export const SAVE_WITHOUT_DATABASE = [
  'Erro no IndexedDB: Error',
  'Não foi possível salvar no IndexedDB: Error: IndexedDB indisponível.',
];

/**
 * As expectConsoleErrors, for errors whose number and order the test does not fix: the returned
 * function checks that each line logged matches one of `patterns` or of `mayAppear`, and that
 * each of `patterns` matched one.
 */
export function expectConsoleErrorKinds(t) {
  const error = t.mock.method(console, 'error', () => {});
  return (patterns, mayAppear = []) => {
    const lines = linesOf(error);
    error.mock.resetCalls();
    const known = [...patterns, ...mayAppear];
    for (const line of lines)
      assert.ok(
        known.some((pattern) => pattern.test(line)),
        `unexpected console error: ${line}`,
      );
    for (const pattern of patterns)
      assert.ok(
        lines.some((line) => pattern.test(line)),
        `no console error like ${pattern}`,
      );
  };
}
