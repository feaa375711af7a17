// The host's commands, listed once (src/js/core/hostCommands.json), against each side that
// names them: the host's router dispatches exactly these (also checked by the router's own
// test), the bridge's substitute for a plain browser answers exactly these, and the pages
// send none other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import HOST_COMMANDS from '../../src/js/core/hostCommands.json' with { type: 'json' };

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const read = (path) => readFileSync(join(ROOT, path), 'utf8');
const sorted = (names) => [...new Set(names)].sort();

function filesUnder(dir) {
  return readdirSync(join(ROOT, dir), { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return entry.name.endsWith('.js') ? [path] : [];
  });
}

/** The names the router's dispatch compares the command with. */
const dispatchedBy = (source) => [...source.matchAll(/\bcommand == "([^"]*)"/g)].map((match) => match[1]);
/** The commands the substitute has a case for. */
const answeredBy = (source) => [...source.matchAll(/^\s*case '([^']*)':/gm)].map((match) => match[1]);
/** The commands a page script sends: the first argument of invokeHost(…) or of a bridge's invoke(…). */
const sentBy = (source) =>
  [...source.matchAll(/(?<!function\s+)\b(?:invokeHost|invoke)\(\s*([^,)]*)/g)].map((match) => match[1].trim());

test('the readers take each name from its form, and nothing else', () => {
  assert.deepEqual(dispatchedBy('if (command == "a_b") {} else if (command == "c") {} // kind == "d"'), ['a_b', 'c']);
  assert.deepEqual(answeredBy("switch (c) {\n  case 'a':\n  case 'b': {\n  default:\n  // case 'x' in a comment\n}"), ['a', 'b']);
  assert.deepEqual(
    sentBy("await invokeHost('a', { pin });\nbridge.invoke(\n  'b', null);\nfunction invokeHost(command, args) {}"),
    ["'a'", "'b'"],
  );
});

test("the list names each command once, in the host's form", () => {
  assert.ok(HOST_COMMANDS.length > 0);
  assert.deepEqual(sorted(HOST_COMMANDS), [...HOST_COMMANDS].sort(), 'a command listed twice');
  for (const name of HOST_COMMANDS) assert.match(name, /^[a-z]+(_[a-z]+)*$/);
});

test('the router dispatches exactly the listed commands', () => {
  assert.deepEqual(sorted(dispatchedBy(read('host/src/core/command_router.cpp'))), sorted(HOST_COMMANDS));
});

test('the browser substitute answers exactly the listed commands', () => {
  assert.deepEqual(sorted(answeredBy(read('dev/host-mock.js'))), sorted(HOST_COMMANDS));
});

test('the pages send only listed commands, each by its name', () => {
  const problems = [];
  for (const file of [...filesUnder('src/js'), ...filesUnder('src/scripts')]) {
    for (const argument of sentBy(read(file))) {
      const name = /^'([^']*)'$/.exec(argument)?.[1];
      const forwards = argument === 'command' && ['src/js/core/host_bridge.js', 'src/scripts/pin-gate.js'].includes(file);
      if (forwards) continue; // the bridge's own wrappers pass their caller's name on
      if (name === undefined) problems.push(`${relative(ROOT, join(ROOT, file))}: sends ${argument}`);
      else if (!HOST_COMMANDS.includes(name)) problems.push(`${file}: sends ${name}, which the host does not offer`);
    }
  }
  assert.deepEqual(problems, []);
});
