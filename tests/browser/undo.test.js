// Undo and redo of every kind of change, through the real main page in Chromium with its real
// IndexedDB. Each change of the shared table (support/ledger-changes.js) is made through the
// page's controls, then undone (the status message's "Desfazer" and Ctrl+Z by turns) and
// redone (Ctrl+Shift+Z, Ctrl+Y and the message's "Refazer" by turns): the stored state must
// equal the one before the change, then the one after it, field by field. Display preferences
// (theme, eyes, welcome) stay out of the history and out of these comparisons.
// Also: fifty undos in a row back to the start, an undo whose save fails, and keys pressed
// while a window is open.
//
// The page's clock starts on 20 November 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, bootFinished } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import {
  CLOCK_START,
  VIEWPORT,
  BANK,
  STEPS,
  differences,
  memory,
  stored,
  expectStoredAsInMemory,
  statusText,
  clearStatus,
  openWindows,
  waitForStatus,
  ledgerState,
} from './support/ledger-changes.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START, recordDialogs: true });
const openApp = (t, state) => openShared(t, { stored: state, viewport: VIEWPORT });

// Settings the user switches that the history does not hold.
const PREFERENCES = ['theme', 'balancesVisible', 'isYearSummaryVisible', 'hasSeenWelcome'];
const isPreference = (place) => PREFERENCES.some((key) => place === `settings.${key}`);
const ledgerOf = (state) => {
  const copy = structuredClone(state);
  for (const key of PREFERENCES) delete copy.settings[key];
  return copy;
};

const UNDONE = /^(Alteração desfeita\.|Desfeito: .+\.|Exclusão desfeita: .+ voltou\.)$/;
const REDONE = /^(Alteração refeita\.|Refeito: .+\.)$/;
const UNDO_FAILED = 'Não foi possível desfazer: a alteração não pôde ser salva.';

const statusButton = (page, name) => page.locator('#statusBar').getByRole('button', { name });
const waitForStatusMatching = (page, pattern) =>
  page.waitForFunction(
    ([source, flags]) => new RegExp(source, flags).test(document.getElementById('statusBar').textContent),
    [pattern.source, pattern.flags],
  );

// Windows a step left open are closed as the user would, with Escape (the welcome window, at
// the start, waits for its own button when `keepWelcome`).
async function closeWindows(page, { keepWelcome = false } = {}) {
  const toClose = async () => (await openWindows(page)).filter((id) => !keepWelcome || id !== 'welcomeModal');
  for (let tries = 0; tries < 5 && (await toClose()).length > 0; tries += 1) await page.keyboard.press('Escape');
  assert.deepEqual(await toClose(), [], 'the windows are closed');
}

