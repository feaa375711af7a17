// Accounts and transfers through the real main page in Chromium with its real IndexedDB:
// creating, editing and deleting accounts with the balance cards following, the balance
// adjustment from the account list, transfers that move both balances, their edit and
// delete, the refusals, a deleted account shown as "Conta Excluída", and screenshots of both
// windows in both themes. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startHarness } from './support/harness.js';
import { screenshotDir } from './support/paths.js';
import { saveScreenshot } from './support/screenshots.js';
import { sharedRecordedApp, storedState, isOpen, waitForStatus } from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored state: a wallet, a bank account with one paid bill, and nothing else.

const WALLET = { id: 'acc-1', name: 'Carteira', type: 'cash', balance: 50 };
const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };

function state({ settings = {}, may = {} } = {}) {
  const months = fullYear();
  months.Maio = {
    ...months.Maio,
    expenses: [
      {
        id: 'id-luz',
        type: 'expense',
        description: 'Conta de luz',
        amount: 200,
        date: '2025-05-05',
        category: 'Moradia',
        accountId: BANK.id,
        tags: [],
        paymentStatus: 'Pago',
        isFromInstallment: false,
        isRecurring: false,
      },
    ],
    ...may,
  };
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      accounts: [WALLET, BANK],
      debts: [],
      recurringExpenses: [],
      ...settings,
    },
    2025: months,
  };
}

// ---------------------------------------------------------------------------------------------
// Page helpers

const openShared = sharedRecordedApp(() => harness);
const open = (t, stored) => openShared(t, { stored });
const plain = (text) => text.replace(/\u00A0/g, ' ');

// Every balance card as "name: amount", in page order.
const balanceCards = (page) =>
  page
    .locator('#accountsDashboard .summary-card')
    .evaluateAll((cards) =>
      cards.map(
        (card) =>
          `${card.querySelector('span').textContent}: ${card.querySelector('p:last-child').textContent.replace(/\u00A0/g, ' ')}`,
      ),
    );

// The account list of the accounts window as "name | Saldo Inicial: …".
const accountList = (page) =>
  page
    .locator('#accountsListContainer .account-list-item')
    .evaluateAll((items) =>
      items.map((item) => [...item.querySelectorAll('p')].map((line) => line.textContent.replace(/\u00A0/g, ' ')).join(' | ')),
    );

const listButton = (page, accountName, title) =>
  page.locator('#accountsListContainer .account-list-item', { hasText: accountName }).locator(`button[title="${title}"]`);

// The transfers table of the viewed month, italics marked with underscores.
const transferRows = (page) =>
  page.locator('#movementsListContainer tbody tr').evaluateAll((rows) =>
    rows.map((row) =>
      [...row.cells].slice(0, 5).map((cell) => {
        const text = cell.textContent.replace(/\u00A0/g, ' ');
        return cell.classList.contains('italic') ? `_${text}_` : text;
      }),
    ),
  );

// Types an amount key by key into an emptied money field, as a person types it ("2.500", "300").
async function typeMoney(page, selector, text) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(text);
}

const choiceLabels = (page, selector) =>
  page
    .locator(`${selector} option`)
    .evaluateAll((options) =>
      options.map((option) => `${option.textContent.replace(/\u00A0/g, ' ')}${option.disabled ? ' (desativada)' : ''}`),
    );

// ---------------------------------------------------------------------------------------------

