// Cards, debts, statements, early payment and amortization through the real main page in
// Chromium with its real IndexedDB: a card purchase in 10 installments through the form, in
// its months and in the statement viewer, paid and undone from the installment manager with
// the balance and the used limit following; several installments paid at once; an
// amortization and its deletion; an early payment; the money adding up to the cent over a
// loan's life (edited, deleted, paid early from an account, amortized then un-paid, amortized
// to zero; the balance of every account compared before and after); the refusals of the money
// ceiling and of unreadable rates and dates; and screenshots of every window in both themes
// with eight-digit amounts. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { sharedRecordedApp, storedState, isOpen, waitForStatus } from './support/recorded-app.js';
import { bootFinished, animationsDone } from './support/open-app.js';
import { viewMonth } from './support/month-picker.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored state: one bank account, one card, and optionally a debt of six installments of 100.

const BANK = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 2000 };
const SAVINGS = { id: 'acc-2', name: 'Poupança', type: 'savings', balance: 500 };
const CARD = { id: 'cc-1', name: 'Nubank', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 1500 };
const DEBT = {
  id: 'd1',
  description: 'Sofá',
  totalAmount: 600,
  totalInstallments: 6,
  installmentAmount: 100,
  purchaseDate: '2025-04-20',
  closingDay: 5,
  dueDay: 10,
  category: 'Compras Parceladas',
  interestType: 'none',
  interestRate: 0,
  creditCardId: 'cc-1',
};

function state({ settings = {}, withDebt = false, debt = DEBT, installmentAmount = 100 } = {}) {
  const year = fullYear();
  if (withDebt) {
    for (let n = 1; n <= debt.totalInstallments; n += 1) {
      year[MONTHS[n + 3]].expenses.push({
        id: `i${n}`,
        debtId: debt.id,
        isFromInstallment: true,
        purchaseDate: debt.purchaseDate,
        installmentNumber: n,
        description: `${debt.description} (${n}/${debt.totalInstallments})`,
        amount: installmentAmount,
        date: `2025-${String(n + 4).padStart(2, '0')}-10`,
        category: 'Compras Parceladas',
        paymentStatus: 'Pendente',
        creditCardId: debt.creditCardId,
      });
    }
  }
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
      accounts: [BANK],
      creditCards: [CARD],
      debts: withDebt ? [debt] : [],
      recurringExpenses: [],
      ...settings,
    },
    2025: year,
  };
}

// ---------------------------------------------------------------------------------------------
// Page helpers

const openShared = sharedRecordedApp(() => harness);
const open = (t, stored, { viewport } = {}) => openShared(t, { stored, viewport });
const plain = (text) => text.replace(/\u00A0/g, ' ');
const accountBalance = async (page, name) =>
  plain(await page.locator('#accountsDashboard .summary-card', { hasText: name }).locator('p').last().textContent());
const bankBalance = (page) => accountBalance(page, 'Banco');
// Every account's balance as the dashboard shows it.
const balances = async (page) => ({
  Banco: await accountBalance(page, 'Banco'),
  Poupança: await accountBalance(page, 'Poupança'),
});

async function openDebtList(page) {
  const expanded = await page.locator('#debtListContainer').evaluate((el) => el.classList.contains('expanded'));
  if (!expanded) await page.locator('#debts-accordion-trigger').click();
  await page.locator('#debtListContainer .debt-item').first().waitFor();
}