// Waits until the stored ledger equals `expected`; fails with the differing paths after 10 s.
async function expectStoredLedger(page, expected, when) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const found = differences(ledgerOf(await stored(page)), ledgerOf(expected));
    if (found.length === 0) break;
    if (Date.now() > deadline) assert.fail(`${when}: the stored state differs (stored ≠ expected):\n  ${found.join('\n  ')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await expectStoredAsInMemory(page, when);
}

// Runs `command` ("undo" or "redo") the way `how` says and waits for its message.
async function replay(page, command, how) {
  await clearStatus(page);
  if (how === 'button') await statusButton(page, command === 'undo' ? 'Desfazer' : 'Refazer').click();
  else await page.keyboard.press(how);
  await waitForStatusMatching(page, command === 'undo' ? UNDONE : REDONE);
}

// Adds an expense through its form and gives the stored state once it is saved.
async function addExpense(page) {
  await page.locator('button[title="Nova despesa"]').click();
  await page.locator('#description').fill('Farmácia');
  await page.locator('#amount').pressSequentially('45,90');
  await page.locator('#saveTransactionButton').click();
  await waitForStatus(page, 'Transação adicionada!');
  await expectStoredAsInMemory(page, 'after the expense');
  return stored(page);
}

// A bank statement of November with two entries, as the host answers the open dialog.
const STATEMENT = {
  format: 'ofx',
  fileName: 'extrato-novembro.ofx',
  statements: [
    {
      accountKey: '0341 1234 56789-0',
      bankId: '0341',
      branchId: '1234',
      accountNumber: '56789-0',
      accountType: 'checking',
      currency: 'BRL',
      entries: [
        { fitId: 'N1', date: '2025-11-14', amount: -42.5, name: 'FARMACIA CENTRAL', memo: '' },
        { fitId: 'N2', date: '2025-11-16', amount: 150, name: 'PIX RECEBIDO', memo: '' },
      ],
    },
  ],
};

const STATEMENT_IMPORT = {
  name: 'bank statement imported',
  changes: ['2025.Novembro'],
  async run(page) {
    await page.evaluate((file) => {
      window.__veyraStatementFile = file;
    }, STATEMENT);
    await page.locator('#importStatementCardBtn').click();
    await page.locator('#statementImportAccount').selectOption(BANK.id);
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, '2 lançamentos importados.');
  },
};

const UNDO_WAYS = ['button', 'Control+z'];
const REDO_WAYS = ['Control+Shift+z', 'Control+y', 'button'];
// Every so many changes the page is reloaded after the redo: the stored state must boot as is.
const RELOAD_EVERY = 6;

describe('undo and redo', () => {
  test('every kind of change is undone and redone, in memory and in the store', async (t) => {
    const { page, watcher } = await openApp(t, ledgerState());
    let replayed = 0;
    let undoneByButton = 0;

    for (const step of [...STEPS, STATEMENT_IMPORT]) {
      await closeWindows(page, { keepWelcome: true });
      await clearStatus(page);
      const before = await stored(page);
      try {
        await step.run(page);
      } catch (error) {
        await saveScreenshot(page, 'undo-failed-step', { fullPage: true });
        throw new Error(`"${step.name}" could not be made: ${error.message}\nstatus: ${await statusText(page)}`, {
          cause: error,
        });
      }
      await expectStoredAsInMemory(page, `after "${step.name}"`);
      const afterChange = await stored(page);
      // Display preferences and moves to another year are not changes of the ledger: no undo.
      if (step.navigation || step.changes.every(isPreference)) continue;

      // A change that says it was saved offers its undo in that message.
      const announced = (await statusText(page)) !== '';
      if (announced) assert.equal(await statusButton(page, 'Desfazer').isVisible(), true, `"${step.name}" offers "Desfazer"`);
      await closeWindows(page);
      let undoWay = UNDO_WAYS[replayed % UNDO_WAYS.length];
      if (undoWay === 'button' && !announced) undoWay = 'Control+z';
      if (undoWay === 'button') undoneByButton += 1;
      const redoWay = REDO_WAYS[replayed % REDO_WAYS.length];
      replayed += 1;

      await replay(page, 'undo', undoWay);
      await expectStoredLedger(page, before, `"${step.name}" undone (${undoWay})`);
      await replay(page, 'redo', redoWay);
      await expectStoredLedger(page, afterChange, `"${step.name}" redone (${redoWay})`);

      if (replayed % RELOAD_EVERY === 0) {
        const beforeReload = await memory(page);
        await page.reload();
        await bootFinished(page);
        assert.deepEqual(
          differences(ledgerOf(await memory(page)), ledgerOf(beforeReload)),
          [],
          `"${step.name}": the reloaded page holds the redone state (reloaded ≠ before)`,
        );
        await expectStoredLedger(page, afterChange, `"${step.name}" redone, then reloaded`);
      }
    }
    assert.ok(undoneByButton >= 10, `the button undid ${undoneByButton} changes`);
    assert.deepEqual(watcher.problems, []);
  });

  test('fifty changes are undone one by one back to the start, and the history ends with the session', async (t) => {
    const state = ledgerState();
    state.settings.hasSeenWelcome = true;
    const { page, watcher } = await openApp(t, state);
    // Memory after the boot: what the first save stores (the boot fills months it does not save).
    const start = await memory(page);
    await page.locator('#manageCategoriesButton').click();
    for (let index = 1; index <= 50; index += 1) {
      const kind = index % 2 === 0 ? 'Income' : 'Expense';
      await page.locator(`#new${kind}Category`).fill(`Categoria ${index}`);
      await page.locator(`#add${kind}CategoryBtn`).click();
      await waitForStatus(page, `Categoria "Categoria ${index}" adicionada.`);
    }
    await closeWindows(page);
    const afterAll = await stored(page);
    assert.equal(afterAll.settings.categories.expense.length, start.settings.categories.expense.length + 25);

    for (let index = 50; index >= 1; index -= 1) {
      await replay(page, 'undo', 'Control+z');
      const categories = (await memory(page)).settings.categories;
      assert.equal([...categories.income, ...categories.expense].includes(`Categoria ${index}`), false, `change ${index} undone`);
    }
    await expectStoredLedger(page, start, 'fifty undos');
    await clearStatus(page);
    await page.keyboard.press('Control+z');
    await waitForStatus(page, 'Não há alteração para desfazer.');

    // The undos are redone in order; a reload starts an empty history on the stored state.
    for (let index = 1; index <= 3; index += 1) await replay(page, 'redo', 'Control+y');
    const redone = await stored(page);
    const redoneNames = [...redone.settings.categories.income, ...redone.settings.categories.expense];
    assert.deepEqual(
      ['Categoria 1', 'Categoria 2', 'Categoria 3', 'Categoria 4'].map((name) => redoneNames.includes(name)),
      [true, true, true, false],
    );
    await page.reload();
    await bootFinished(page);
    await expectStoredLedger(page, redone, 'three redos, then reloaded');
    await page.keyboard.press('Control+z');
    await waitForStatus(page, 'Não há alteração para desfazer.');
    await expectStoredLedger(page, redone, 'an undo after the reload');
    assert.deepEqual(watcher.problems, []);
  });

  test('an undo whose save fails leaves memory and the store as they were and says so', async (t) => {
    const state = ledgerState();
    state.settings.hasSeenWelcome = true;
    const { page, watcher } = await openApp(t, state);
    watcher.expect(/^console error: Não foi possível salvar no IndexedDB: QuotaExceededError: O disco está cheio\./);
    watcher.expect(/^console error: Não foi possível desfazer: a alteração não pôde ser salva\./);
    const before = await memory(page);
    const afterChange = await addExpense(page);

    await page.evaluate(() => {
      const store = IDBObjectStore.prototype;
      store.__realPut = store.put;
      store.put = function refused() {
        throw new DOMException('O disco está cheio.', 'QuotaExceededError');
      };
    });
    await statusButton(page, 'Desfazer').click();
    await waitForStatus(page, UNDO_FAILED);
    assert.equal(await page.locator('#statusBar').evaluate((bar) => bar.classList.contains('status-error')), true);
    assert.deepEqual(
      differences(await memory(page), afterChange),
      [],
      'memory still holds the change (memory ≠ stored after it)',
    );
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = IDBObjectStore.prototype.__realPut;
    });
    await expectStoredLedger(page, afterChange, 'the failed undo');

    // Once the store accepts writes again, the same change is undone.
    await replay(page, 'undo', 'Control+z');
    await expectStoredLedger(page, before, 'the undo tried again');
  });

  test('keys act on the ledger only when no window is open and the focus is not in a text field', async (t) => {
    const state = ledgerState();
    state.settings.hasSeenWelcome = true;
    const { page, watcher } = await openApp(t, state);
    const afterChange = await addExpense(page);

    // In the expenses' filter field (no window open), Ctrl+Z takes back what was typed there.
    await clearStatus(page);
    await page.locator('#expenseFilter').click();
    await page.locator('#expenseFilter').pressSequentially('Far');
    await page.locator('#expenseFilter').press('Control+z');
    assert.notEqual(await page.locator('#expenseFilter').inputValue(), 'Far', 'the field undid its typing');
    // In the new-expense window, neither in its field nor outside it.
    await page.locator('button[title="Nova despesa"]').click();
    await page.locator('#description').pressSequentially('Padaria');
    await page.locator('#description').press('Control+z');
    assert.notEqual(await page.locator('#description').inputValue(), 'Padaria', 'the field undid its typing');
    await page.locator('#modalTitle').click();
    await page.keyboard.press('Control+z');
    await closeWindows(page);
    assert.equal(await statusText(page), '', 'no undo was announced');
    await expectStoredLedger(page, afterChange, 'the keys pressed in a field and in a window');

    // Outside the field, with the window closed, the same key undoes the expense.
    await page.evaluate(() => document.activeElement?.blur());
    await replay(page, 'undo', 'Control+z');
    assert.equal(
      (await memory(page))['2025'].Novembro.expenses.some((entry) => entry.description === 'Farmácia'),
      false,
    );
    assert.deepEqual(watcher.problems, []);
  });
});

