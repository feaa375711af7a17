// The trash in Chromium: an expense, a transfer, a debt with paid and pending installments and
// a card, each deleted through the page's controls, survive a reload in the "Lixeira" window
// and are restored to exactly the stored state they were deleted from; emptying asks first;
// a backup keeps the trash; screenshots of the window in both themes at 940 px wide. The
// page's clock is 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { bootFinished, animationsDone } from './support/open-app.js';
import {
  CLOCK_START,
  sharedRecordedApp,
  answerCommand,
  bridgeCalls,
  appData,
  storedState,
  waitForStatus,
  isOpen,
} from './support/recorded-app.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// The main page with its bridge recorded, one page for the file started over by each test.
const openApp = sharedRecordedApp(() => harness);

// ---------------------------------------------------------------------------------------------
// Fixture: May 2025 with an expense, a transfer, a card and a three-installment purchase on it
// (April paid, May and June pending).

const CARD = { id: 'cc-1', name: 'Cartão Roxo', bank: 'Nu', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 12345678.9 };
const DEBT = {
  id: 'd1',
  description: 'Geladeira',
  totalAmount: 3000,
  totalInstallments: 3,
  installmentAmount: 1000,
  purchaseDate: '2025-03-20',
  category: 'Compras Parceladas',
  interestType: 'none',
  interestRate: 0,
  creditCardId: 'cc-1',
};
const installment = (number, monthName, paid) => ({
  id: `i${number}`,
  debtId: 'd1',
  isFromInstallment: true,
  purchaseDate: DEBT.purchaseDate,
  installmentNumber: number,
  description: `Geladeira (${number}/3)`,
  amount: 1000,
  date: `2025-0${MONTHS.indexOf(monthName) + 1}-10`,
  category: 'Compras Parceladas',
  paymentStatus: paid ? 'Pago' : 'Pendente',
  creditCardId: 'cc-1',
  ...(paid ? { accountId: 'acc-1', tags: [] } : {}),
});

function fixture() {
  const year = fullYear();
  year.Abril.expenses.push(installment(1, 'Abril', true));
  year.Maio.expenses.push(
    {
      id: 'e-1',
      type: 'expense',
      description: 'Aluguel <b>centro</b>',
      amount: 12345678.9,
      date: '2025-05-10',
      category: 'Moradia',
      accountId: 'acc-1',
      tags: [],
      paymentStatus: 'Pago',
    },
    installment(2, 'Maio', false),
    {
      id: 'e-2',
      type: 'expense',
      description: 'Luz',
      amount: 80,
      date: '2025-05-12',
      category: 'Moradia',
      accountId: 'acc-1',
      tags: [],
      paymentStatus: 'Pendente',
    },
  );
  year.Maio.movements.push({
    id: 'mov-1',
    sourceAccountId: 'acc-1',
    destinationAccountId: 'acc-2',
    amount: 300,
    date: '2025-05-11',
    description: 'Reserva',
  });
  year.Junho.expenses.push(installment(3, 'Junho', false));
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
      categoryTypes: { Moradia: 'fixed' },
      debts: [DEBT],
      recurringExpenses: [],
      budgets: {},
      creditCards: [CARD],
      investmentParameters: [],
      accounts: [
        { id: 'acc-1', name: 'Banco', type: 'checking', balance: 20000000 },
        { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 0 },
      ],
      balancesVisible: true,
      isYearSummaryVisible: true,
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2025: year,
  };
}

// ---------------------------------------------------------------------------------------------
// Page steps

async function confirm(page) {
  await page.locator('#confirmationModal').waitFor({ state: 'visible' });
  await page.locator('#confirmActionButton').click();
}

async function openDebtList(page) {
  const expanded = await page.locator('#debtListContainer').evaluate((el) => el.classList.contains('expanded'));
  if (!expanded) await page.locator('#debts-accordion-trigger').click();
  await page.locator('#debtListContainer .debt-item').first().waitFor();
}

const expenseRow = (page, description) =>
  page.locator('#expensesTable tbody tr', {
    has: page.locator('td:first-child span.font-medium', { hasText: description }),
  });

