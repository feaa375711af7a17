import { test } from 'node:test';
import assert from 'node:assert/strict';
import { subscribe, publish } from '../../src/js/core/eventBus.js';

test('publish calls every callback of the event in order, duplicates included, and isolates errors', (t) => {
  const logged = t.mock.method(console, 'error', () => {});
  const calls = [];
  const failure = new Error('falhou');
  const first = (data) => calls.push(['first', data]);
  subscribe('transaction:deleted', first);
  subscribe('transaction:deleted', () => { throw failure; });
  subscribe('transaction:deleted', (data) => calls.push(['last', data]));
  subscribe('transaction:deleted', first);
  subscribe('other:event', () => calls.push(['other']));

  const record = { id: 'id-1' };
  publish('transaction:deleted', record);

  assert.deepEqual(calls, [['first', record], ['last', record], ['first', record]]);
  assert.equal(logged.mock.callCount(), 1);
  assert.deepEqual(logged.mock.calls[0].arguments, ['Erro ao executar o callback para o evento "transaction:deleted":', failure]);
});

test('publishing an event without callbacks does nothing', (t) => {
  const logged = t.mock.method(console, 'error', () => {});
  assert.doesNotThrow(() => publish('nobody:listens', 1));
  assert.equal(logged.mock.callCount(), 0);
});