describe('moving to another year', () => {
  test('is navigation: "Desfazer" after it takes back the change before it, and the year it created stays stored', async (t) => {
    const state = ledgerState();
    state.settings.hasSeenWelcome = true;
    const { page, watcher } = await openApp(t, state);
    const before = await memory(page);
    await addExpense(page);

    await page.locator('#nextYearButton').click();
    await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    const afterMove = await stored(page);
    assert.equal(afterMove.settings.currentYear, 2026, 'the viewed year is stored');
    assert.equal(
      afterMove['2026'].Março.expenses.some((entry) => entry.description === 'Internet Fibra'),
      true,
      'the year never stored is stored with its months and recurring bills',
    );

    // The message of the expense still offers its undo: it takes back the expense, not the move.
    await statusButton(page, 'Desfazer').click();
    await waitForStatusMatching(page, UNDONE);
    assert.equal(await page.locator('#currentYearDisplay').textContent(), '2026', 'the page stays on the year moved to');
    await expectStoredLedger(
      page,
      { ...before, settings: { ...before.settings, currentYear: 2026 }, 2026: afterMove['2026'] },
      'the expense undone after the move',
    );

    // Nothing else is in the history: the move itself is not undone.
    await clearStatus(page);
    await page.keyboard.press('Control+z');
    await waitForStatus(page, 'Não há alteração para desfazer.');
    assert.equal(await page.locator('#currentYearDisplay').textContent(), '2026');
    assert.equal(
      (await stored(page))['2026'].Março.expenses.some((entry) => entry.description === 'Internet Fibra'),
      true,
    );

    await replay(page, 'redo', 'Control+y');
    assert.equal(
      (await memory(page))['2025'].Novembro.expenses.some((entry) => entry.description === 'Farmácia'),
      true,
      'redone',
    );
    assert.deepEqual(watcher.problems, []);
  });
});