describe('accounts', () => {
  test('create, edit and delete an account; the balance cards and the list follow, and an empty name is refused', async (t) => {
    const { page, watcher } = await open(t, state());
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco: R$ 800,00']);

    await page.locator('#manageAccountsButton').click();
    assert.equal(await isOpen(page, 'manageAccountsModal'), true);
    assert.deepEqual(await accountList(page), ['Carteira | Saldo Inicial: R$ 50,00', 'Banco | Saldo Inicial: R$ 1.000,00']);
    assert.equal(await page.locator('#accountFormTitle').textContent(), 'Adicionar Nova Conta');
    assert.equal(await page.locator('#yieldsToggleContainer').isVisible(), false);

    // Create an investment account with yields.
    await page.locator('#accountName').fill('Corretora <b>XP</b>');
    await typeMoney(page, '#accountBalance', '2500');
    assert.equal(await page.locator('#accountBalance').inputValue(), '2500', 'as typed');
    await page.locator('#accountType').selectOption('investment');
    assert.equal(await page.locator('#yieldsToggleContainer').isVisible(), true);
    await page.locator('#yieldsEnabled').check();
    await page.locator('#saveAccountButton').click();
    assert.deepEqual(await waitForStatus(page, 'Conta salva com sucesso!'), {
      text: 'Conta salva com sucesso!',
      visible: true,
      error: false,
    });
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco: R$ 800,00', 'Corretora <b>XP</b>: R$ 2.500,00']);
    assert.equal(await page.locator('#accountsDashboard b').count(), 0, 'the name is text');
    let saved = (await storedState(page)).settings.accounts;
    assert.equal(saved.length, 3);
    assert.match(saved[2].id, /^acc-\d+$/);
    assert.deepEqual(
      { ...saved[2], id: 'id' },
      { id: 'id', name: 'Corretora <b>XP</b>', balance: 2500, type: 'investment', yieldsEnabled: true },
    );
    assert.equal(await page.locator('#accountName').inputValue(), '', 'the form is back in add mode');

    // Edit the bank: the initial balance moves the current one by the same difference.
    await listButton(page, 'Banco', 'Editar Conta').click();
    assert.equal(await page.locator('#accountFormTitle').textContent(), 'Editar Conta');
    assert.equal(await page.locator('#saveAccountButton').textContent(), 'Atualizar Conta');
    assert.equal(await page.locator('#cancelEditAccountButton').isVisible(), true);
    assert.equal(await page.locator('#accountBalance').inputValue(), '1.000,00');
    await page.locator('#accountName').fill('Banco do Brasil');
    await typeMoney(page, '#accountBalance', '1.500');
    await page.locator('#saveAccountButton').click();
    await waitForStatus(page, 'Conta atualizada com sucesso!');
    assert.deepEqual(await balanceCards(page), [
      'Carteira: R$ 50,00',
      'Banco do Brasil: R$ 1.300,00',
      'Corretora <b>XP</b>: R$ 2.500,00',
    ]);
    assert.deepEqual((await storedState(page)).settings.accounts[1], {
      id: 'acc-2',
      name: 'Banco do Brasil',
      balance: 1500,
      type: 'checking',
      yieldsEnabled: false,
    });

    // "Cancelar" leaves edit mode without saving.
    await listButton(page, 'Carteira', 'Editar Conta').click();
    await page.locator('#accountName').fill('Não salvar');
    await page.locator('#cancelEditAccountButton').click();
    assert.equal(await page.locator('#accountFormTitle').textContent(), 'Adicionar Nova Conta');
    assert.equal(await page.locator('#cancelEditAccountButton').isVisible(), false);

    // An empty name (spaces pass the page's own check) is refused and nothing changes.
    const before = await storedState(page);
    await page.locator('#accountName').fill('   ');
    await typeMoney(page, '#accountBalance', '1');
    await page.locator('#saveAccountButton').click();
    assert.deepEqual(await waitForStatus(page, 'O nome da conta é obrigatório.'), {
      text: 'O nome da conta é obrigatório.',
      visible: true,
      error: true,
    });
    assert.deepEqual(await storedState(page), before);

    // Delete the investment account after the question.
    await listButton(page, 'Corretora', 'Excluir Conta').click();
    assert.equal(await isOpen(page, 'confirmationModal'), true);
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Excluir Conta');
    assert.equal(
      await page.locator('#confirmationMessage').innerText(),
      'Tem certeza que deseja excluir a conta "Corretora <b>XP</b>"?\n\nAtenção: Todas as transações associadas a esta conta perderão o vínculo.',
    );
    await page.locator('#confirmActionButton').click();
    await page.waitForFunction(() => document.querySelectorAll('#accountsListContainer .account-list-item').length === 2);
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco do Brasil: R$ 1.300,00']);
    assert.deepEqual(
      (await storedState(page)).settings.accounts.map((account) => account.name),
      ['Carteira', 'Banco do Brasil'],
    );

    await page.locator('#doneAccountsModal').click();
    assert.equal(await isOpen(page, 'manageAccountsModal'), false);
    assert.deepEqual(watcher.problems, []);
  });

  test("adjust a balance from the account list: the typed real balance becomes the card's balance", async (t) => {
    const { page, watcher } = await open(t, state());
    await page.locator('#manageAccountsButton').click();
    await listButton(page, 'Banco', 'Ajustar Saldo').click();
    assert.equal(await isOpen(page, 'balanceAdjustmentModal'), true);
    assert.equal(await page.locator('#adjustmentAccountName').textContent(), 'Banco');
    assert.equal(plain(await page.locator('#currentSystemBalance').textContent()), 'R$ 800,00');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'newAccountBalance');

    await page.keyboard.type('750,5');
    await page.locator('#confirmAdjustmentButton').click();
    await waitForStatus(page, 'Saldo ajustado com sucesso com um lançamento de R$\u00A049,50.');
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco: R$ 750,50']);
    const [adjustment] = (await storedState(page))['2025'].Maio.expenses.filter((entry) => entry.category === 'Ajuste de Saldo');
    assert.deepEqual(
      [adjustment.amount, adjustment.accountId, adjustment.paymentStatus, adjustment.date],
      [49.5, 'acc-2', 'Conciliado', '2025-05-20'],
    );
    assert.equal((await storedState(page)).settings.accounts[1].balance, 1000, 'the initial balance is not touched');
    assert.deepEqual(watcher.problems, []);
  });
});