// Types an amount key by key into an emptied money field, as a person types it ("1.000", "300,00").
async function typeMoney(page, selector, text) {
  await page.locator(selector).fill('');
  await page.locator(selector).pressSequentially(text);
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
    await typeMoney(page, '#debtTotalAmount', '1.000');
    await page.locator('#debtTotalInstallments').fill('10');
    await page.locator('#debtCreditCardSelect').selectOption('cc-1');
    assert.deepEqual(
      [await page.locator('#debtClosingDay').inputValue(), await page.locator('#debtDueDay').inputValue()],
      ['5', '10'],
    );
    await page.waitForFunction(() => document.getElementById('debtInstallmentAmountDisplay').value !== '');
    assert.equal(plain(await page.locator('#debtInstallmentAmountDisplay').inputValue()), 'R$ 100,00');
    await page.locator('#debtForm button[type="submit"]').click();
    await waitForStatus(page, 'Parcelamento adicionado!');
    assert.equal(await isOpen(page, 'debtModal'), false);

    // Bought on 20/05 after the closing day: due from 10/06/2025 to 10/03/2026, one per month.
    const stored = await storedState(page);
    const dates = [
      ...MONTHS.flatMap((name) => stored['2025'][name].expenses),
      ...MONTHS.flatMap((name) => stored['2026']?.[name]?.expenses ?? []),
    ].map((entry) => entry.date);
    assert.deepEqual(dates, [
      '2025-06-10',
      '2025-07-10',
      '2025-08-10',
      '2025-09-10',
      '2025-10-10',
      '2025-11-10',
      '2025-12-10',
      '2026-01-10',
      '2026-02-10',
      '2026-03-10',
    ]);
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
    for (const id of ['i2', 'i3', 'i4'])
      await page.locator(`#installmentListContainer .installment-checkbox[value="${id}"]`).check();
    await page.locator('#paySelectedInstallmentsButton').click();
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Pagar Parcelas Selecionadas');
    assert.match(
      plain(await page.locator('#confirmationMessage').innerText()),
      /Pagar 3 parcelas selecionadas, no total de R\$ 300,00\?/,
    );
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, '3 parcelas pagas.');
    assert.equal(await bankBalance(page), 'R$ 1.700,00');
    const stored = await storedState(page);
    assert.deepEqual(
      ['Maio', 'Junho', 'Julho', 'Agosto'].map((name) => stored['2025'][name].expenses[0].paymentStatus),
      ['Pendente', 'Pago', 'Pago', 'Pago'],
    );
    // Paid today, ahead of their due dates, and the day is recorded: the three carry the same one.
    const paidDays = ['Maio', 'Junho', 'Julho', 'Agosto'].map((name) => stored['2025'][name].expenses[0].paidDate);
    assert.equal(paidDays[0], undefined);
    assert.match(paidDays[1], /^2025-05-\d{2}$/);
    assert.deepEqual(paidDays.slice(2), [paidDays[1], paidDays[1]]);
    assert.deepEqual(await page.locator('#installmentListContainer .installment-item.paid').count(), 3);
    // Undone from the manager, one goes back to pending and loses its paid day.
    await page.locator('#installmentListContainer .installment-item.paid button', { hasText: 'Desfazer' }).first().click();
    await waitForStatus(page, 'Pagamento desfeito.');
    const unpaid = (await storedState(page))['2025'].Junho.expenses[0];
    assert.deepEqual([unpaid.paymentStatus, 'paidDate' in unpaid], ['Pendente', false]);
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
    await page.keyboard.type('300');
    await page.locator('#amortizationAccount').selectOption(BANK.id);
    await page.locator('#confirmAmortizationButton').click();
    await waitForStatus(page, 'Amortização registrada e parcelas recalculadas!');
    assert.equal(await bankBalance(page), 'R$ 1.700,00');
    assert.match(plain(await page.locator('#debtListContainer .debt-item').innerText()), /Parcela:\s*R\$ 50,00/);
    let stored = await storedState(page);
    assert.deepEqual(
      MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses.find((entry) => entry.isFromInstallment).amount),
      [50, 50, 50, 50, 50, 50],
    );

    const row = page.locator('#expensesTable tbody tr', { hasText: 'Amortização' });
    await row.locator('button[title="Excluir"]').click();
    assert.match(await page.locator('#confirmationMessage').innerText(), /Tem certeza que deseja excluir esta amortização\?/);
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Amortização estornada e parcelas restauradas.');
    assert.equal(await bankBalance(page), 'R$ 2.000,00');
    stored = await storedState(page);
    assert.deepEqual(
      MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses.find((entry) => entry.isFromInstallment).amount),
      [100, 100, 100, 100, 100, 100],
    );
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
    assert.deepEqual(
      MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses[0].paymentStatus),
      ['Pendente', 'Pendente', 'Pendente', 'Pago', 'Pago', 'Pago'],
    );
    const entry = stored['2025'].Maio.expenses.find((expense) => expense.description === 'Antecipação 3 parcela(s) - Sofá');
    // The discounted amount leaves the account offered first (no installment was paid yet: the first account).
    assert.equal(entry.amount, Math.round(final * 100) / 100);
    assert.equal(entry.accountId, BANK.id);
    assert.equal(
      await bankBalance(page),
      `R$ ${(2000 - Math.round(final * 100) / 100)
        .toFixed(2)
        .replace('.', ',')
        .replace(/^(\d)(\d{3})/, '$1.$2')}`,
    );

    // Each settled installment records the day it was paid: today, the early payment's date.
    const today = entry.date;
    assert.deepEqual(
      MONTHS.slice(4, 10).map((name) => stored['2025'][name].expenses[0].paidDate),
      [undefined, undefined, undefined, today, today, today],
    );
    // "Data Quitação": the third installment's due date while it and the two before are pending.
    // The debt list is drawn again when the page is idle: wait for the day it should show.
    const settlementShows = (day) =>
      page.waitForFunction(
        (text) => document.getElementById('debtListContainer').innerText.replace(/\s+/g, ' ').includes(`Data Quitação: ${text}`),
        day,
      );
    await settlementShows('10/07/2025');

    // The last three settled early too: the debt was settled today, not on 10/10/2025.
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    await page.locator('#anticipateInstallmentsBtn').click();
    await page.locator('#anticipateNumInstallments').selectOption('3');
    await page.locator('#anticipateDiscountRate').fill('1');
    await page.locator('#calculateAnticipationButton').click();
    await page.locator('#confirmAnticipationButton').click();
    await waitForStatus(page, 'Antecipação registrada com sucesso!');
    await settlementShows(today.split('-').reverse().join('/'));

    // Undone, the three are pending again without a paid date, and the settlement day is July's again.
    await page.locator('#statusBar').getByRole('button', { name: 'Desfazer' }).click();
    await settlementShows('10/07/2025');
    const undone = await storedState(page);
    assert.deepEqual(
      MONTHS.slice(4, 7).map((name) => [
        undone['2025'][name].expenses[0].paymentStatus,
        'paidDate' in undone['2025'][name].expenses[0],
      ]),
      [
        ['Pendente', false],
        ['Pendente', false],
        ['Pendente', false],
      ],
    );
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// The money always adds up: a loan kept for a few months, every account's balance compared to
// the cent before and after each step. Figures are worked out by hand in the comments.