// Each kind deleted through its own control: [name, delete, what the trash window lists].
const DELETIONS = [
  [
    'an expense',
    async (page) => {
      await expenseRow(page, 'Aluguel').locator('button[title="Excluir"]').click();
      await confirm(page);
      await waitForStatus(page, 'Transação excluída.');
    },
    ['Despesa', 'Aluguel <b>centro</b>', 'R$ 12.345.678,90'],
  ],
  [
    'a transfer',
    async (page) => {
      await page.locator('#movements-accordion-trigger').click();
      await page.locator('#movementsListContainer button[title="Excluir"]').click();
      await confirm(page);
      await waitForStatus(page, 'Movimentação excluída com sucesso.');
    },
    ['Transferência', 'Reserva', 'R$ 300,00'],
  ],
  [
    'a debt with a paid and two pending installments',
    async (page) => {
      await openDebtList(page);
      await page.locator('#debtListContainer .debt-item button[title="Excluir"]').click();
      await confirm(page);
      await waitForStatus(page, 'Parcelamento excluído; o que já foi pago continua nas despesas.');
    },
    ['Parcelamento', 'Geladeira', 'R$ 3.000,00'],
  ],
  [
    'a card with a debt on it',
    async (page) => {
      await page.locator('#manageCreditCardsButton').click();
      await page.locator('#creditCardsListContainer button[data-action="delete"]').click();
      await confirm(page);
      await page.waitForFunction(() => !document.getElementById('creditCardsListContainer').textContent.includes('Cartão Roxo'));
      await page.locator('#closeCreditCardsModal').click();
    },
    ['Cartão de crédito', 'Cartão Roxo', 'R$ 12.345.678,90'],
  ],
];

async function reload(page) {
  await page.reload();
  await bootFinished(page);
}

async function openTrash(page) {
  await page.locator('#openTrashCardBtn').click();
  await page.waitForFunction(() => document.getElementById('trashModal').style.display === 'flex');
}

// The rows of the trash window as [kind, description, amount] (date and time left out).
const trashRows = (page) =>
  page
    .locator('#trashList .trash-row:not(.trash-heading)')
    .evaluateAll((rows) =>
      rows.map((row) =>
        ['.trash-kind', '.trash-description', '.trash-amount'].map((selector) =>
          row.querySelector(selector).textContent.replace(/\u00a0/g, ' '),
        ),
      ),
    );

const withoutTrash = ({ trash, ...rest }) => rest;

