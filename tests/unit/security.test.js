// The recovery key of the security panel: its form, its alphabet, its random source, and how
// a typed-back key is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  formatWait,
  generateRecoveryKey,
  normalizeTypedRecoveryKey,
  RECOVERY_KEY_ALPHABET,
  waitSecondsOf,
} from '../../src/js/features/security.js';

const KEY_FORM = /^VYR(-[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{4}){4}$/;

// A random source that hands out the given numbers in order.
const fixedSource = (numbers) => (array) => {
  array.set(numbers);
  return array;
};

test('the alphabet: 32 distinct characters, upper-case letters without I and O, digits 2 to 9', () => {
  assert.equal(RECOVERY_KEY_ALPHABET, 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789');
  assert.equal(new Set(RECOVERY_KEY_ALPHABET).size, 32);
});

test('keys have 23 characters, "VYR" and four groups of "-" and four alphabet characters, and differ', () => {
  const keys = Array.from({ length: 50 }, () => generateRecoveryKey());
  for (const key of keys) {
    assert.equal(key.length, 23, key);
    assert.match(key, KEY_FORM);
  }
  assert.equal(new Set(keys).size, keys.length);
});

test('each character is the alphabet entry at its 32-bit number modulo 32, in order', () => {
  const inOrder = Array.from({ length: 16 }, (_, index) => index);
  assert.equal(generateRecoveryKey(fixedSource(inOrder)), 'VYR-ABCD-EFGH-JKLM-NPQR');

  const wrapping = [31, 32, 33, 2 ** 32 - 1, 2 ** 32 - 32, 63, 64, 95, 16, 49, 82, 115, 24, 56, 88, 120];
  assert.equal(generateRecoveryKey(fixedSource(wrapping)), 'VYR-9AB9-A9A9-STUV-2222');
});

test('the default random source is the cryptographic one, drawing 16 unsigned 32-bit numbers', (t) => {
  const draws = [];
  t.mock.method(globalThis.crypto, 'getRandomValues', (array) => {
    draws.push({ type: array.constructor.name, length: array.length });
    array.fill(7);
    return array;
  });
  assert.equal(generateRecoveryKey(), 'VYR-HHHH-HHHH-HHHH-HHHH');
  assert.deepEqual(draws, [{ type: 'Uint32Array', length: 16 }]);
});

test('a typed-back key is trimmed and upper-cased', () => {
  assert.equal(normalizeTypedRecoveryKey('  vyr-k7mp-2qrs-t8uv-wxyz \n'), 'VYR-K7MP-2QRS-T8UV-WXYZ');
  assert.equal(normalizeTypedRecoveryKey(undefined), '');
});

test('a wait from the host is read from {waitSeconds} and worded as the gate words it', () => {
  assert.equal(waitSecondsOf({ waitSeconds: 90 }), 90);
  for (const answer of [
    true,
    false,
    null,
    undefined,
    {},
    { waitSeconds: 0 },
    { waitSeconds: -5 },
    { waitSeconds: 1.5 },
    { waitSeconds: '30' },
  ]) {
    assert.equal(waitSecondsOf(answer), 0, JSON.stringify(answer));
  }
  assert.deepEqual([1, 30, 60, 90, 150, 900].map(formatWait), ['1 s', '30 s', '1 min', '1 min 30 s', '2 min 30 s', '15 min']);
});