// A boleto loan of 1.200,00 in 12 installments of 100, due on the 10th from January 2025, with
// `paid` of them paid from the bank. Two accounts: Banco 2000 and Poupança 500.
function loanState({ paid = 0 } = {}) {
  const amounts = Array(12).fill(100);
  const total = 1200;
  const loan = {
    id: 'loan',
    description: 'Empréstimo',
    totalAmount: total,
    totalInstallments: amounts.length,
    installmentAmount: amounts[0],
    purchaseDate: '2024-12-20',
    closingDay: 10,
    dueDay: 10,
    category: 'Compras Parceladas',
    interestType: 'none',
    interestRate: 0,
    creditCardId: null,
  };
  const data = state({ settings: { accounts: [BANK, SAVINGS], debts: [loan] } });
  amounts.forEach((amount, index) => {
    data['2025'][MONTHS[index]].expenses.push({
      id: `l${index + 1}`,
      debtId: 'loan',
      isFromInstallment: true,
      purchaseDate: loan.purchaseDate,
      installmentNumber: index + 1,
      description: `Empréstimo (${index + 1}/${amounts.length})`,
      amount,
      date: `2025-${String(index + 1).padStart(2, '0')}-10`,
      category: 'Compras Parceladas',
      paymentStatus: index < paid ? 'Pago' : 'Pendente',
      creditCardId: null,
      ...(index < paid ? { accountId: BANK.id, tags: [] } : {}),
    });
  });
  return data;
}

