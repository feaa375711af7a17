// Console output a test does not want in its report: the app tells what it does with
// console.log and console.warn. Takes the given levels over for the test `t` (node:test puts
// them back at the test's end) and returns their mocks by level, for a test that checks what
// was logged.
export function quietConsole(t, levels = ['log', 'warn']) {
  return Object.fromEntries(levels.map((level) => [level, t.mock.method(console, level, () => {})]));
}
