// The backup text made in pieces is exactly the one-piece text, for every shape the state
// may take, and slices of it never split a surrogate pair.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backupTextPieces, codePointEnd } from '../../../src/js/rules/backupText.js';
import { serializeBackup } from '../../../src/js/rules/backupFile.js';

const month = (amount) => ({
  income: [{ id: 'i1', amount, description: 'Salário "maio"\nlinha', date: '2025-05-05' }],
  expenses: [],
  movements: [],
});

test('the pieces join into exactly the backup text', () => {
  const cases = [
    ['an empty record', {}],
    ['empty settings and an empty year', { settings: {}, 2025: {} }],
    [
      'years, months and settings',
      {
        settings: { categories: { income: ['Salário'], expense: [] }, accounts: [] },
        2024: { Maio: month(10) },
        2025: { Janeiro: month(1.5), Fevereiro: month(0) },
      },
    ],
    ['skipped values', { settings: { a: undefined, b: () => 1, c: null }, gone: undefined, 2025: { Março: undefined } }],
    ['a value with toJSON and an array at the top', { settings: { when: new Date(0) }, trash: [{ id: 'x' }, []], 2025: [] }],
    ['texts needing escapes', { 'chave "estranha"\n': { 'mês\u2028': 'emoji 😀 e \ud800 solto' } }],
    ['a deep value below a month', { 2025: { Abril: { income: [{ tags: { a: { b: [1, { c: 2 }] } } }] } } }],
  ];
  for (const [why, data] of cases) {
    const pieces = [...backupTextPieces(data)];
    assert.equal(pieces.join(''), serializeBackup(data), why);
  }
});

test('a large state comes in many small pieces', () => {
  const data = { settings: { accounts: [] } };
  for (let year = 2000; year < 2010; year += 1) {
    data[String(year)] = {};
    for (const name of ['Janeiro', 'Fevereiro', 'Março']) data[String(year)][name] = month(year);
  }
  const pieces = [...backupTextPieces(data)];
  assert.ok(pieces.length > 30, `${pieces.length} pieces`);
  assert.ok(Math.max(...pieces.map((piece) => piece.length)) < 400);
});

test('a slice ends before a surrogate pair it would split', () => {
  const text = 'ab😀cd';
  const cases = [
    [0, 2, 2],
    [0, 3, 2],
    [0, 4, 4],
    [2, 3, 3],
    [0, 99, text.length],
  ];
  for (const [start, end, expected] of cases) assert.equal(codePointEnd(text, start, end), expected, `${start}..${end}`);
});