const installmentsIn = (stored, debtId) =>
  MONTHS.flatMap((name) => stored['2025'][name].expenses)
    .filter((entry) => entry.debtId === debtId && entry.isFromInstallment)
    .sort((a, b) => a.installmentNumber - b.installmentNumber);
const summary = (entry) => `${entry.installmentNumber} ${entry.amount} ${entry.paymentStatus} ${entry.accountId ?? '-'}`;
const debtCard = async (page) => plain(await page.locator('#debtListContainer .debt-item').innerText());

async function payFromManager(page, ids, accountId) {
  await openDebtList(page);
  await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
  for (const id of ids) await page.locator(`#installmentListContainer .installment-checkbox[value="${id}"]`).check();
  await page.locator('#paySelectedInstallmentsButton').click();
  await page.locator('#paySelectedAccount').selectOption(accountId);
  await page.locator('#confirmActionButton').click();
  await waitForStatus(page, ids.length === 1 ? '1 parcela paga.' : `${ids.length} parcelas pagas.`);
  await page.locator('#doneInstallmentManagerModal').click();
}

describe('the money always adds up', () => {
  test('a loan paid for three months, then edited: the description keeps everything; the count asks and keeps the paid ones', async (t) => {
    const { page, watcher } = await open(t, loanState());
    await payFromManager(page, ['l1', 'l2', 'l3'], BANK.id);
    const paidBefore = installmentsIn(await storedState(page), 'loan').slice(0, 3);
    assert.deepEqual(paidBefore.map(summary), ['1 100 Pago acc-1', '2 100 Pago acc-1', '3 100 Pago acc-1']);
    // 2000 - 3 × 100.
    const expectedBalances = { Banco: 'R$ 1.700,00', Poupança: 'R$ 500,00' };
    assert.deepEqual(await balances(page), expectedBalances);

    // [what is changed in the form, question asked?, pending installments after (number amount), Saldo Devedor]
    const STEPS = [
      // Only the description: nothing asked, nothing generated again.
      [{ description: 'Empréstimo Caixa' }, null, [4, 5, 6, 7, 8, 9, 10, 11, 12].map((n) => `${n} 100`), 'R$ 900,00'],
      // 12 → 6: 1200 - 300 paid = 900 over installments 4 to 6.
      [{ count: '6' }, 'Este parcelamento já tem 3 parcelas pagas (R$ 300,00).', ['4 300', '5 300', '6 300'], 'R$ 900,00'],
      // 6 → 7 and 1.000,00: 1000 - 300 = 700 over 4 to 7, 175 each.
      [
        { count: '7', total: '1000' },
        'Serão geradas de novo 4 parcelas pendentes com os novos dados, somando R$ 700,00 (cada uma de R$ 175,00)',
        ['4 175', '5 175', '6 175', '7 175'],
        'R$ 700,00',
      ],
    ];
    for (const [change, question, pendingAfter, owed] of STEPS) {
      const label = JSON.stringify(change);
      await openDebtList(page);
      await page.locator('#debtListContainer .debt-item button[title="Editar"]').click();
      if (change.description) await page.locator('#debtDescription').fill(change.description);
      if (change.count) await page.locator('#debtTotalInstallments').fill(change.count);
      if (change.total) await typeMoney(page, '#debtTotalAmount', change.total);
      await page.locator('#debtForm button[type="submit"]').click();
      if (question) {
        await page.locator('#confirmationModal').waitFor({ state: 'visible' });
        assert.equal(await page.locator('#confirmationTitle').textContent(), 'Alterar Parcelamento', label);
        const text = plain(await page.locator('#confirmationMessage').innerText());
        assert.ok(text.includes(question), `${label}: ${text}`);
        assert.ok(text.includes('as parcelas pagas mantêm suas datas, contas e valores'), label);
        await page.locator('#confirmActionButton').click();
      }
      await waitForStatus(page, 'Parcelamento atualizado!');
      const installments = installmentsIn(await storedState(page), 'loan');
      assert.deepEqual(installments.slice(0, 3), paidBefore, `${label}: paid ones kept as they were, texts included`);
      assert.deepEqual(
        installments.slice(3).map((entry) => `${entry.installmentNumber} ${entry.amount}`),
        pendingAfter,
        label,
      );
      assert.ok(
        installments
          .slice(3)
          .every((entry) => entry.paymentStatus === 'Pendente' && entry.description.startsWith('Empréstimo Caixa (')),
        label,
      );
      assert.deepEqual(await balances(page), expectedBalances, `${label}: balances unchanged`);
      assert.match(await debtCard(page), new RegExp(`Saldo Devedor: ${owed.replace('$', '\\$')}`), label);
    }
    assert.deepEqual(watcher.problems, []);
  });

  test('deleting a loan with paid installments keeps them as ordinary expenses: no balance moves', async (t) => {
    const { page, watcher } = await open(t, loanState({ paid: 3 }));
    const before = await balances(page);
    assert.deepEqual(before, { Banco: 'R$ 1.700,00', Poupança: 'R$ 500,00' });
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button[title="Excluir"]').click();
    assert.equal(
      plain(await page.locator('#confirmationMessage').innerText()).replace(/\n+/g, ' '),
      'Tem certeza que deseja excluir "Empréstimo"? As 9 parcelas pendentes (R$ 900,00) serão removidas. ' +
        'As 3 parcelas pagas (R$ 300,00) continuam nas despesas como gastos comuns, sem vínculo com o parcelamento: os saldos das contas não mudam.',
    );
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Parcelamento excluído; o que já foi pago continua nas despesas.');
    assert.deepEqual(await balances(page), before);
    const stored = await storedState(page);
    const left = MONTHS.flatMap((name) => stored['2025'][name].expenses);
    assert.deepEqual(
      left.map(
        (entry) =>
          `${entry.description} ${entry.amount} ${entry.paymentStatus} ${entry.accountId} ${entry.debtId} ${entry.isFromInstallment}`,
      ),
      [1, 2, 3].map((n) => `Empréstimo (${n}/12) 100 Pago acc-1 undefined false`),
    );
    assert.deepEqual(stored.settings.debts, []);
    await viewMonth(page, 'Março');
    assert.deepEqual(await expenseDescriptions(page), ['Empréstimo (3/12)'], 'still in its month, as an expense');
    assert.deepEqual(watcher.problems, []);
  });

  test('an early payment is taken from the chosen account; the settled installments leave nothing pending', async (t) => {
    const { page, watcher } = await open(t, loanState({ paid: 4 }));
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    await page.locator('#anticipateInstallmentsBtn').click();
    assert.equal(await page.locator('#anticipateAccount').inputValue(), BANK.id, 'the account that paid the loan is offered');
    await page.locator('#anticipateAccount').selectOption(SAVINGS.id);
    await page.locator('#anticipateNumInstallments').selectOption('2');
    await page.locator('#anticipateDiscountRate').fill('2,5');
    await page.locator('#calculateAnticipationButton').click();
    // Installments 11 and 12, due in November and December: 6 and 7 months ahead at 2,5 % a month.
    // 100 / 1,025^6 = 86,2297; 100 / 1,025^7 = 84,1265; together 170,3562 → 170,36.
    assert.equal(plain(await page.locator('#anticipateFinalAmount').textContent()), 'R$ 170,36');
    await page.locator('#confirmAnticipationButton').click();
    await waitForStatus(page, 'Antecipação registrada com sucesso!');
    // Banco: 2000 - 4 × 100; Poupança: 500 - 170,36.
    assert.deepEqual(await balances(page), { Banco: 'R$ 1.600,00', Poupança: 'R$ 329,64' });
    const stored = await storedState(page);
    assert.deepEqual(installmentsIn(stored, 'loan').slice(10).map(summary), ['11 100 Pago -', '12 100 Pago -']);
    // 12 - 4 paid - 2 settled = 6 pending of 100.
    assert.match(await debtCard(page), /Saldo Devedor: R\$ 600,00/);
    assert.deepEqual(watcher.problems, []);
  });

  test('amortized, then an installment paid: the amortization cannot be deleted until that payment is undone', async (t) => {
    const { page, watcher } = await open(t, state({ withDebt: true, settings: { accounts: [BANK, SAVINGS] } }));
    await openDebtList(page);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).click();
    await page.keyboard.type('300');
    await page.locator('#amortizationAccount').selectOption(BANK.id);
    await page.locator('#confirmAmortizationButton').click();
    await waitForStatus(page, 'Amortização registrada e parcelas recalculadas!');
    await payFromManager(page, ['i1'], SAVINGS.id);

    // [step, its status message, balances after, amounts of installments 1 to 6]
    const STEPS = [
      [
        'delete',
        'Não é possível excluir esta amortização: a parcela 1, reduzida por ela, já foi paga. Desfaça esse pagamento antes de excluí-la.',
        { Banco: 'R$ 1.700,00', Poupança: 'R$ 450,00' },
        [50, 50, 50, 50, 50, 50],
      ],
      ['undo', 'Pagamento desfeito.', { Banco: 'R$ 1.700,00', Poupança: 'R$ 500,00' }, [50, 50, 50, 50, 50, 50]],
      [
        'delete',
        'Amortização estornada e parcelas restauradas.',
        { Banco: 'R$ 2.000,00', Poupança: 'R$ 500,00' },
        [100, 100, 100, 100, 100, 100],
      ],
    ];
    for (const [step, message, expectedBalances, amounts] of STEPS) {
      if (step === 'delete') {
        await page.locator('#expensesTable tbody tr', { hasText: 'Amortização' }).locator('button[title="Excluir"]').click();
        await page.locator('#confirmActionButton').click();
      } else {
        await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
        await page.locator('#installmentListContainer .installment-item.paid button', { hasText: 'Desfazer' }).click();
      }
      await waitForStatus(page, message);
      if (step === 'undo') await page.locator('#doneInstallmentManagerModal').click();
      assert.deepEqual(await balances(page), expectedBalances, step);
      assert.deepEqual(
        installmentsIn(await storedState(page), 'd1').map((entry) => entry.amount),
        amounts,
        step,
      );
    }
    assert.deepEqual(watcher.problems, []);
  });

  test('1.000,00 in 3 through the form adds up to the cent; amortized to zero it is settled', async (t) => {
    const { page, watcher } = await open(
      t,
      state({ settings: { accounts: [BANK, SAVINGS], creditCards: [{ ...CARD, limit: 5000 }] } }),
    );
    await page.locator('#manageDebtsButton').click();
    await page.locator('#debtDescription').fill('Geladeira');
    await typeMoney(page, '#debtTotalAmount', '1.000');
    await page.locator('#debtTotalInstallments').fill('3');
    await page.locator('#debtCreditCardSelect').selectOption('cc-1');
    await page.waitForFunction(() => document.getElementById('debtInstallmentAmountDisplay').value !== '');
    assert.equal(plain(await page.locator('#debtInstallmentAmountDisplay').inputValue()), 'R$ 333,33 (última R$ 333,34)');
    await page.locator('#debtForm button[type="submit"]').click();
    await waitForStatus(page, 'Parcelamento adicionado!');
    const debtId = (await storedState(page)).settings.debts[0].id;
    assert.deepEqual(
      installmentsIn(await storedState(page), debtId).map((entry) => entry.amount),
      [333.33, 333.33, 333.34],
    );
    await openDebtList(page);
    assert.match(await debtCard(page), /Saldo Devedor: R\$ 1\.000,00/);
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    assert.equal(
      plain(await page.locator('#installmentManagerSubtitle').textContent()),
      'R$ 333,33 x 3 parcelas (última R$ 333,34)',
    );
    await page.locator('#doneInstallmentManagerModal').click();

    await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).click();
    assert.equal(
      plain(await page.locator('#amortizationDebtInfo').innerText()),
      'Geladeira\nSaldo devedor: R$ 1.000,00 (3 parcelas).',
    );
    await page.keyboard.type('1000');
    await page.locator('#amortizationAccount').selectOption(SAVINGS.id);
    await page.locator('#confirmAmortizationButton').click();
    await waitForStatus(page, 'Amortização registrada e parcelas recalculadas!');
    // Poupança: 500 - 1000.
    assert.deepEqual(await balances(page), { Banco: 'R$ 2.000,00', Poupança: '-R$ 500,00' });
    const card = await debtCard(page);
    assert.match(card, /Pagas: 3\/3/);
    assert.match(card, /Próximo Venc\.: Quitada!/);
    assert.match(card, /Saldo Devedor: R\$ 0,00/);
    assert.equal(await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).count(), 0);
    assert.deepEqual(
      installmentsIn(await storedState(page), debtId).map((entry) => `${entry.amount} ${entry.paymentStatus}`),
      ['0 Pago', '0 Pago', '0 Pago'],
    );
    await page.locator('#debtListContainer .debt-item button', { hasText: 'Detalhes' }).click();
    assert.equal(await page.locator('#installmentListContainer .installment-checkbox').count(), 0, 'nothing pending to select');
    assert.equal(await page.locator('#anticipateInstallmentsBtn').count(), 0);
    assert.equal(await page.locator('#installmentListContainer', { hasText: 'Quitada por amortização' }).count(), 1);
    assert.deepEqual(watcher.problems, []);
  });

  test('amounts above the ceiling, unreadable rates and impossible dates are refused with their messages', async (t) => {
    const { page, watcher } = await open(t, state({ settings: { accounts: [BANK, SAVINGS] } }));
    // [form, how to fill it, message]
    const REFUSALS = [
      [
        'card limit',
        async () => {
          await page.locator('#manageCreditCardsButton').click();
          await page.locator('#tabAddCard').click();
          await page.locator('#creditCardName').fill('Visa');
          await page.locator('#creditCardLastFour').fill('4321');
          await typeMoney(page, '#creditCardLimit', '1.000.000.000.000,00');
          await page.locator('#creditCardClosingDay').fill('5');
          await page.locator('#creditCardDueDay').fill('10');
          await page.locator('#saveCreditCardButton').click();
        },
        'Valor acima do limite permitido (R$ 999.999.999.999,99).',
      ],
      [
        'debt total',
        async () => {
          await openDebtForm(page, { total: '1000000000000', count: '2' });
          await page.locator('#debtForm button[type="submit"]').click();
        },
        'Valor acima do limite permitido (R$ 999.999.999.999,99).',
      ],
      [
        'debt rate',
        async () => {
          await openDebtForm(page, { total: '1.000,00', count: '12' });
          await page.locator('#debtInterestType').selectOption('compound');
          await page.locator('#debtInterestRate').fill('2,5%');
          await page.locator('#debtForm button[type="submit"]').click();
        },
        'Número inválido. Use apenas algarismos e a vírgula para os decimais (ex.: 2,5).',
      ],
      [
        'first due date',
        async () => {
          await openDebtForm(page, { total: '1.000,00', count: '12' });
          await page.locator('#debtPaymentType').selectOption('boleto');
          await page.locator('#debtFirstDueDate').fill('');
          await page.locator('#debtFirstDueDate').click();
          await page.keyboard.type('31022025');
          await page.locator('#debtForm button[type="submit"]').click();
        },
        'Data inválida em "Data do Primeiro Vencimento": use dia/mês/ano (DD/MM/AAAA), ex.: 05/12/2026.',
      ],
    ];
    for (const [name, fill, message] of REFUSALS) {
      // A reload cuts what the page still fetches (its icon, the CDI rate): let it finish first.
      await page.waitForLoadState('networkidle');
      await page.reload();
      await bootFinished(page);
      await fill();
      const bar = await waitForStatus(page, message);
      assert.equal(bar.error, true, name);
    }
    assert.deepEqual((await storedState(page)).settings.creditCards, [CARD], 'nothing stored');
    assert.deepEqual((await storedState(page)).settings.debts, []);

    // A comma rate is read as the save reads it: 1.000,00 at 1,99 % over 12 is 94,5015 a month,
    // 1134,02 in all, so eleven of 94,50 and a last of 94,52.
    await page.waitForLoadState('networkidle');
    await page.reload();
    await bootFinished(page);
    await openDebtForm(page, { total: '1.000,00', count: '12' });
    await page.locator('#debtInterestType').selectOption('compound');
    await page.locator('#debtInterestRate').fill('1,99');
    await page.waitForFunction(() => document.getElementById('debtInstallmentAmountDisplay').value.includes('94,50'));
    assert.equal(plain(await page.locator('#debtInstallmentAmountDisplay').inputValue()), 'R$ 94,50 (última R$ 94,52)');
    await page.locator('#debtForm button[type="submit"]').click();
    await waitForStatus(page, 'Parcelamento adicionado!');
    const [debt] = (await storedState(page)).settings.debts;
    assert.deepEqual([debt.interestRate, debt.installmentAmount], [1.99, 94.5]);
    assert.deepEqual(watcher.problems, []);
  });
});

