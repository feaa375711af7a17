// Sizes of backup files as the window shows them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatByteSize } from '../../../src/js/rules/byteSize.js';

test('sizes are shown in bytes, KB, MB or GB with a decimal comma', () => {
  const cases = [
    [0, '0 bytes'],
    [1, '1 byte'],
    [1023, '1023 bytes'],
    [1024, '1,0 KB'],
    [12.5 * 1024, '12,5 KB'],
    [1024 * 1024 - 1, '1,0 MB'],
    [3.25 * 1024 * 1024, '3,3 MB'],
    [1.1 * 1024 ** 3, '1,1 GB'],
    [Number.NaN, '0 bytes'],
    [-5, '0 bytes'],
  ];
  for (const [bytes, text] of cases) assert.equal(formatByteSize(bytes), text, String(bytes));
});
