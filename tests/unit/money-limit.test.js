// The limit on amounts (R$ 999.999.999.999,99): every path by which money enters the app —
// the money fields, the forms that read them and a restored backup — refuses a larger amount with a
// clear message, while the limit itself is taken and shown with all its digits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  maskedValueToFloat,
  moneyTextProblem,
  formatCurrency,
  moneyLimitRefusal,
  MAX_MONEY_AMOUNT,
  MONEY_LIMIT_MESSAGE,
} from '../../src/js/ui/utils.js';
import { validateTransactionRecord } from '../../src/js/rules/transactionRecord.js';
import { validateMovement } from '../../src/js/rules/movementRecord.js';
import { buildAccountRecord } from '../../src/js/rules/accountRecord.js';
import { readRecurringTemplate } from '../../src/js/rules/recurringTemplate.js';
import { BACKUP_LIMIT_STATUS } from '../../src/js/features/io.js';
import { formatCsvAmount } from '../../src/js/rules/monthCsv.js';
import { findBackupProblem } from '../../src/js/rules/backupFile.js';

// Amounts as typed (or pasted) into a money field, read as the forms read them.
const typed = (text) => maskedValueToFloat(text);
const LIMIT_TEXT = '999999999999,99'; // R$ 999.999.999.999,99
const ABOVE_TEXT = '1.000.000.000.000,00';
const ABSURD_TEXT = '9'.repeat(30);

test('the limit: taken whole up to R$ 999.999.999.999,99, refused beyond it whatever the sign', () => {
  assert.equal(typed(LIMIT_TEXT), MAX_MONEY_AMOUNT);
  assert.equal(formatCurrency(MAX_MONEY_AMOUNT), 'R$\u00A0999.999.999.999,99');
  assert.equal(formatCsvAmount(MAX_MONEY_AMOUNT), '999999999999,99');
  const CASES = [
    [typed(LIMIT_TEXT), null],
    [-MAX_MONEY_AMOUNT, null],
    [0, null],
    [Number.NaN, null], // not a number: the caller's own message
    [typed(ABOVE_TEXT), MONEY_LIMIT_MESSAGE],
    [typed(ABSURD_TEXT), MONEY_LIMIT_MESSAGE],
    [-1e13, MONEY_LIMIT_MESSAGE],
    [Number.POSITIVE_INFINITY, MONEY_LIMIT_MESSAGE],
  ];
  for (const [amount, expected] of CASES) assert.equal(moneyLimitRefusal(amount), expected, String(amount));
  assert.equal(moneyLimitRefusal(1, typed(ABOVE_TEXT)), MONEY_LIMIT_MESSAGE, 'any of several amounts');
  assert.match(MONEY_LIMIT_MESSAGE, /R\$ 999\.999\.999\.999,99/);
  // The field itself says so as soon as such a text is in it.
  assert.equal(moneyTextProblem('999.999.999.999,99'), '');
  for (const text of [ABOVE_TEXT, ABSURD_TEXT, `-${ABOVE_TEXT}`])
    assert.equal(moneyTextProblem(text, { signed: true }), MONEY_LIMIT_MESSAGE, text);
});

test('every form that reads money refuses an amount beyond the limit and takes the limit itself', () => {
  const FORMS = [
    [
      'transaction',
      (amountText) => validateTransactionRecord({ accountId: 'acc-1', amount: typed(amountText), date: '2025-05-20' }),
    ],
    [
      'transfer',
      (amountText) =>
        validateMovement({ sourceAccountId: 'a', destinationAccountId: 'b', amount: typed(amountText), date: '2025-05-20' }),
    ],
    ['account', (amountText) => buildAccountRecord({ name: 'Banco', balanceText: amountText, type: 'checking' }).refusal ?? null],
    [
      'recurring bill',
      (amountText) =>
        readRecurringTemplate({
          description: 'Aluguel',
          amount: amountText,
          dueDay: '10',
          category: 'Moradia',
          startDate: '2025-01-01',
          endDate: '',
        }).error ?? null,
    ],
  ];
  for (const [form, refusalFor] of FORMS) {
    assert.equal(refusalFor(LIMIT_TEXT), null, `${form}: the limit`);
    assert.equal(refusalFor(ABOVE_TEXT), MONEY_LIMIT_MESSAGE, `${form}: above`);
    assert.equal(refusalFor(ABSURD_TEXT), MONEY_LIMIT_MESSAGE, `${form}: thirty digits`);
  }
});

test('a backup with an amount beyond the limit is refused, naming where; one at the limit is restored', () => {
  const backup = ({ accounts = [], month = {} } = {}) => ({
    settings: { categories: { income: [], expense: [] }, accounts },
    2025: { Maio: { income: [], expenses: [], movements: [], ...month } },
  });
  const entry = (amount) => ({
    id: 'id-1',
    description: 'x',
    amount,
    date: '2025-05-02',
    category: 'Moradia',
    paymentStatus: 'Pago',
  });
  const CASES = [
    [backup({ month: { expenses: [entry(MAX_MONEY_AMOUNT)] }, accounts: [{ id: 'a', balance: -MAX_MONEY_AMOUNT }] }), null],
    [backup({ month: { expenses: [entry(1e12)] } }), /^o item 1 de "expenses" de Maio de 2025 tem um valor acima do limite/],
    [backup({ month: { movements: [entry(1e21)] } }), /"movements" de Maio de 2025 tem um valor acima do limite/],
    [
      backup({
        accounts: [
          { id: 'a', balance: 0 },
          { id: 'b', balance: -5e15 },
        ],
      }),
      /^o item 2 de "settings.accounts" tem um valor acima do limite/,
    ],
  ];
  for (const [value, expected] of CASES) {
    const problem = findBackupProblem(value);
    if (expected === null) assert.equal(problem, null);
    else assert.match(problem, expected);
  }
  assert.match(BACKUP_LIMIT_STATUS, /limite permitido \(R\$ 999\.999\.999\.999,99\)/);
});