describe('the undo of a deletion', () => {
  test('names what came back; deleting an account says so and its "Desfazer" works in the accounts window', async (t) => {
    const state = ledgerState();
    state.settings.hasSeenWelcome = true;
    const { page, watcher } = await openApp(t, state);
    const before = await memory(page);

    await page.locator('#expensesTable tbody tr', { hasText: 'Aluguel' }).locator('button[title="Excluir"]').click();
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Transação excluída.');
    await statusButton(page, 'Desfazer').click();
    await waitForStatus(page, 'Exclusão desfeita: a despesa “Aluguel” voltou.');
    await expectStoredLedger(page, before, 'the expense deletion undone');
    await statusButton(page, 'Refazer').click();
    await waitForStatus(page, 'Refeito: exclusão da despesa “Aluguel”.');
    await replay(page, 'undo', 'Control+z');
    await expectStoredLedger(page, before, 'the expense deletion undone again');

    await page.locator('#manageAccountsButton').click();
    const walletRow = page.locator('#accountsListContainer .account-list-item', { hasText: 'Carteira' });
    await walletRow.locator('button[title="Excluir Conta"]').click();
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Conta “Carteira” excluída; suas transações ficaram sem conta.');
    await walletRow.waitFor({ state: 'detached' });
    assert.equal(
      (await stored(page)).settings.accounts.some((account) => account.name === 'Carteira'),
      false,
    );
    await saveScreenshot(page, 'undo-account-deleted');

    // The window stays open; its "Desfazer" brings the account back into the list there.
    await statusButton(page, 'Desfazer').click();
    await waitForStatus(page, 'Exclusão desfeita: a conta “Carteira” voltou.');
    await walletRow.waitFor();
    assert.equal(await page.locator('#manageAccountsModal').evaluate((el) => el.style.display), 'flex');
    await expectStoredLedger(page, before, 'the account deletion undone');
    assert.deepEqual(watcher.problems, []);
  });
});
