// The front end's modules import one another without a cycle: a module in a cycle may run
// before the bindings it imports are set, and a cycle hides which module depends on which.
// Only the static imports count (`import … from`, `export … from`, `import '…'`); an
// `import()` called at run time does not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const JS_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../../src/js');

const STATIC_IMPORT = /^\s*(?:import|export)\s+[^'";]*?\bfrom\s*(['"])([^'"]+)\1|^\s*import\s*(['"])([^'"]+)\3/gm;

/** The specifiers of a module's static imports, in order. */
function staticImportsOf(source) {
  return [...source.matchAll(STATIC_IMPORT)].map((match) => match[2] ?? match[4]);
}

/**
 * The cycles of an import graph (module -> modules it imports), each as the path of modules
 * that comes back to its first one. A cycle is reported once, from where the walk met it.
 */
function findCycles(graph) {
  const cycles = [];
  const done = new Set();
  const path = [];
  const visit = (module) => {
    const onPath = path.indexOf(module);
    if (onPath !== -1) {
      cycles.push([...path.slice(onPath), module]);
      return;
    }
    if (done.has(module)) return;
    path.push(module);
    for (const imported of graph.get(module) ?? []) visit(imported);
    path.pop();
    done.add(module);
  };
  for (const module of graph.keys()) visit(module);
  return cycles;
}

function jsFilesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return jsFilesUnder(path);
    return entry.name.endsWith('.js') ? [path] : [];
  });
}

// Module (path under src/js) -> the modules under src/js it imports. Packages are left out.
function importGraphOf(dir) {
  const graph = new Map();
  for (const file of jsFilesUnder(dir)) {
    const imports = staticImportsOf(readFileSync(file, 'utf8'))
      .filter((specifier) => specifier.startsWith('.'))
      .map((specifier) => relative(dir, resolve(dirname(file), specifier)));
    graph.set(relative(dir, file), imports);
  }
  return graph;
}

test('static imports are read from every form of the statement; run-time imports are not', () => {
  const source = [
    "import './first.js';",
    "import { ui } from '../ui/uiElements.js';",
    'import {',
    '  one,',
    '  two,',
    '} from "./multi-line.js";',
    "export { three } from './re-exported.js';",
    "export * from './all.js';",
    "const later = await import('./dynamic.js');",
    "// a comment that says import x from './commented.js' mid-line",
    'const text = \'import y from "./in-a-string.js"\';',
  ].join('\n');
  assert.deepEqual(staticImportsOf(source), [
    './first.js',
    '../ui/uiElements.js',
    './multi-line.js',
    './re-exported.js',
    './all.js',
  ]);
});

test('cycles are found and named, however long; a graph without one gives none', () => {
  const cases = [
    { name: 'no cycle (a shared import is not one)', edges: { a: ['b', 'c'], b: ['c'], c: [] }, cycles: [] },
    { name: 'two modules', edges: { a: ['b'], b: ['a'] }, cycles: [['a', 'b', 'a']] },
    { name: 'a module importing itself', edges: { a: ['a'] }, cycles: [['a', 'a']] },
    {
      name: 'three modules behind an entry',
      edges: { main: ['x'], x: ['y'], y: ['z'], z: ['x'] },
      cycles: [['x', 'y', 'z', 'x']],
    },
    {
      name: 'two separate cycles',
      edges: { a: ['b'], b: ['a'], c: ['d'], d: ['c'] },
      cycles: [
        ['a', 'b', 'a'],
        ['c', 'd', 'c'],
      ],
    },
  ];
  for (const { name, edges, cycles } of cases) {
    assert.deepEqual(findCycles(new Map(Object.entries(edges))), cycles, name);
  }
});

test('the modules of src/js import one another without a cycle', () => {
  const graph = importGraphOf(JS_DIR);
  assert.ok(graph.has('core/main.js') && graph.get('core/main.js').includes('ui/renderer.js'), 'the graph was read');
  const named = findCycles(graph).map((cycle) => cycle.join(' → '));
  assert.deepEqual(named, [], `import cycles:\n${named.join('\n')}`);
});
