// Cards, debts, statements, early payment and amortization through the real main page in
// Chromium with its real IndexedDB: a card purchase in 10 installments through the form, in
// its months and in the statement viewer, paid and undone from the installment manager with
// the balance and the used limit following; several installments paid at once; an
// amortization and its deletion; an early payment; and screenshots of every window in both
// themes with eight-digit amounts. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { openRecordedApp, storedState, isOpen, animationsDone, waitForStatus } from './support/recorded-app.js';
import { viewMonth } from './support/month-picker.js';

const MONTHS = ['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho',
  'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'];

let harness;
before(async () => { harness = await startHarness(); });
after(async () => { await harness?.close(); });

// ---------------------------------------------------------------------------------------------
// Stored state: one bank account, one card, and optionally a debt of six installments of 100.

const BANK = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 2000 };
const CARD = { id: 'cc-1', name: 'Nubank', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 1500 };
const DEBT = {
  id: 'd1', description: 'Sofá', totalAmount: 600, totalInstallments: 6, installmentAmount: 100, purchaseDate: '2025-04-20',
  closingDay: 5, dueDay: 10, category: 'Compras Parceladas', interestType: 'none', interestRate: 0, creditCardId: 'cc-1',
};

function state({ settings = {}, withDebt = false, debt = DEBT, installmentAmount = 100 } = {}) {
  const year = Object.fromEntries(MONTHS.map((name) => [name, { income: [], expenses: [], movements: [] }]));
  if (withDebt) {
    for (let n = 1; n <= debt.totalInstallments; n += 1) {
      year[MONTHS[n + 3]].expenses.push({
        id: `i${n}`, debtId: debt.id, isFromInstallment: true, purchaseDate: debt.purchaseDate, installmentNumber: n,
        description: `${debt.description} (${n}/${debt.totalInstallments})`, amount: installmentAmount, date: `2025-${String(n + 4).padStart(2, '0')}-10`,
        category: 'Compras Parceladas', paymentStatus: 'Pendente', creditCardId: debt.creditCardId,
      });
    }
  }
  return {
    settings: {
      currentYear: 2025, theme: 'light', dataVersion: 2, hasSeenWelcome: true, balancesVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] }, accounts: [BANK], creditCards: [CARD],
      debts: withDebt ? [debt] : [], recurringExpenses: [],
      ...settings,
    },
    2025: year,
  };
}

// ---------------------------------------------------------------------------------------------
// Page helpers

const open = (t, stored, contextOptions) => openRecordedApp(t, harness, { stored, contextOptions });
const plain = (text) => text.replace(/\u00A0/g, ' ');
const bankBalance = async (page) => plain(await page.locator('#accountsDashboard .summary-card', { hasText: 'Banco' }).locator('p').last().textContent());

async function openDebtList(page) {
  const expanded = await page.locator('#debtListContainer').evaluate((el) => el.classList.contains('expanded'));
  if (!expanded) await page.locator('#debts-accordion-trigger').click();
  await page.locator('#debtListContainer .debt-item').first().waitFor();
}

async function typeMoney(page, selector, digits) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(digits);
}

async function showStatement(page, cardId) {
  await page.locator('#viewStatementsButton').click();
  await page.locator('#statementCardSelector').selectOption(cardId);
  return plain(await page.locator('#statementDetailsContainer').innerText());
}

const expenseDescriptions = (page) => page.locator('#expensesTable tbody tr td:first-child span.font-medium').allTextContents();

// ---------------------------------------------------------------------------------------------

