// Loaded before every unit test file (node --import): a DOM in the global scope (happy-dom)
// and an in-memory IndexedDB (fake-indexeddb), as the page modules expect in the web view.
//
// The app reports the faults it catches (a failed redraw step, handler or subscriber) with
// console.error, so an error logged during a test fails that test. A test that provokes one
// takes console.error over itself (t.mock.method) and checks what was logged.
import { afterEach } from 'node:test';
import { inspect } from 'node:util';
import { GlobalRegistrator } from '@happy-dom/global-registrator';

GlobalRegistrator.register({ url: 'http://localhost/' });
await import('fake-indexeddb/auto');

// The main module boots when imported and asks the public CDI rate service; no unit test may
// reach the network, so that service answers "unavailable" here. Other addresses (a test's
// own server) are fetched as usual.
const { DEFAULT_DI_RATE_API_BASE_URL } = await import('../../src/js/core/config.js');
const realFetch = globalThis.fetch;
globalThis.fetch = (input, init) =>
  String(input?.url ?? input).startsWith(`${DEFAULT_DI_RATE_API_BASE_URL}/`)
    ? Promise.resolve(new Response(null, { status: 503 }))
    : realFetch(input, init);

// Node's own warnings (an experimental API in use) also come through console.error.
const nodeWarning = /^\(node:\d+\) \w*Warning:/;
const realConsoleError = console.error;
let unexpectedErrors = [];
console.error = (...args) => {
  if (typeof args[0] === 'string' && nodeWarning.test(args[0])) realConsoleError(...args);
  else unexpectedErrors.push(args);
};

afterEach(() => {
  const logged = unexpectedErrors;
  unexpectedErrors = [];
  if (logged.length > 0) {
    const shown = logged.map((args) => args.map((arg) => (typeof arg === 'string' ? arg : inspect(arg))).join(' '));
    throw new Error(`unexpected console.error during the test:\n${shown.join('\n')}`);
  }
});