async function openDebtForm(page, { total, count }) {
  await page.locator('#manageDebtsButton').click();
  await page.locator('#debtDescription').fill('Compra');
  await typeMoney(page, '#debtTotalAmount', total);
  await page.locator('#debtTotalInstallments').fill(count);
  await page.locator('#debtCreditCardSelect').selectOption('cc-1');
}

// ---------------------------------------------------------------------------------------------
// Screenshots: every window with eight-digit amounts, in both themes and at the narrowest width.

describe('screenshots', () => {
  test('card window (both tabs), debt form, installment manager, statement viewer and both payment windows', async (t) => {
    const big = {
      ...DEBT,
      description: 'Apartamento na planta com varanda gourmet',
      totalAmount: 99999999.99,
      installmentAmount: 99999999.99 / 6,
    };
    const cards = [
      { ...CARD, limit: 99999999.99, name: 'Nubank Ultravioleta Black' },
      { id: 'cc-2', name: 'Inter', bank: '', lastFour: '5678', closingDay: 31, dueDay: 5 },
    ];
    const windowFits = (page, id) =>
      page.locator(`#${id} .modal-content`).evaluate((box) => {
        const rect = box.getBoundingClientRect();
        const overflowing = [...box.querySelectorAll('*')].filter(
          (el) => el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX === 'visible' && el.clientWidth > 0,
        );
        return rect.left >= 0 && rect.right <= window.innerWidth && overflowing.map((el) => el.id || el.className);
      });
    for (const [theme, width] of [
      ['light', 1280],
      ['dark', 1280],
      ['light', 940],
    ]) {
      const suffix = width === 1280 ? theme : `${theme}-${width}`;
      const { page, watcher } = await open(
        t,
        state({ withDebt: true, debt: big, installmentAmount: big.installmentAmount, settings: { theme, creditCards: cards } }),
        { viewport: { width, height: 800 } },
      );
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
      await typeMoney(page, '#debtTotalAmount', '99.999.999,99');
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
      await page.keyboard.type('12.345.678,90');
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
