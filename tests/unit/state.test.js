import { test } from 'node:test';
import assert from 'node:assert/strict';
import { months } from '../../src/js/core/config.js';
import * as state from '../../src/js/data/state.js';
import { expectConsoleErrorKinds } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

// The subscriber list lives as long as the module, so each test adds its own subscribers and
// looks only at what they record.

test('the transient state starts as described and the setters replace each value', () => {
  assert.deepEqual(state.appData, {});
  assert.equal(state.currentMonth, months[new Date().getMonth()]);
  assert.equal(state.currentYear, new Date().getFullYear());
  assert.equal(state.currentConfirmAction, null);
  assert.equal(state.currentAnticipationCalculatedAmount, 0);

  const data = { settings: {} };
  const action = async () => {};
  state.setAppData(data);
  state.setCurrentMonth('Março');
  state.setCurrentYear(2031);
  state.setCurrentConfirmAction(action);
  state.setCurrentAnticipationDebtId('id-debt-1');
  state.setCurrentAmortizationDebtId('id-debt-2');
  state.setCurrentAnticipationCalculatedAmount(123.45);
  assert.equal(state.appData, data);
  assert.equal(state.currentMonth, 'Março');
  assert.equal(state.currentYear, 2031);
  assert.equal(state.currentConfirmAction, action);
  assert.equal(state.currentAnticipationDebtId, 'id-debt-1');
  assert.equal(state.currentAmortizationDebtId, 'id-debt-2');
  assert.equal(state.currentAnticipationCalculatedAmount, 123.45);

  state.setCurrentConfirmAction(undefined);
  assert.equal(state.currentConfirmAction, null);
});

test('notifySubscribers tells whether every subscriber ran without throwing', (t) => {
  quietConsole(t, ['log']);
  let told = 0;
  state.subscribe(() => {
    told += 1;
  });
  assert.equal(state.notifySubscribers(), true);
  assert.equal(told, 1);
});

test('notifySubscribers calls each subscriber once, in order, without arguments, and isolates errors', async (t) => {
  const { log: logs, error: errors } = quietConsole(t, ['log', 'error']);
  const calls = [];
  const syncFailure = new Error('síncrono');
  const asyncFailure = new Error('assíncrono');
  const first = (...args) => calls.push(['first', args.length]);
  state.subscribe(first);
  state.subscribe(first);
  state.subscribe('não é função');
  state.subscribe(null);
  state.subscribe(() => {
    throw syncFailure;
  });
  state.subscribe(async () => {
    throw asyncFailure;
  });
  state.subscribe((...args) => calls.push(['last', args.length]));

  assert.equal(state.notifySubscribers(), false, 'one subscriber threw');
  await new Promise((resolve) => setImmediate(resolve));

  assert.deepEqual(calls, [
    ['first', 0],
    ['last', 0],
  ]);
  assert.deepEqual(
    logs.mock.calls.map((call) => call.arguments),
    [['Notificando subscribers sobre a mudança de dados...']],
  );
  assert.deepEqual(
    errors.mock.calls.map((call) => call.arguments),
    [
      ['Erro ao executar um callback de subscriber:', syncFailure],
      ['Erro ao executar um callback de subscriber:', asyncFailure],
    ],
  );
});

test('setDIRateState merges the given fields over the current ones and then notifies', async (t) => {
  quietConsole(t, ['log']);
  // The failing subscribers of the test above are still subscribed and fail again here.
  const consoleErrorsAre = expectConsoleErrorKinds(t);
  const seen = [];
  state.subscribe(() => seen.push({ ...state.diRateState }));

  assert.deepEqual(state.diRateState, { value: null, timestamp: null, source: 'none' });
  state.setDIRateState({ value: 14.9, timestamp: '2025-03-10T12:00:00.000Z', source: 'live' });
  state.setDIRateState({ source: 'cached' });

  assert.deepEqual(seen, [
    { value: 14.9, timestamp: '2025-03-10T12:00:00.000Z', source: 'live' },
    { value: 14.9, timestamp: '2025-03-10T12:00:00.000Z', source: 'cached' },
  ]);
  assert.deepEqual(state.diRateState, seen[1]);
  await new Promise((resolve) => setImmediate(resolve));
  consoleErrorsAre([
    /^Erro ao executar um callback de subscriber: Error: síncrono$/,
    /^Erro ao executar um callback de subscriber: Error: assíncrono$/,
  ]);
});
