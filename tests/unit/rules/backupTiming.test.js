// When an automatic backup is due after a saved change, over an injected clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isBackupDue, isRiskyImport } from '../../../src/js/rules/backupTiming.js';

const at = (text) => new Date(text);

test('a backup is due with none yet, after an hour, on a new day or with the clock set back', () => {
  const cases = [
    [null, '2027-01-04T10:00:00', true, 'no backup yet'],
    [at('invalid'), '2027-01-04T10:00:00', true, 'an unreadable time'],
    ['2027-01-04T10:00:00', '2027-01-04T10:00:00', false, 'just written'],
    ['2027-01-04T10:00:00', '2027-01-04T10:59:59.999', false, 'under an hour, same day'],
    ['2027-01-04T10:00:00', '2027-01-04T11:00:00', true, 'an hour later'],
    ['2027-01-04T23:50:00', '2027-01-05T00:05:00', true, 'first change of the next day'],
    ['2026-12-31T23:59:00', '2027-01-01T00:00:30', true, 'first change of a new year'],
    ['2027-01-04T10:00:00', '2027-01-04T09:30:00', true, 'clock set back'],
  ];
  for (const [last, now, due, why] of cases) {
    const lastDate = typeof last === 'string' ? at(last) : last;
    assert.equal(isBackupDue(lastDate, at(now)), due, why);
  }
});

test('a statement import is risky above 50 rows', () => {
  for (const [rows, risky] of [
    [0, false],
    [50, false],
    [51, true],
    [300, true],
  ]) {
    assert.equal(isRiskyImport(rows), risky, `${rows} rows`);
  }
});