describe('transfers', () => {
  test('a transfer moves both balances and is listed; edit moves it to another month; delete removes it', async (t) => {
    const { page, watcher } = await open(t, state());
    await page.locator('#newMovementButton').click();
    assert.equal(await isOpen(page, 'movementModal'), true);
    assert.equal(await page.locator('#movementModalTitle').textContent(), 'Nova Movimentação');
    assert.equal(await page.locator('#movementDate').inputValue(), '20/05/2025', 'shown day first');
    assert.deepEqual(await choiceLabels(page, '#sourceAccount'), ['Carteira (R$ 50,00)', 'Banco (R$ 800,00)']);
    assert.deepEqual(
      [await page.locator('#sourceAccount').inputValue(), await page.locator('#destinationAccount').inputValue()],
      ['acc-1', 'acc-2'],
    );

    await page.locator('#sourceAccount').selectOption('acc-2');
    await page.locator('#destinationAccount').selectOption('acc-1');
    await typeMoney(page, '#movementAmount', '300');
    await page.locator('#movementDescription').fill('Saque <img src=x onerror=alert(1)>');
    await page.locator('button[type="submit"]', { hasText: 'Salvar Movimentação' }).click();
    await waitForStatus(page, 'Movimentação registrada!');
    assert.equal(await isOpen(page, 'movementModal'), false);
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 350,00', 'Banco: R$ 500,00']);
    assert.deepEqual(await transferRows(page), [
      ['20/05/2025', 'Saque <img src=x onerror=alert(1)>', 'Banco', 'Carteira', 'R$ 300,00'],
    ]);
    assert.equal(await page.locator('#movementsListContainer img').count(), 0, 'the description is text');
    const [stored] = (await storedState(page))['2025'].Maio.movements;
    assert.match(stored.id, /^mov-\d+$/);

    // Edit: a June date moves it to Junho with its id; the balances keep the transfer.
    await page.locator('#movements-accordion-trigger').click();
    await page.locator('#movementsListContainer button[title="Editar"]').click();
    assert.equal(await page.locator('#movementModalTitle').textContent(), 'Editar Movimentação');
    assert.equal(await page.locator('#movementAmount').inputValue(), '300,00');
    await page.locator('#movementDate').fill('2025-06-02');
    await page.locator('#movementDescription').fill('');
    await page.locator('button[type="submit"]', { hasText: 'Salvar Movimentação' }).click();
    await waitForStatus(page, 'Movimentação atualizada!');
    let saved = await storedState(page);
    assert.deepEqual(saved['2025'].Maio.movements, []);
    assert.deepEqual(saved['2025'].Junho.movements, [{ ...stored, date: '2025-06-02', description: '' }]);
    assert.equal(await page.locator('#movementsDisplaySection').isVisible(), false, 'no transfers left in May');
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 350,00', 'Banco: R$ 500,00']);

    // Delete it from June's table.
    await page.locator('#accordionTrigger').click();
    await page.locator('#monthsGrid .month-card', { hasText: 'Junho' }).click();
    // The picker folds up 100 ms later, moving the page: click below it only once it has.
    await page.waitForFunction(() => !document.getElementById('accordionContent').classList.contains('expanded'));
    await animationsDone(page);
    assert.deepEqual(await transferRows(page), [['02/06/2025', '_Sem descrição_', 'Banco', 'Carteira', 'R$ 300,00']]);
    await page.locator('#movements-accordion-trigger').click();
    await page.locator('#movementsListContainer button[title="Excluir"]').click();
    assert.equal(
      plain(await page.locator('#confirmationMessage').textContent()),
      'Tem certeza que deseja excluir a transferência de R$ 300,00? Ela ficará na Lixeira por 30 dias.',
    );
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Movimentação excluída com sucesso.');
    saved = await storedState(page);
    assert.deepEqual(saved['2025'].Junho.movements, []);
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco: R$ 800,00']);
    assert.deepEqual(watcher.problems, []);
  });

  test('refused transfers: the same account twice, amount 0, a single account; nothing is stored and the window stays', async (t) => {
    const { page, watcher } = await open(t, state());
    const submit = () => page.locator('button[type="submit"]', { hasText: 'Salvar Movimentação' }).click();
    const before = await storedState(page);

    await page.locator('#newMovementButton').click();
    await page.locator('#destinationAccount').selectOption('acc-1');
    await typeMoney(page, '#movementAmount', '10');
    await submit();
    assert.deepEqual(await waitForStatus(page, 'A conta de origem e destino não podem ser a mesma.'), {
      text: 'A conta de origem e destino não podem ser a mesma.',
      visible: true,
      error: true,
    });

    await page.locator('#destinationAccount').selectOption('acc-2');
    await typeMoney(page, '#movementAmount', '0');
    assert.equal(await page.locator('#movementAmount').inputValue(), '0');
    await submit();
    await waitForStatus(page, 'Preencha todos os campos com valores válidos.');
    assert.equal(await isOpen(page, 'movementModal'), true);
    assert.deepEqual(await storedState(page), before);
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 50,00', 'Banco: R$ 800,00']);
    assert.deepEqual(watcher.problems, []);
  });

  test('with one account both choices read "Cadastre 2 ou mais contas" and saving is refused', async (t) => {
    const { page } = await open(t, state({ settings: { accounts: [WALLET] } }));
    const before = await storedState(page);
    await page.locator('#newMovementButton').click();
    for (const selector of ['#sourceAccount', '#destinationAccount']) {
      assert.deepEqual(await choiceLabels(page, selector), ['Cadastre 2 ou mais contas (desativada)']);
    }
    await typeMoney(page, '#movementAmount', '10');
    const submit = () => page.locator('button[type="submit"]', { hasText: 'Salvar Movimentação' }).click();
    // The browser's check of the required choices stops the form first, in the page's words
    // and without the browser's own bubble...
    await page.locator('#sourceAccount').evaluate((select) => {
      select.addEventListener('invalid', (event) => {
        window.bubbleLeftToBrowser = !event.defaultPrevented;
      });
    });
    await submit();
    assert.equal(await page.locator('#sourceAccount').evaluate((select) => select.validity.valueMissing), true);
    await waitForStatus(page, 'Preencha todos os campos com valores válidos.');
    assert.equal(await page.evaluate(() => window.bubbleLeftToBrowser), false);
    assert.deepEqual(await storedState(page), before);
    // ...and past that check the save refuses it too.
    await page.locator('#movementForm').evaluate((form) => {
      form.noValidate = true;
    });
    await submit();
    await waitForStatus(page, 'Preencha todos os campos com valores válidos.');
    assert.equal(await isOpen(page, 'movementModal'), true);
    assert.deepEqual(await storedState(page), before);
  });

  test('deleting an account leaves its transfers with "Conta Excluída"; the other side still counts', async (t) => {
    const may = {
      movements: [
        {
          id: 'mov-1',
          sourceAccountId: 'acc-2',
          destinationAccountId: 'acc-1',
          amount: 100,
          date: '2025-05-10',
          description: 'Troco',
        },
      ],
    };
    const { page, watcher } = await open(t, state({ may }));
    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 150,00', 'Banco: R$ 700,00']);

    await page.locator('#manageAccountsButton').click();
    await listButton(page, 'Banco', 'Excluir Conta').click();
    await page.locator('#confirmActionButton').click();
    await page.waitForFunction(() => document.querySelectorAll('#accountsListContainer .account-list-item').length === 1);
    await page.locator('#doneAccountsModal').click();

    assert.deepEqual(await balanceCards(page), ['Carteira: R$ 150,00']);
    assert.deepEqual(await transferRows(page), [['10/05/2025', 'Troco', '_Conta Excluída_', 'Carteira', 'R$ 100,00']]);
    const saved = await storedState(page);
    assert.deepEqual(saved['2025'].Maio.movements[0], { ...may.movements[0], sourceAccountId: null });
    assert.equal(saved['2025'].Maio.expenses[0].accountId, null, 'its bill is unlinked and kept');
    assert.equal(saved['2025'].Maio.expenses[0].amount, 200);

    await page.locator('#movements-accordion-trigger').click();
    await page.locator('#movementsListContainer button[title="Editar"]').click();
    assert.equal(
      await page.locator('#sourceAccount').evaluate((select) => select.selectedIndex),
      -1,
      'the deleted side is left unselected',
    );
    assert.deepEqual(watcher.problems, []);
  });
});

