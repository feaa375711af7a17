// The CDI rate service against a real HTTP server on 127.0.0.1 and an in-memory IndexedDB:
// what counts as a rate in an answer and as a usable cache record, a live success that
// replaces the cache, a server that never answers (given up after the time limit), and a
// cache write that fails. (The whole outcome table runs in the browser tests.)
import { test, describe, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { IDBDatabase } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
import * as state from '../../src/js/data/state.js';
import { saveDIRate, getDIRate } from '../../src/js/services/databaseService.js';
import { fetchDIRate, rateFromResponseBody, usableCachedRate, INVALID_FORMAT_MESSAGE } from '../../src/js/data/diRate.js';
import { quietConsole } from './support/quiet-console.js';

const CACHED = { value: 13.65, timestamp: '2025-03-10T12:00:00.000Z' };

describe('reading an answer and the cache', () => {
  test('only a numeric valor is a rate', () => {
    const CASES = [
      [{ valor: 14.9, data: '20/05/2025' }, 14.9],
      [{ valor: 0 }, 0],
      [{ valor: '14,9' }, null],
      [{ valor: null }, null],
      [{ nome: 'CDI' }, null],
      [[{ valor: 14.9 }], null],
      ['14.9', null],
      [null, null],
    ];
    for (const [body, rate] of CASES) {
      if (rate === null)
        assert.throws(() => rateFromResponseBody(body), { message: INVALID_FORMAT_MESSAGE }, JSON.stringify(body));
      else assert.equal(rateFromResponseBody(body), rate);
    }
  });

  test('a cache record counts only with a non-zero value and a timestamp', () => {
    const CASES = [
      [CACHED, CACHED],
      [{ value: 0, timestamp: CACHED.timestamp }, null],
      [{ value: 13.65, timestamp: '' }, null],
      [{ value: 13.65, timestamp: null }, null],
      [{ value: '13.65', timestamp: CACHED.timestamp }, null],
      [null, null],
    ];
    for (const [record, usable] of CASES) assert.deepEqual(usableCachedRate(record), usable, JSON.stringify(record));
  });
});

// A rate server whose answer each test chooses: { status, body } or 'hang' (never answers).
let answer = { status: 200, body: '{"valor":14.9}' };
const requests = [];
const server = createServer((request, response) => {
  if (request.method === 'GET') requests.push(request.url);
  if (answer === 'hang') return;
  response.writeHead(answer.status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
  response.end(answer.body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const baseUrl = `http://127.0.0.1:${server.address().port}`;
after(() => {
  server.closeAllConnections();
  server.close();
});

beforeEach((t) => {
  resetDatabase();
  requests.length = 0;
  answer = { status: 200, body: '{"valor":14.9}' };
  quietConsole(t);
});

const rateState = () => ({ ...state.diRateState });

// Makes every write transaction fail at once, as a store that refuses writes would.
function failWrites(t) {
  const original = IDBDatabase.prototype.transaction;
  t.mock.method(IDBDatabase.prototype, 'transaction', function transaction(stores, mode, ...rest) {
    if (mode === 'readwrite') throw new DOMException('escrita recusada', 'UnknownError');
    return original.call(this, stores, mode, ...rest);
  });
}

describe('fetchDIRate', () => {
  test('a live answer is published and replaces the cache, with a fresh timestamp', async () => {
    await saveDIRate(CACHED);
    const before = Date.now();
    await fetchDIRate({ baseUrl });

    const published = rateState();
    assert.equal(published.source, 'live');
    assert.equal(published.value, 14.9);
    assert.ok(Date.parse(published.timestamp) >= before - 1000, 'timestamp of now');
    assert.deepEqual(await getDIRate(), { value: 14.9, timestamp: published.timestamp });
    assert.equal(requests.length, 1);
    assert.match(requests[0], /^\/api\/taxas\/v1\/cdi\?t=\d{13}$/);
  });

  test('a server that never answers is given up after the time limit and the cache is used', async () => {
    await saveDIRate(CACHED);
    answer = 'hang';
    const started = Date.now();
    await fetchDIRate({ baseUrl, timeoutMs: 300 });
    assert.deepEqual(rateState(), { ...CACHED, source: 'cached' });
    assert.ok(Date.now() - started < 5000, 'did not wait for the server');
  });

  test('a failed cache write drops the live answer: the old cache is used, or the rate is unavailable', async (t) => {
    await saveDIRate(CACHED);
    failWrites(t);
    await fetchDIRate({ baseUrl });
    assert.deepEqual(rateState(), { ...CACHED, source: 'cached' });
    assert.equal(requests.length, 1, 'the service was asked');

    resetDatabase();
    await fetchDIRate({ baseUrl });
    assert.deepEqual(rateState(), { value: null, timestamp: null, source: 'unavailable' });
  });
});