describe('a card purchase', () => {
  test('10 installments through the form land in their months and statements; paying one moves the balance and frees limit; undo restores', async (t) => {
    const { page, watcher } = await open(t, state());
    await page.locator('#manageDebtsButton').click();
    assert.equal(await isOpen(page, 'debtModal'), true);
    await page.locator('#debtDescription').fill('Notebook <b>Pro</b>');
    await typeMoney(page, '#debtTotalAmount', '100000');
    await page.locator('#debtTotalInstallments').fill('10');
    await page.locator('#debtCreditCardSelect').selectOption('cc-1');
    assert.deepEqual([await page.locator('#debtClosingDay').inputValue(), await page.locator('#debtDueDay').inputValue()], ['5', '10']);
    await page.waitForFunction(() => document.getElementById('debtInstallmentAmountDisplay').value !== '');
    assert.equal(plain(await page.locator('#debtInstallmentAmountDisplay').inputValue()), 'R$ 100,00');
    await page.locator('#debtForm button[type="submit"]').click();
    await waitForStatus(page, 'Parcelamento adicionado!');
    assert.equal(await isOpen(page, 'debtModal'), false);

    // Bought on 20/05 after the closing day: due from 10/06/2025 to 10/03/2026, one per month.
    const stored = await storedState(page);
    const dates = [...MONTHS.flatMap((name) => stored['2025'][name].expenses), ...MONTHS.flatMap((name) => stored['2026']?.[name]?.expenses ?? [])]
      .map((entry) => entry.date);
    assert.deepEqual(dates, ['2025-06-10', '2025-07-10', '2025-08-10', '2025-09-10', '2025-10-10', '2025-11-10', '2025-12-10',
      '2026-01-10', '2026-02-10', '2026-03-10']);
    await viewMonth(page, 'Junho');
    assert.deepEqual(await expenseDescriptions(page), ['Notebook <b>Pro</b> (1/10)']);
    assert.equal(await page.locator('#expensesTable b').count(), 0, 'the description is text');

    let statement = await showStatement(page, 'cc-1');
    assert.match(statement, /Disponível\s+R\$ 500,00\s+Utilizado\s+R\$ 1\.000,00/);
    assert.match(statement, /Fatura Atual \(Vencimento\) 10\/06\/2025\s+Fecha em: 05\/06\/2025\s+Total: R\$ 100,00/);
    assert.match(statement, /Próxima Fatura \(Vencimento\) 10\/07\/2025/);
    assert.match(statement, /Parcela 1 de 10 \| Compra de R\$ 1\.000,00 em 20\/05\/2025/);
    await page.locator('#doneStatementViewerModal').click();

    // Pay the first installment from the manager.
    assert.equal(await bankBalance(page), 'R$ 2.000,00');
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    assert.equal(await isOpen(page, 'installmentManagerModal'), true);
    assert.equal(await page.locator('#installmentListContainer .installment-item').count(), 10);
    await page.locator('#installmentListContainer .installment-item').first().locator('button', { hasText: 'Pagar' }).click();
    assert.equal(await isOpen(page, 'installmentManagerModal'), false);
    assert.equal(await page.locator('#modalTitle').textContent(), 'Registrar Pagamento de Despesa');
    await page.locator('#paymentStatus').selectOption('Pago');
    await page.locator('#transactionAccount').selectOption(BANK.id);
    await page.locator('#saveTransactionButton').click();
    await waitForStatus(page, 'Transação atualizada!');
    assert.equal(await bankBalance(page), 'R$ 1.900,00');
    statement = await showStatement(page, 'cc-1');
    assert.match(statement, /Disponível\s+R\$ 600,00\s+Utilizado\s+R\$ 900,00/);
    assert.match(statement, /Fatura Atual \(Vencimento\) 10\/07\/2025/);
    await page.locator('#doneStatementViewerModal').click();

    // Undo it.
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    await page.locator('#installmentListContainer .installment-item.paid button', { hasText: 'Desfazer' }).click();
    await waitForStatus(page, 'Pagamento desfeito.');
    assert.equal(await bankBalance(page), 'R$ 2.000,00');
    const first = (await storedState(page))['2025'].Junho.expenses[0];
    assert.deepEqual([first.paymentStatus, first.accountId], ['Pendente', undefined]);
    assert.equal(await page.locator('#installmentListContainer .installment-item.paid').count(), 0);
    assert.deepEqual(watcher.problems, []);
  });

  test('"Pagar Selecionadas" pays three installments at once from one account', async (t) => {
    const { page, watcher } = await open(t, state({ withDebt: true }));
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    assert.equal(await page.locator('#paySelectedInstallmentsButton').isVisible(), false);
    for (const id of ['i2', 'i3', 'i4']) await page.locator(`#installmentListContainer .installment-checkbox[value="${id}"]`).check();
    await page.locator('#paySelectedInstallmentsButton').click();
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Pagar Parcelas Selecionadas');
    assert.match(plain(await page.locator('#confirmationMessage').innerText()), /Pagar 3 parcelas selecionadas, no total de R\$ 300,00\?/);
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, '3 parcelas pagas.');
    assert.equal(await bankBalance(page), 'R$ 1.700,00');
    const stored = await storedState(page);
    assert.deepEqual(['Maio', 'Junho', 'Julho', 'Agosto'].map((name) => stored['2025'][name].expenses[0].paymentStatus), ['Pendente', 'Pago', 'Pago', 'Pago']);
    assert.deepEqual(await page.locator('#installmentListContainer .installment-item.paid').count(), 3);
    assert.deepEqual(watcher.problems, []);
  });
});

