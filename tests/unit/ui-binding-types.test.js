// The type checker trusts the element types written beside the registry's bindings (an input
// has a value, a form can be reset): this holds them to the real page, so that a binding whose
// element changes its tag, or a binding added without its type, is found here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import { loadMainPageIntoDocument } from './support/main-page.js';

const REGISTRY_SOURCE = readFileSync(new URL('../../src/js/ui/uiElements.js', import.meta.url), 'utf8');

// "@property {HTMLInputElement | null} amountInputEl" -> ['amountInputEl', 'HTMLInputElement']
const typedBindings = () =>
  [...REGISTRY_SOURCE.matchAll(/@property \{(\w+) \| null\} (\w+)/g)].map(([, typeName, name]) => [name, typeName]);

test('every binding has a written element type, and every written type a binding', () => {
  const typed = typedBindings().map(([name]) => name);
  assert.ok(typed.length > 0, 'the registry writes its element types');
  assert.deepEqual([...typed].sort(), Object.keys(ui).sort());
});

test('each binding holds an element of its written type', () => {
  loadMainPageIntoDocument();
  initializeUiElements();
  const wrong = typedBindings()
    .filter(([name, typeName]) => !(ui[name] instanceof globalThis[typeName]))
    .map(([name, typeName]) => `${name} is not a ${typeName} (it is a <${ui[name]?.tagName?.toLowerCase()}>)`);
  assert.deepEqual(wrong, []);
});
