// The page's actions (core/pageActions.js) against the sources: every action the page calls by
// name is in the table, every entry of the table is called, and nothing else of the page's own
// is reached by name through the global object. Then what a call does with a name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import globals from 'globals';
import { PAGE_ACTION_NAMES, callPageHandler, publishPageActions } from '../../src/js/core/pageActions.js';
import { expectConsoleErrors } from './support/console-errors.js';

const SRC = resolve(dirname(fileURLToPath(import.meta.url)), '../../src');

function filesUnder(dir, extension) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path, extension);
    return entry.name.endsWith(extension) ? [path] : [];
  });
}

const SCRIPTS = filesUnder(join(SRC, 'js'), '.js').concat(filesUnder(join(SRC, 'scripts'), '.js'));
const PAGES = readdirSync(SRC)
  .filter((name) => name.endsWith('.html'))
  .map((name) => join(SRC, name))
  .concat(filesUnder(join(SRC, 'help'), '.html'));
const sourceOf = (file) => readFileSync(file, 'utf8');

// Names the page reaches on its global object that are not its own actions: the host's
// bridge, the CSV reader's script and the receivables window the browser tests open.
const OUTSIDE_GLOBALS = new Set(['hostBridge', 'Papa', 'receivables']);

/** The by-name calls of `source`: { names given to callPageHandler, calls whose name is not a literal }. */
function pageActionCalls(source) {
  const calls = [...source.matchAll(/(?<!function\s+)\bcallPageHandler\(\s*([^,)]*)/g)].map((match) => match[1].trim());
  const named = calls.filter((argument) => /^(['"])\w+\1$/.test(argument)).map((argument) => argument.slice(1, -1));
  return { names: named, unnamed: calls.filter((argument) => !/^(['"])\w+\1$/.test(argument)) };
}

/** Members of the global object that `source` reads or sets by a fixed name, and its lookups by a computed one. */
function globalMembers(source) {
  const members = [...source.matchAll(/\b(?:window|globalThis)\.(\w+)/g)].map((match) => match[1]);
  const computed = [...source.matchAll(/\b(?:window|globalThis)\[/g)].length;
  return { members, computed };
}

/** What the markup of a page calls by name: inline handlers and data-action values. */
function markupActionNames(html) {
  const inline = [...html.matchAll(/\son[a-z]+\s*=\s*(["'])\s*([\w.]+)/gi)].map((match) => match[2]);
  const dataActions = [...html.matchAll(/\sdata-action\s*=\s*(["'])([^"']*)\1/gi)].map((match) => match[2]);
  return [...inline, ...dataActions];
}

test('the readers find each form of a by-name call, and nothing in a plain call', () => {
  assert.deepEqual(
    pageActionCalls(
      'callPageHandler(\'handleQuickPay\', id);\ncallPageHandler(\n  "handleEditDebt", id);\ncallPageHandler(name);',
    ),
    { names: ['handleQuickPay', 'handleEditDebt'], unnamed: ['name'] },
  );
  assert.deepEqual(pageActionCalls('handleQuickPay(id); openPageHandler("x");\nexport function callPageHandler(name) {}'), {
    names: [],
    unnamed: [],
  });
  assert.deepEqual(globalMembers('window.hostBridge.invoke(); globalThis.receivables = {}; window[name](); x.window'), {
    members: ['hostBridge', 'receivables'],
    computed: 1,
  });
  assert.deepEqual(
    markupActionNames('<button onclick="closeModal(this)" data-action="handleEditDebt">x</button><a data-id="onclick=y">'),
    ['closeModal', 'handleEditDebt'],
  );
});

test('every action the page calls by name is in the table, and every entry is called', () => {
  const called = new Map(); // name -> the files calling it
  const problems = [];
  for (const file of SCRIPTS) {
    const { names, unnamed } = pageActionCalls(sourceOf(file));
    for (const argument of unnamed) problems.push(`${relative(SRC, file)}: callPageHandler(${argument}) names no action`);
    for (const name of names) called.set(name, [...(called.get(name) ?? []), relative(SRC, file)]);
  }
  for (const file of PAGES) {
    for (const name of markupActionNames(sourceOf(file))) called.set(name, [...(called.get(name) ?? []), relative(SRC, file)]);
  }
  assert.deepEqual(problems, []);
  const notInTable = [...called.keys()].filter((name) => !PAGE_ACTION_NAMES.includes(name));
  assert.deepEqual(notInTable, [], `called by name but not in the table: ${JSON.stringify(Object.fromEntries(called))}`);
  const neverCalled = PAGE_ACTION_NAMES.filter((name) => !called.has(name));
  assert.deepEqual(neverCalled, [], 'entries of the table that nothing calls');
  assert.equal(new Set(PAGE_ACTION_NAMES).size, PAGE_ACTION_NAMES.length, 'an entry listed twice');
});

test('nothing else of the page is reached by name through the global object', () => {
  const problems = [];
  for (const file of SCRIPTS) {
    const name = relative(SRC, file);
    const { members, computed } = globalMembers(sourceOf(file));
    // The table's own module publishes and looks up its entries; nobody else does by a computed name.
    if (computed > 0 && name !== 'js/core/pageActions.js') problems.push(`${name}: window[…] or globalThis[…]`);
    for (const member of members) {
      const browsers = Object.hasOwn(globals.browser, member);
      if (!browsers && !OUTSIDE_GLOBALS.has(member) && !member.startsWith('__')) problems.push(`${name}: ${member}`);
    }
  }
  assert.deepEqual(problems, []);
});

test('a call runs the published action; an unknown name throws; an unpublished one is only reported', async (t) => {
  const calls = [];
  const operations = Object.fromEntries(PAGE_ACTION_NAMES.map((name) => [name, (...args) => calls.push([name, ...args])]));
  const before = Object.fromEntries(PAGE_ACTION_NAMES.map((name) => [name, globalThis[name]]));
  t.after(() => Object.assign(globalThis, before));

  const warn = t.mock.method(console, 'warn', () => {});
  delete globalThis.handleQuickPay;
  callPageHandler('handleQuickPay', 'id-1');
  assert.deepEqual(
    warn.mock.calls.map((call) => call.arguments[0]),
    ['Ação indisponível: handleQuickPay'],
  );

  publishPageActions(operations);
  callPageHandler('handleQuickPay', 'id-1');
  callPageHandler('handleCopyTransaction', 'expense', 2025, 'Maio', 'id-2');
  assert.deepEqual(calls, [
    ['handleQuickPay', 'id-1'],
    ['handleCopyTransaction', 'expense', 2025, 'Maio', 'id-2'],
  ]);
  assert.throws(() => callPageHandler('closeModal'), /Ação da página desconhecida: closeModal/);
  assert.throws(() => callPageHandler('toString'), /desconhecida: toString/);

  // A failing action, at once or later, is logged and never reaches the click.
  const expectErrors = expectConsoleErrors(t);
  globalThis.handleEditDebt = () => {
    throw new Error('falhou');
  };
  globalThis.handleDeleteDebt = () => Promise.reject(new Error('depois'));
  callPageHandler('handleEditDebt', 'd1');
  callPageHandler('handleDeleteDebt', 'd1');
  await new Promise((resolveLater) => setTimeout(resolveLater, 0));
  expectErrors(['Erro ao executar handleEditDebt: Error: falhou', 'Erro ao executar handleDeleteDebt: Error: depois']);
});

test('publishing refuses a table with a missing or an unknown operation', () => {
  const full = Object.fromEntries(PAGE_ACTION_NAMES.map((name) => [name, () => {}]));
  const { handleQuickPay: _, ...missingOne } = full;
  assert.throws(() => publishPageActions(missingOne), /ausentes \[handleQuickPay\]/);
  assert.throws(() => publishPageActions({ ...full, closeModal: () => {} }), /desconhecidas \[closeModal\]/);
  assert.throws(() => publishPageActions({ ...full, handleEditDebt: 'handleEditDebt' }), /ausentes \[handleEditDebt\]/);
});