describe('paying ahead', () => {
  test('an amortization lowers every pending installment; deleting its expense restores them', async (t) => {
    const { page, watcher } = await open(t, state({ withDebt: true }));
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).click();
    assert.equal(await isOpen(page, 'amortizationModal'), true);
    assert.equal(plain(await page.locator('#amortizationDebtInfo').innerText()), 'Sofá\nSaldo devedor: R$ 600,00 (6 parcelas).');
    await page.keyboard.type('30000');
    await page.locator('#amortizationAccount').selectOption(BANK.id);
    await page.locator('#confirmAmortizationButton').click();
    await waitForStatus(page, 'Amortização registrada e parcelas recalculadas!');
    assert.equal(await bankBalance(page), 'R$ 1.700,00');
    assert.match(plain(await page.locator('#debtListContainer .debt-item').innerText()), /Parcela:\s*R\$ 50,00/);
    let stored = await storedState(page);
    assert.deepEqual(MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses.find((entry) => entry.isFromInstallment).amount), [50, 50, 50, 50, 50, 50]);

    const row = page.locator('#expensesTable tbody tr', { hasText: 'Amortização' });
    await row.locator('button[title="Excluir"]').click();
    assert.match(await page.locator('#confirmationMessage').innerText(), /Tem certeza que deseja excluir esta amortização\?/);
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Amortização estornada e parcelas restauradas.');
    assert.equal(await bankBalance(page), 'R$ 2.000,00');
    stored = await storedState(page);
    assert.deepEqual(MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses.find((entry) => entry.isFromInstallment).amount), [100, 100, 100, 100, 100, 100]);
    assert.deepEqual(stored.settings.debts[0].amortizationHistory, []);
    assert.deepEqual(watcher.problems, []);
  });

  test('an early payment settles the last installments at a discount, recorded this month', async (t) => {
    const { page, watcher } = await open(t, state({ withDebt: true }));
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    await page.locator('#anticipateInstallmentsBtn').click();
    assert.equal(await isOpen(page, 'anticipatePaymentModal'), true);
    await page.locator('#anticipateNumInstallments').selectOption('3');
    await page.locator('#anticipateDiscountRate').fill('1');
    await page.locator('#calculateAnticipationButton').click();
    // Installments 4 to 6 are due in August, September and October: 3, 4 and 5 months ahead.
    const final = 100 / 1.01 ** 3 + 100 / 1.01 ** 4 + 100 / 1.01 ** 5;
    assert.equal(plain(await page.locator('#anticipateFinalAmount').textContent()), `R$ ${final.toFixed(2).replace('.', ',')}`);
    await page.locator('#anticipateDiscountRate').fill('2');
    assert.equal(await page.locator('#confirmAnticipationButton').isVisible(), false, 'a changed rate hides the stale figure');
    await page.locator('#anticipateDiscountRate').fill('1');
    await page.locator('#calculateAnticipationButton').click();
    await page.locator('#confirmAnticipationButton').click();
    await waitForStatus(page, 'Antecipação registrada com sucesso!');
    assert.equal(await isOpen(page, 'anticipatePaymentModal'), false);
    assert.equal(await isOpen(page, 'installmentManagerModal'), false);
    const stored = await storedState(page);
    assert.deepEqual(MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses[0].paymentStatus), ['Pendente', 'Pendente', 'Pendente', 'Pago', 'Pago', 'Pago']);
    const entry = stored['2025'].Maio.expenses.find((expense) => expense.description === 'Antecipação 3 parcela(s) - Sofá');
    assert.ok(Math.abs(entry.amount - final) < 1e-9);
    assert.equal(await bankBalance(page), 'R$ 2.000,00', 'no account moves');
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// Screenshots: every window with eight-digit amounts, in both themes and at the narrowest width.

describe('screenshots', () => {
  test('card window (both tabs), debt form, installment manager, statement viewer and both payment windows', async (t) => {
    const big = { ...DEBT, description: 'Apartamento na planta com varanda gourmet', totalAmount: 99999999.99, installmentAmount: 99999999.99 / 6 };
    const cards = [{ ...CARD, limit: 99999999.99, name: 'Nubank Ultravioleta Black' }, { id: 'cc-2', name: 'Inter', bank: '', lastFour: '5678', closingDay: 31, dueDay: 5 }];
    const windowFits = (page, id) => page.locator(`#${id} .modal-content`).evaluate((box) => {
      const rect = box.getBoundingClientRect();
      const overflowing = [...box.querySelectorAll('*')].filter((el) => el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX === 'visible' && el.clientWidth > 0);
      return rect.left >= 0 && rect.right <= window.innerWidth && overflowing.map((el) => el.id || el.className);
    });
    for (const [theme, width] of [['light', 1280], ['dark', 1280], ['light', 940]]) {
      const suffix = width === 1280 ? theme : `${theme}-${width}`;
      const { page, watcher } = await open(t, state({ withDebt: true, debt: big, installmentAmount: big.installmentAmount, settings: { theme, creditCards: cards } }),
        { viewport: { width, height: 800 } });
      const shoot = async (id, name) => {
        // A hover transition cancelled under the pointer rejects its promise: wait for the rest again.
        await animationsDone(page).catch(() => animationsDone(page));
        assert.deepEqual(await windowFits(page, id), [], `${name}: nothing spills out`);
        await saveScreenshot(page, `${name}-${suffix}`);
      };

      await page.locator('#manageCreditCardsButton').click();
      await shoot('manageCreditCardsModal', 'cards-list');
      await page.locator('#creditCardsListContainer button[title="Editar"]').first().click();
      await shoot('manageCreditCardsModal', 'cards-form');
      await page.locator('#doneCreditCardsModal').click();

      await page.locator('#manageDebtsButton').click();
      await page.locator('#debtDescription').fill(big.description);
      await typeMoney(page, '#debtTotalAmount', '9999999999');
      await page.locator('#debtTotalInstallments').fill('12');
      await page.locator('#debtInterestType').selectOption('compound');
      await page.locator('#debtInterestRate').fill('1.99');
      await page.locator('#debtCreditCardSelect').selectOption('cc-1');
      await page.waitForFunction(() => document.getElementById('debtInstallmentAmountDisplay').value !== '');
      await shoot('debtModal', 'debt-form');
      await page.locator('#cancelDebtModal').click();

      await openDebtList(page);
      await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
      await page.locator('#installmentListContainer .installment-checkbox').nth(1).check();
      await shoot('installmentManagerModal', 'installment-manager');
      await page.locator('#anticipateInstallmentsBtn').click();
      await page.locator('#anticipateDiscountRate').fill('1.5');
      await page.locator('#calculateAnticipationButton').click();
      await shoot('anticipatePaymentModal', 'early-payment');
      await page.locator('#cancelAnticipatePaymentModal').click();
      await page.locator('#doneInstallmentManagerModal').click();

      await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).click();
      await page.keyboard.type('1234567890');
      await shoot('amortizationModal', 'amortization');
      await page.locator('#cancelAmortizationModal').click();

      await showStatement(page, 'cc-1');
      await shoot('statementViewerModal', 'statement-viewer');
      await page.locator('#statementCardSelector').selectOption('cc-2');
      await shoot('statementViewerModal', 'statement-viewer-no-limit');
      assert.deepEqual(watcher.problems, []);
    }
  });
});