describe('looks', () => {
  test('the accounts window (add and edit mode), its delete question and the transfer window, in both themes', async (t) => {
    const may = {
      movements: [
        {
          id: 'mov-1',
          sourceAccountId: 'acc-gone',
          destinationAccountId: 'acc-1',
          amount: 100,
          date: '2025-05-10',
          description: '',
        },
      ],
    };
    const accounts = [
      WALLET,
      BANK,
      { id: 'acc-3', name: 'Poupança da Família Silva', type: 'savings', balance: 12345.67, yieldsEnabled: true },
    ];
    for (const theme of ['light', 'dark']) {
      const { page, watcher } = await open(t, state({ settings: { theme, accounts }, may }));
      await page.locator('#manageAccountsButton').click();
      await animationsDone(page);
      await saveScreenshot(page, `accounts-window-add-${theme}`);

      await listButton(page, 'Poupança', 'Editar Conta').click();
      assert.equal(await page.locator('#yieldsEnabled').isChecked(), true);
      await saveScreenshot(page, `accounts-window-edit-${theme}`);

      await listButton(page, 'Poupança', 'Excluir Conta').click();
      await animationsDone(page);
      await saveScreenshot(page, `accounts-delete-question-${theme}`);
      await page.locator('#cancelConfirmationButton').click();
      await page.locator('#doneAccountsModal').click();

      await page.locator('#newMovementButton').click();
      await typeMoney(page, '#movementAmount', '250');
      await page.locator('#movementDescription').fill('PIX para a reserva');
      await animationsDone(page);
      await saveScreenshot(page, `transfer-window-${theme}`);
      await page.keyboard.press('Escape');

      await page.locator('#movements-accordion-trigger').click();
      await page.clock.runFor(500);
      await animationsDone(page);
      mkdirSync(screenshotDir, { recursive: true });
      await page.locator('#movementsDisplaySection').screenshot({ path: join(screenshotDir, `transfers-table-${theme}.png`) });
      assert.deepEqual(watcher.problems, []);
    }
  });
});
