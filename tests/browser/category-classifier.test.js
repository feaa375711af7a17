// The category learned from the user's own expenses, through the real main page in Chromium
// with its real IndexedDB: with enough typed expenses stored, a new expense whose description
// no keyword matches gets the learned category after the typing pause; with too few, the
// choice is left alone. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { openApp as openPage } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1280, height: 800 };
const EXPENSE_CATEGORIES = ['Moradia', 'Alimentação', 'Transporte', 'Saúde', 'Educação', 'Lazer', 'Compras Parceladas'];
const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };
// Descriptions of three clear kinds that no keyword of the suggestion table matches.
const KINDS = [
  ['Mensalidade colégio', 'Educação'],
  ['Sessão fisioterapia', 'Saúde'],
  ['Partida boliche', 'Lazer'],
];
const NEW_DESCRIPTION = 'Colégio novo';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

function storedState(expenseCount) {
  const year = fullYear();
  year.Maio.expenses = Array.from({ length: expenseCount }, (_, i) => ({
    id: `id-${i}`,
    type: 'expense',
    description: `${KINDS[i % 3][0]} ${i + 1}`,
    category: KINDS[i % 3][1],
    amount: 50 + i,
    date: `2025-05-${String(1 + (i % 19)).padStart(2, '0')}`,
    paymentStatus: 'Pago',
    accountId: BANK.id,
    tags: [],
    isFromInstallment: false,
    isRecurring: false,
  }));
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: [...EXPENSE_CATEGORIES] },
      categoryTypes: {},
      accounts: [BANK],
      debts: [],
      recurringExpenses: [],
    },
    2025: year,
  };
}

const openApp = (t, stored) => openPage(harness, t, { stored, viewport: VIEWPORT, clockStart: CLOCK_START });

// Lets the training that starts half a second after the boot run to its end (its last step
// logs the save of the model, or that there were too few expenses).
async function trainingSettled(page, watcher) {
  const done = (messages) =>
    messages.some(
      ({ text }) => text === 'Modelo de IA salvo no banco de dados.' || text.startsWith('IA: Quantidade de transações'),
    );
  for (let attempt = 0; attempt < 100; attempt += 1) {
    await page.clock.runFor(100);
    if (done(await watcher.consoleMessages())) return;
  }
  assert.fail('the training did not settle');
}

describe('category learned from the stored expenses', () => {
  const cases = [
    { expenses: 25, expected: 'Educação', training: 'IA: Iniciando treinamento com 25 transações.' },
    { expenses: 19, expected: 'Moradia', training: 'IA: Quantidade de transações (19) é insuficiente. Mínimo: 20.' },
  ];
  for (const { expenses, expected, training } of cases) {
    test(`with ${expenses} typed expenses stored, typing "${NEW_DESCRIPTION}" ends with "${expected}" chosen`, async (t) => {
      const { page, watcher } = await openApp(t, storedState(expenses));
      await trainingSettled(page, watcher);
      assert.ok((await watcher.consoleMessages()).some(({ text }) => text === training));
      // The description must owe its category to the classifier, not to a keyword.
      assert.equal(
        await page.evaluate(
          ([text, offered]) =>
            import('./js/rules/categoryKeywords.js').then((categories) => categories.keywordCategoryFor(text, offered)),
          [NEW_DESCRIPTION, EXPENSE_CATEGORIES],
        ),
        null,
      );

      await page.locator('button[title="Nova despesa"]').click();
      assert.equal(await page.locator('#category').inputValue(), 'Moradia');
      // The clock stands still from here, so the pause is measured exactly.
      await page.clock.pauseAt(new Date(await page.evaluate(() => Date.now() + 1000)));
      await page.locator('#description').pressSequentially(NEW_DESCRIPTION);
      await page.clock.runFor(399);
      assert.equal(await page.locator('#category').inputValue(), 'Moradia', 'not before the pause');
      await page.clock.runFor(1);
      assert.equal(await page.locator('#category').inputValue(), expected);
      assert.deepEqual(watcher.problems, []);
    });
  }
});
