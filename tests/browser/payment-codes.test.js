// A boleto or Pix code pasted into the expense form's description, in Chromium with the real
// page and IndexedDB: the form fills itself, the save stores a pending expense on the due date
// that shows among the month's reminders; a broken code fills nothing. The clock starts on
// 14 December 2026, after the restart of the boletos' due-date factor.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp } from './support/open-app.js';
import { readStoredState } from './support/stored-state.js';
import { bankSlip, pix, factorOf, utilitySlip } from '../unit/support/payment-code-makers.js';
import { fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2026-12-14T10:00:00');
const BANK = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 };

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const stored = () => ({
  settings: {
    currentYear: 2026,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Moradia', 'Luz', 'Alimentação'] },
    accounts: [BANK],
    debts: [],
    recurringExpenses: [],
  },
  2026: fullYear(),
});

const openApp = sharedApp(() => harness, { clockStart: CLOCK_START });

async function openExpenseForm(t) {
  const { page, watcher } = await openApp(t, { stored: stored(), viewport: { width: 1280, height: 800 } });
  await page.evaluate(() => window.openTransactionModalHandler('expense', 'Dezembro', 2026));
  await page.waitForFunction(() => document.getElementById('transactionModal').style.display === 'flex');
  return { page, watcher };
}

// Pastes `text` into the description as the system's clipboard would.
const paste = (page, text) =>
  page.locator('#description').evaluate((field, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    field.focus();
    field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);

const formFields = (page) =>
  page.evaluate(() =>
    Object.fromEntries(['description', 'amount', 'date', 'paymentStatus'].map((id) => [id, document.getElementById(id).value])),
  );
const statusText = (page) => page.locator('#statusBar').textContent();

test('a pasted boleto fills the amount and the due date, and the saved expense is a reminder of the month', async (t) => {
  const { page, watcher } = await openExpenseForm(t);
  const slip = bankSlip({ factor: factorOf('2026-12-20'), amountCents: 18_990 });
  await paste(page, slip.printed);

  assert.deepEqual(await formFields(page), {
    description: 'Boleto',
    amount: '189,90',
    date: '2026-12-20',
    paymentStatus: 'Pendente',
  });
  assert.equal(await statusText(page), 'Boleto lido: vencimento 20/12/2026, valor R$\u00a0189,90. Confira e salve.');

  await page.fill('#description', 'Conta de luz');
  await page.selectOption('#category', 'Luz');
  await page.click('#saveTransactionButton');
  await page.waitForFunction(() => document.getElementById('transactionModal').style.display !== 'flex');
  const [saved] = (await readStoredState(page))['2026'].Dezembro.expenses;
  assert.deepEqual(
    { ...saved, id: undefined },
    {
      ...saved,
      id: undefined,
      description: 'Conta de luz',
      amount: 189.9,
      date: '2026-12-20',
      paymentStatus: 'Pendente',
      category: 'Luz',
    },
  );
  await page.waitForFunction(() => document.getElementById('fixedExpensesAlertsContainer').textContent.includes('Conta de luz'));
  assert.deepEqual(watcher.problems, []);
});

test('a Pix code fills the payee and the amount; a broken code fills nothing and says what is wrong', async (t) => {
  const { page, watcher } = await openExpenseForm(t);
  const before = await formFields(page);

  const slip = bankSlip({ factor: factorOf('2026-12-20'), amountCents: 18_990 });
  const brokenLine = slip.line.slice(0, 9) + ((Number(slip.line[9]) + 1) % 10) + slip.line.slice(10);
  const cases = [
    [brokenLine, 'O dígito verificador do campo 1 da linha digitável não confere. Confira o código.'],
    [
      pix({ amount: '10.00' }).replace('10.00', '99.00'),
      'Código Pix inválido: o CRC (campo 63) não confere; o código foi alterado ou está incompleto.',
    ],
  ];
  for (const [code, message] of cases) {
    await paste(page, code);
    assert.equal(await statusText(page), message);
    assert.deepEqual(await formFields(page), before, 'nothing filled');
  }

  await paste(page, pix({ name: 'Padaria Pão Quente', amount: '37.50' }));
  assert.deepEqual(await formFields(page), { ...before, description: 'Padaria Pão Quente', amount: '37,50' });
  assert.equal(await statusText(page), 'Código Pix lido: valor R$\u00a037,50. Confira e salve.');
  assert.deepEqual(watcher.problems, []);
});

test('a pasted utility slip suggests the category its segment names; a segment that names none leaves the usual one', async (t) => {
  const { page, watcher } = await openExpenseForm(t);
  const category = () => page.locator('#category').inputValue();
  assert.equal(await category(), 'Moradia', 'the form opens on the first category');

  // Segment 3: electricity and gas.
  await paste(page, utilitySlip({ segment: '3', kind: '6', valueCents: 21_437, free: `20261228${'1'.repeat(17)}` }).line);
  assert.equal((await formFields(page)).description, 'Conta de consumo ou tributo');
  assert.equal(await category(), 'Luz');
  // The choice stays once the typing pause of the usual suggestion is over.
  await page.waitForTimeout(600);
  assert.equal(await category(), 'Luz');

  // Segment 2 (sanitation) names "Água", which this ledger does not have: the choice is left alone.
  await page.selectOption('#category', 'Alimentação');
  await paste(page, utilitySlip({ segment: '2', kind: '6', valueCents: 8_950, free: `20261228${'1'.repeat(17)}` }).line);
  await page.waitForTimeout(600);
  assert.equal(await category(), 'Alimentação');
  assert.deepEqual(watcher.problems, []);
});
