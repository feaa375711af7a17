// The progress window of a statement being read by the host: shown only once the host says it
// is reading (never while its dialog is open), "Cancelar" and Escape ask the host to stop, and
// the window goes with the answer, whatever it is.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readStatementFile } from '../../src/js/features/statementReading.js';
import { patient } from '../patience.js';

// A host whose open_statement_file answers when the test says, and whose status is the test's.
function fakeHost() {
  const host = { status: 'idle', calls: [] };
  host.answered = new Promise((resolve, reject) => {
    host.answer = resolve;
    host.fail = reject;
  });
  host.invoke = (command, args) => {
    host.calls.push(command);
    if (command === 'open_statement_file') return host.answered;
    if (command === 'statement_file_status')
      return host.status instanceof Error ? Promise.reject(host.status) : Promise.resolve(host.status);
    if (command === 'cancel_statement_file') return Promise.resolve(true);
    return Promise.reject(new Error(`unexpected ${command} ${args}`));
  };
  return host;
}

const progress = () => document.getElementById('statementReadingModal');
const isShown = () => progress()?.style.display === 'flex';

async function until(what, check) {
  const deadline = Date.now() + patient(2000);
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => {
      setTimeout(resolve, 10);
    });
  }
}

describe('reading a statement file', () => {
  test('no progress window while the dialog is open, nor for an answer that comes at once', async () => {
    const host = fakeHost();
    const reading = readStatementFile(host);
    await until('the host to be asked for its state', () => host.calls.filter((c) => c === 'statement_file_status').length >= 2);
    assert.equal(isShown(), false);
    const answer = { format: 'csv', fileName: 'a.csv', text: 'a;b\n', encoding: 'utf-8' };
    host.answer(answer);
    assert.equal(await reading, answer);
    assert.equal(isShown(), false);
    const asked = host.calls.length;
    await new Promise((resolve) => {
      setTimeout(resolve, 400);
    });
    assert.equal(host.calls.length, asked, 'the host is not asked again once it has answered');
  });

  test('while the host reads, the window shows; "Cancelar" stops the read and the cancel answers null', async () => {
    const host = fakeHost();
    host.status = 'reading';
    const reading = readStatementFile(host);
    await until('the progress window', isShown);
    assert.match(progress().textContent, /Lendo o extrato/);
    const button = document.getElementById('cancelStatementReadingButton');
    assert.equal(button.textContent, 'Cancelar');
    button.click();
    assert.deepEqual(
      host.calls.filter((c) => c === 'cancel_statement_file'),
      ['cancel_statement_file'],
    );
    assert.equal(button.disabled, true);
    host.answer(null);
    assert.equal(await reading, null);
    assert.equal(isShown(), false);
  });

  test('Escape stops the read too; a failed command takes the window with it', async () => {
    const host = fakeHost();
    host.status = 'reading';
    const reading = readStatementFile(host);
    await until('the progress window', isShown);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    assert.ok(host.calls.includes('cancel_statement_file'));
    host.fail(new Error('Um extrato ainda está sendo lido.'));
    await assert.rejects(reading, /sendo lido/);
    assert.equal(isShown(), false);
  });

  test('a host that cannot tell its state still gives its answer, without a window', async () => {
    const host = fakeHost();
    host.status = new Error('Comando desconhecido: statement_file_status');
    const reading = readStatementFile(host);
    await until('the host to be asked for its state', () => host.calls.includes('statement_file_status'));
    host.answer({ error: 'too_complex', fileName: 'x.ofx' });
    assert.deepEqual(await reading, { error: 'too_complex', fileName: 'x.ofx' });
    assert.equal(isShown(), false);
  });
});
