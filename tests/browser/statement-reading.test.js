// The progress window of "Importar Extrato" while the host reads the chosen file: it opens
// once the host says it is reading, "Cancelar" asks the host to stop, the host's null answer
// then closes it without a word, and it fits from 940 to 1920 px in both themes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { findLayoutProblems } from './support/layout-check.js';
import { answerCommand, bridgeCalls, isOpen, sharedRecordedApp, statusBar } from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// The main page with its bridge recorded, one page for the file started over by each test.
const openApp = sharedRecordedApp(() => harness);

const STORED = (theme) => ({
  settings: {
    currentYear: 2025,
    theme,
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Outras Despesas'] },
    categoryTypes: {},
    debts: [],
    recurringExpenses: [],
    budgets: {},
    creditCards: [],
    investmentParameters: [],
    accounts: [{ id: 'acc-1', name: 'Conta Corrente', type: 'checking', balance: 100 }],
    balancesVisible: true,
    isYearSummaryVisible: true,
    cachedRates: { cdi: { value: 0, lastUpdated: null } },
  },
});

// "Importar Extrato" with a host that is reading the file until the test answers for it.
async function startReading(page) {
  await answerCommand(page, 'statement_file_status', 'reading');
  await page.evaluate(() => {
    window.__bridge.answers.open_statement_file = {
      value: new Promise((resolve) => {
        window.__answerRead = resolve;
      }),
    };
  });
  await page.locator('#importStatementCardBtn').click();
  await page.clock.runFor(500);
  assert.equal(await isOpen(page, 'statementReadingModal'), true);
}

describe('a statement being read', () => {
  for (const theme of ['light', 'dark']) {
    test(`the progress window opens while the host reads and "Cancelar" stops it (${theme})`, async (t) => {
      const { page } = await openApp(t, { stored: STORED(theme) });
      await page.clock.runFor(2500);
      await startReading(page);
      assert.equal(await page.locator('#statementReadingTitle').textContent(), 'Lendo o extrato…');
      for (const width of [940, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        await animationsDone(page);
        await saveScreenshot(page, `statement-reading-${width}-${theme}`);
        const problems = await page.evaluate(findLayoutProblems, { rootSelector: '#statementReadingModal .modal-content' });
        assert.deepEqual(problems, [], `${width} px`);
      }
      await page.locator('#statusBar').evaluate((bar) => {
        bar.textContent = '';
      });
      await page.locator('#cancelStatementReadingButton').click();
      assert.ok((await bridgeCalls(page)).some((call) => call.command === 'cancel_statement_file'));
      // The host stops its reader and answers as a cancel in the dialog does.
      await page.evaluate(() => window.__answerRead(null));
      await page.clock.runFor(100);
      assert.equal(await isOpen(page, 'statementReadingModal'), false);
      assert.equal(await isOpen(page, 'statementImportModal'), false);
      assert.equal((await statusBar(page)).text, '');
    });
  }

  test('a file the host gave up on shows its message once the window has closed', async (t) => {
    const { page } = await openApp(t, { stored: STORED('light') });
    await page.clock.runFor(2500);
    await startReading(page);
    await page.evaluate(() => window.__answerRead({ error: 'too_complex', fileName: 'enorme.ofx' }));
    await page.clock.runFor(100);
    assert.equal(await isOpen(page, 'statementReadingModal'), false);
    assert.equal((await statusBar(page)).text, 'O arquivo é grande ou complexo demais para ser lido. Nada foi importado.');
  });
});