describe('the trash', () => {
  test('each kind deleted, reloaded, restored: the stored state is the one before the delete', async (t) => {
    const { page, watcher } = await openApp(t, { stored: fixture() });
    for (const [name, remove, listed] of DELETIONS) {
      const before = await storedState(page);
      await remove(page);
      const afterDelete = await storedState(page);
      assert.notDeepEqual(withoutTrash(afterDelete), withoutTrash(before), `${name}: deleted`);
      assert.equal(afterDelete.trash.length, 1, name);

      await reload(page);
      await openTrash(page);
      assert.deepEqual(await trashRows(page), [listed], name);
      assert.equal(await page.locator('#trashList b').count(), 0, 'descriptions are text');
      assert.equal(await page.locator('#trashList .trash-when').textContent(), '20/05/2025 10:00');
      await page.locator('#trashList button', { hasText: 'Restaurar' }).click();
      await page.waitForFunction(
        () => document.querySelector('#trashList .trash-empty')?.textContent === 'A lixeira está vazia.',
      );
      assert.deepEqual(await storedState(page), { ...before, trash: [] }, `${name}: restored as it was`);
      assert.deepEqual(await appData(page), await storedState(page), name);
      await page.locator('#doneTrashModal').click();
      assert.equal(await isOpen(page, 'trashModal'), false);
    }
    assert.deepEqual(watcher.problems, []);
  });

  test('emptying asks first; cancelling keeps the items', async (t) => {
    const { page, watcher } = await openApp(t, { stored: fixture() });
    await DELETIONS[0][1](page);
    await DELETIONS[1][1](page);
    await openTrash(page);
    assert.equal(await page.locator('#emptyTrashButton').isDisabled(), false);
    await page.locator('#emptyTrashButton').click();
    await page.locator('#confirmationModal').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Esvaziar Lixeira');
    assert.equal(await page.locator('#confirmationMessage').textContent(), 'Excluir definitivamente os 2 itens da lixeira?');
    await page.locator('#cancelConfirmationButton').click();
    assert.equal((await storedState(page)).trash.length, 2);
    assert.equal((await trashRows(page)).length, 2);

    await page.locator('#emptyTrashButton').click();
    await confirm(page);
    await waitForStatus(page, 'Lixeira esvaziada.');
    assert.deepEqual((await storedState(page)).trash, []);
    assert.equal(await page.locator('#emptyTrashButton').isDisabled(), true);
    assert.equal(await page.locator('#trashList').textContent(), 'A lixeira está vazia.');
    assert.deepEqual(watcher.problems, []);
  });

  test('a backup keeps the trash, and what it restores can be restored from the trash', async (t) => {
    const source = await openApp(t, { stored: fixture() });
    const before = await storedState(source.page);
    await DELETIONS[0][1](source.page);
    await answerCommand(source.page, 'save_file_dialog', true);
    await source.page.locator('#exportJsonCardBtn').click();
    await waitForStatus(source.page, 'Backup salvo com sucesso!');
    const saved = (await bridgeCalls(source.page)).find((call) => call.command === 'save_file_dialog').args.data;
    assert.equal(JSON.parse(saved).trash.length, 1);

    const other = fixture();
    delete other[2025];
    const target = await openApp(t, { stored: other });
    await target.page
      .locator('#importDataInput')
      .setInputFiles({ name: 'copia.json', mimeType: 'application/json', buffer: Buffer.from(saved) });
    await confirm(target.page);
    await waitForStatus(target.page, 'Dados importados com sucesso!');
    assert.deepEqual(await storedState(target.page), JSON.parse(saved));

    await openTrash(target.page);
    await target.page.locator('#trashList button', { hasText: 'Restaurar' }).click();
    await waitForStatus(target.page, 'Lançamento restaurado.');
    assert.deepEqual(await storedState(target.page), { ...before, trash: [] });
    assert.deepEqual(target.watcher.problems, []);
  });

  test('the boot purges items over 30 days old and unreadable ones; a trash that is not a list stops it', async (t) => {
    const DAY = 24 * 60 * 60 * 1000;
    const item = (id, daysAgo) => ({
      id,
      kind: 'movement',
      deletedAt: new Date(CLOCK_START.getTime() - daysAgo * DAY).toISOString(),
      yearKey: '2025',
      monthName: 'Abril',
      index: 0,
      movement: { id: `m-${id}`, sourceAccountId: 'acc-1', destinationAccountId: 'acc-2', amount: 5, date: '2025-04-01' },
    });
    // (The exact 30-day edge is in the unit tests: the page's clock runs on during the boot.)
    const kept = [item('t-1', 0), item('t-29', 29)];
    const { page } = await openApp(t, {
      stored: { ...fixture(), trash: [item('t-31', 31), kept[0], 'ilegível', kept[1]] },
    });
    // The purge runs in the first change turn: a turn taken now ends after it.
    await page.evaluate(() => import('./js/data/savedChange.js').then((saved) => saved.inChangeTurn(() => {})));
    assert.deepEqual((await storedState(page)).trash, kept);
    await openTrash(page);
    assert.equal((await trashRows(page)).length, 2);

    const broken = await openApp(t, { stored: { ...fixture(), trash: { itens: [] } } });
    broken.watcher.expect(/Estado salvo ilegível, mantido sem alteração: "trash" não é uma lista/);
    assert.match(await broken.page.locator('#statusBar').textContent(), /os dados salvos não puderam ser lidos/);
    assert.deepEqual((await storedState(broken.page)).trash, { itens: [] }, 'kept as it was');
  });

  test('an entry whose account was deleted since comes back on the account picked in its row', async (t) => {
    for (const theme of ['light', 'dark']) {
      const stored = fixture();
      stored.settings.theme = theme;
      const { page, watcher } = await openApp(t, { stored });
      await expenseRow(page, 'Luz').locator('button[title="Excluir"]').click();
      await confirm(page);
      await waitForStatus(page, 'Transação excluída.');
      await page.locator('#manageAccountsButton').click();
      await page
        .locator('#accountsListContainer .account-list-item', { hasText: 'Banco' })
        .locator('button[title="Excluir Conta"]')
        .click();
      await confirm(page);
      await waitForStatus(page, 'Conta “Banco” excluída; suas transações ficaram sem conta.');
      await page.locator('#closeAccountsModal').click();

      await openTrash(page);
      const choice = page.locator('#trashList .trash-row', { hasText: 'Luz' }).locator('select');
      assert.equal(
        await page.locator('#trashList .trash-account-choice span').textContent(),
        'A conta deste item foi excluída. Restaurar em:',
      );
      assert.deepEqual(await choice.locator('option').allTextContents(), ['Escolha a conta…', 'Carteira']);
      for (const width of [940, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        await animationsDone(page);
        assert.equal(
          await page.locator('#trashList').evaluate((list) => list.scrollWidth - list.clientWidth),
          0,
          `${theme} ${width}`,
        );
        await saveScreenshot(page, `trash-account-choice-${theme}-${width}`);
      }

      // Without a choice the restore says what to do; with one, the entry comes back on that account.
      await page.locator('#trashList button', { hasText: 'Restaurar' }).click();
      await waitForStatus(
        page,
        'A conta usada por este item foi excluída: escolha na linha dele a conta em que ele volta (ou cadastre uma conta).',
      );
      assert.equal((await storedState(page)).trash.length, 1);
      await choice.selectOption('acc-2');
      await page.locator('#trashList button', { hasText: 'Restaurar' }).click();
      await waitForStatus(page, 'Lançamento restaurado.');
      const { trash, 2025: year } = await storedState(page);
      assert.deepEqual(trash, []);
      assert.deepEqual(
        year.Maio.expenses.find((entry) => entry.id === 'e-2'),
        { ...fixture()[2025].Maio.expenses.find((entry) => entry.id === 'e-2'), accountId: 'acc-2' },
      );
      assert.deepEqual(watcher.problems, []);
    }
  });

  test('the window from 940 to 1920 px wide in both themes, with eight-digit amounts', async (t) => {
    for (const theme of ['light', 'dark']) {
      const stored = fixture();
      stored.settings.theme = theme;
      const { page } = await openApp(t, { stored });
      for (const [, remove] of DELETIONS) await remove(page);
      for (const width of [940, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        await page.locator('#openTrashCardBtn').scrollIntoViewIfNeeded();
        await saveScreenshot(page, `trash-button-${theme}-${width}`);
        await openTrash(page);
        await animationsDone(page);
        // Every row fits the window, and its texts fit their cells (the description may be cut).
        const overflow = await page.locator('#trashList').evaluate((list) => list.scrollWidth - list.clientWidth);
        assert.equal(overflow, 0, `${theme} ${width}`);
        const cut = await page
          .locator('#trashList .trash-when, #trashList .trash-kind, #trashList .trash-amount')
          .evaluateAll((cells) => cells.filter((cell) => cell.scrollWidth > cell.clientWidth).map((cell) => cell.textContent));
        assert.deepEqual(cut, [], `${theme} ${width}`);
        // The heading's amount column lines up with the rows' amounts.
        const rights = await page
          .locator('#trashList .trash-amount')
          .evaluateAll((cells) => cells.map((cell) => Math.round(cell.getBoundingClientRect().right)));
        assert.equal(new Set(rights).size, 1, `${theme} ${width}: ${rights}`);
        assert.equal((await trashRows(page)).length, 4);
        await saveScreenshot(page, `trash-window-${theme}-${width}`);
        await page.locator('#closeTrashModal').click();
      }
    }
  });
});
