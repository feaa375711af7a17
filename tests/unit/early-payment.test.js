// Early payment and amortization: the present-value figures, which installments are settled,
// the 0,001 rule of an amortization and its spread in cents, and on the real main page both
// windows with the stale calculation hidden, the registration (the early payment from an
// account), failed saves taken back, an amortization down to zero that settles the debt, and
// the reversal of an amortization through the deletion of its expense (only the latest one,
// and only while the installments it lowered are unpaid).
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { getAllInstallmentsForDebt } from '../../src/js/data/debts.js';
import { calculateAccountBalance } from '../../src/js/data/accounts.js';
import { usedCardLimit } from '../../src/js/rules/cardLimit.js';
import { confirmDeleteTransactionHandler } from '../../src/js/data/transactions.js';
import { toggleInstallmentPayment } from '../../src/js/data/installmentManager.js';
import { deleteDebt } from '../../src/js/data/debtForm.js';
import {
  PAYMENT_MESSAGES,
  amortizationPlan,
  anticipationFigures,
  lastPendingInstallments,
  monthsAhead,
} from '../../src/js/rules/earlyPayment.js';
import {
  openAnticipatePaymentModal,
  handleCalculateAnticipation,
  confirmAndRegisterAnticipation,
  openAmortizationModal,
  handleConfirmAmortization,
  setupDebtPaymentListeners,
} from '../../src/js/data/debtPayments.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors, SAVE_WITHOUT_DATABASE } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-20T10:00:00');
const TODAY = '2025-05-20';
const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));
const installment = (n, date, amount = 100, paymentStatus = 'Pendente') => ({
  id: `i${n}`,
  debtId: 'd1',
  isFromInstallment: true,
  installmentNumber: n,
  date,
  amount,
  paymentStatus,
  creditCardId: 'cc-1',
  description: `Celular (${n}/6)`,
});

describe('figures', () => {
  test('early payment: present value month by month, from the last pending installment backwards', () => {
    const three = [installment(1, '2025-06-10'), installment(2, '2025-07-10'), installment(3, '2025-08-01')];
    const figures = anticipationFigures(three, 3, 1, TODAY);
    assert.ok(Math.abs(figures.final - (100 / 1.01 + 100 / 1.01 ** 2 + 100 / 1.01 ** 3)) < 1e-9);
    assert.equal(Math.round(figures.final * 100) / 100, 294.1);
    assert.equal(figures.nominal, 300);
    assert.equal(Math.round(figures.discount * 100) / 100, 5.9);

    const dueNowOrLate = [installment(1, '2025-03-01'), installment(2, '2025-05-31')];
    assert.equal(anticipationFigures(dueNowOrLate, 2, 5, TODAY).final, 200, 'due this month or overdue: full amount');

    const five = [1, 2, 3, 4, 5].map((n) => installment(n, `2025-0${n + 4}-10`, 100, n === 1 ? 'Pago' : 'Pendente'));
    assert.deepEqual(
      lastPendingInstallments(five, 2).map((entry) => entry.id),
      ['i4', 'i5'],
    );
    assert.deepEqual(
      lastPendingInstallments(five, 9).map((entry) => entry.id),
      ['i2', 'i3', 'i4', 'i5'],
    );

    for (const rate of [0, -1, Number.NaN])
      assert.deepEqual(anticipationFigures(three, 1, rate, TODAY), { refusal: 'Insira uma taxa de juros válida.' });
    assert.deepEqual(
      [['2025-05-01'], ['2026-01-31'], ['2024-12-31']].map(([date]) => monthsAhead(date, TODAY)),
      [0, 8, 0],
    );
  });

  test('amortization: what remains spread evenly; the whole balance accepted; a cent above refused', () => {
    const debt = { installmentAmount: 100 };
    const six = [1, 2, 3, 4, 5, 6].map((n) => installment(n, '2025-06-10'));
    const withPaid = [installment(0, '2025-04-10', 100, 'Pago'), ...six];
    const CASES = [
      [300, 300, [50, 50, 50, 50, 50, 50]],
      [600, 600, [0, 0, 0, 0, 0, 0]],
      // 600 - 123,46 = 476,54 over 6: five of 79,42 and 79,44.
      [123.456, 123.46, [79.42, 79.42, 79.42, 79.42, 79.42, 79.44]],
    ];
    for (const [amount, amortized, newAmounts] of CASES) {
      const plan = amortizationPlan(debt, withPaid, amount);
      assert.deepEqual(
        {
          amount: plan.amount,
          newAmounts: plan.newAmounts,
          newInstallmentAmount: plan.newInstallmentAmount,
          pendingCount: plan.pending.length,
        },
        { amount: amortized, newAmounts, newInstallmentAmount: newAmounts[0], pendingCount: 6 },
        String(amount),
      );
    }
    assert.deepEqual(amortizationPlan(debt, six, 600.01), {
      refusal: 'O valor R$\u00a0600,01 é maior que o saldo devedor (R$\u00a0600,00).',
    });
    // The balance is what the pending installments add up to, not their count times one of
    // them: 1000 in 3 (333,33 + 333,33 + 333,34) can be amortized by 1000,00 but not 1000,01.
    const thirds = [333.33, 333.33, 333.34].map((amount, index) => installment(index + 1, '2025-06-10', amount));
    assert.deepEqual(amortizationPlan({ installmentAmount: 333.33 }, thirds, 1000).newAmounts, [0, 0, 0]);
    assert.deepEqual(amortizationPlan({ installmentAmount: 333.33 }, thirds, 1000.01), {
      refusal: 'O valor R$\u00a01.000,01 é maior que o saldo devedor (R$\u00a01.000,00).',
    });
    // Older data with unrounded installments (1000 / 3 each) still sums to 1000,00.
    const unrounded = [1, 2, 3].map((n) => installment(n, '2025-06-10', 1000 / 3));
    assert.deepEqual(amortizationPlan({ installmentAmount: 1000 / 3 }, unrounded, 100).newAmounts, [300, 300, 300]);
    for (const amount of [0, -5, Number.NaN])
      assert.deepEqual(amortizationPlan(debt, six, amount), { refusal: PAYMENT_MESSAGES.amountNotPositive });
  });
});

// ---------------------------------------------------------------------------------------------
// The windows

function stateWithDebt() {
  const data = {
    settings: {
      currentYear: 2025,
      accounts: [{ id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 }],
      creditCards: [{ id: 'cc-1', name: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 5000 }],
      debts: [
        {
          id: 'd1',
          description: 'Celular <b>Novo</b>',
          totalAmount: 600,
          totalInstallments: 6,
          installmentAmount: 100,
          purchaseDate: '2025-04-01',
          closingDay: 5,
          dueDay: 10,
          category: 'Compras Parceladas',
          interestType: 'none',
          interestRate: 0,
          creditCardId: 'cc-1',
        },
      ],
      categories: { income: [], expense: ['Compras Parceladas'] },
      recurringExpenses: [],
    },
    2025: emptyYear(),
  };
  for (let n = 1; n <= 6; n += 1)
    data[2025][months[n + 3]].expenses.push(installment(n, `2025-${String(n + 4).padStart(2, '0')}-10`));
  return data;
}

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupDebtPaymentListeners();
  state.setAppData(stateWithDebt());
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusText = () => ui.statusBar.textContent;
const isShown = (element) => element.style.display === 'flex';
const visible = (element) => !element.classList.contains('hidden');
const statuses = () =>
  getAllInstallmentsForDebt('d1')
    .map((entry) => (entry.paymentStatus === 'Pendente' ? '-' : 'P'))
    .join('');
const change = (element, value, eventName) => {
  element.value = value;
  element.dispatchEvent(new Event(eventName));
};

describe('early payment window', () => {
  test('calculate, a change hides the stale figure, confirm settles the last N and records the discounted total', async (t) => {
    ui.installmentManagerModalEl.style.display = 'flex';
    openAnticipatePaymentModal('d1');
    assert.ok(isShown(ui.anticipatePaymentModalEl));
    assert.equal(ui.anticipateDebtTitle.textContent, 'Celular <b>Novo</b>');
    assert.deepEqual(
      [...ui.anticipateNumInstallments.options].map((option) => option.textContent),
      ['1 parcela', '2 parcelas', '3 parcelas', '4 parcelas', '5 parcelas', '6 parcelas'],
    );
    assert.equal(ui.anticipateNumInstallments.value, '6');
    assert.ok(!visible(ui.anticipateResultContainer) && !visible(ui.confirmAnticipationButton));

    handleCalculateAnticipation();
    assert.equal(statusText(), 'Insira uma taxa de juros válida.');
    assert.ok(!visible(ui.confirmAnticipationButton));

    change(ui.anticipateNumInstallments, '3', 'change');
    change(ui.anticipateDiscountRate, '1%', 'input');
    handleCalculateAnticipation();
    assert.equal(statusText(), 'Número inválido. Use apenas algarismos e a vírgula para os decimais (ex.: 2,5).');
    change(ui.anticipateDiscountRate, '1,0', 'input');
    handleCalculateAnticipation();
    const expected = 100 / 1.01 ** 3 + 100 / 1.01 ** 4 + 100 / 1.01 ** 5; // installments 4 to 6, due August to October
    assert.equal(ui.anticipateAccount.value, 'acc-1', 'the only account is offered first');
    assert.ok(Math.abs(state.currentAnticipationCalculatedAmount - expected) < 1e-9);
    assert.equal(ui.anticipateOriginalAmount.textContent.replace(/\u00a0/g, ' '), 'R$ 300,00');
    assert.ok(visible(ui.anticipateResultContainer) && visible(ui.confirmAnticipationButton));

    // Changing the count after calculating hides the figure; confirming it anyway is refused.
    change(ui.anticipateNumInstallments, '2', 'change');
    assert.ok(!visible(ui.anticipateResultContainer) && !visible(ui.confirmAnticipationButton));
    await confirmAndRegisterAnticipation();
    assert.equal(statusText(), 'Erro: Valor final da antecipação é inválido. Recalcule.');
    assert.equal(statuses(), '------');
    change(ui.anticipateNumInstallments, '3', 'change');
    handleCalculateAnticipation();
    change(ui.anticipateDiscountRate, '2', 'input');
    assert.ok(!visible(ui.confirmAnticipationButton), 'a change of the rate hides it too');
    change(ui.anticipateDiscountRate, '1,0', 'input');
    handleCalculateAnticipation();

    // A failed save changes nothing and keeps the window.
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    const before = structuredClone(state.appData);
    await assert.rejects(confirmAndRegisterAnticipation());
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData, before);
    assert.ok(isShown(ui.anticipatePaymentModalEl));

    resetDatabase();
    change(ui.anticipateAccount, '', 'change');
    await confirmAndRegisterAnticipation();
    assert.equal(statusText(), 'Selecione a conta de onde o valor será debitado.');
    assert.equal(statuses(), '------');
    change(ui.anticipateAccount, 'acc-1', 'change');
    await confirmAndRegisterAnticipation();
    assert.equal(statusText(), 'Antecipação registrada com sucesso!');
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => entry.paymentStatus),
      ['Pendente', 'Pendente', 'Pendente', 'Pago', 'Pago', 'Pago'],
    );
    assert.ok(
      getAllInstallmentsForDebt('d1').every((entry) => !('accountId' in entry)),
      'the money leaves once, through the entry',
    );
    const [entry] = state.appData[2025].Maio.expenses.filter((expense) => !expense.isFromInstallment);
    // 97,0590 + 96,0980 + 95,1466 = 288,3036: 288,30 leaves the account.
    assert.deepEqual(
      { ...entry, id: 'x' },
      {
        id: 'x',
        description: 'Antecipação 3 parcela(s) - Celular <b>Novo</b>',
        amount: 288.3,
        date: TODAY,
        category: 'Compras Parceladas',
        paymentStatus: 'Pago',
        accountId: 'acc-1',
        isFromInstallment: false,
        isRecurring: false,
      },
    );
    assert.equal(calculateAccountBalance('acc-1'), 711.7);
    assert.equal(usedCardLimit(state.appData, 'cc-1'), 300, 'the settled installments give the limit back');
    assert.ok(!isShown(ui.anticipatePaymentModalEl) && !isShown(ui.installmentManagerModalEl));
    assert.equal((await loadAppData())[2025].Outubro.expenses[0].paymentStatus, 'Pago');
  });

  async function anticipateLastThree() {
    openAnticipatePaymentModal('d1');
    change(ui.anticipateNumInstallments, '3', 'change');
    change(ui.anticipateDiscountRate, '1', 'input');
    handleCalculateAnticipation();
    await confirmAndRegisterAnticipation();
    assert.equal(statusText(), 'Antecipação registrada com sucesso!');
    return state.appData[2025].Maio.expenses.find((expense) => !expense.isFromInstallment);
  }

  test('the installments an early payment settled come back only with its deletion, which returns the money', async () => {
    const entry = await anticipateLastThree();
    assert.equal(calculateAccountBalance('acc-1'), 711.7);
    await toggleInstallmentPayment('i6', 'd1', 'isUnpay');
    assert.equal(statusText(), 'Esta parcela foi quitada por uma antecipação: para desfazer, exclua a antecipação.');
    assert.equal(statuses(), '---PPP');

    confirmDeleteTransactionHandler('expense', 'Maio', 2025, entry.id);
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir esta antecipação?Atenção: as 3 parcelas quitadas por ela voltarão a ficar pendentes.',
    );
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Antecipação excluída: as parcelas quitadas por ela voltaram a ficar pendentes.');
    assert.deepEqual(state.appData, stateWithDebt(), 'as before the early payment, markers included');
    assert.equal(calculateAccountBalance('acc-1'), 1000);
    assert.deepEqual((await loadAppData())[2025].Outubro.expenses, stateWithDebt()[2025].Outubro.expenses);
  });

  test('deleting a debt paid early: its settled installments go, the early payment stays; the balance does not move', async () => {
    const entry = await anticipateLastThree();
    await deleteDebt('d1');
    const left = months.flatMap((name) => state.appData[2025][name].expenses);
    assert.deepEqual(
      left.map((expense) => expense.id),
      [entry.id],
    );
    assert.equal(calculateAccountBalance('acc-1'), 711.7);
  });

  test('a debt with nothing pending does not open the window', () => {
    for (const entry of getAllInstallmentsForDebt('d1')) entry.paymentStatus = 'Pago';
    openAnticipatePaymentModal('d1');
    assert.equal(statusText(), 'Não há parcelas pendentes para antecipar.');
    assert.ok(!isShown(ui.anticipatePaymentModalEl));
  });
});

describe('amortization window', () => {
  async function amortize(amountText, accountId = 'acc-1') {
    openAmortizationModal('d1');
    ui.amortizationAmount.value = amountText;
    ui.amortizationAccount.value = accountId;
    await handleConfirmAmortization();
  }

  test('opens with the balance; refuses bad input; registers 300 over 6 × 100 as 6 × 50 from the account', async () => {
    getAllInstallmentsForDebt('d1')[0].paymentStatus = 'Pago';
    openAmortizationModal('d1');
    assert.ok(isShown(ui.amortizationModalEl));
    assert.equal(
      ui.amortizationDebtInfo.textContent.replace(/\u00a0/g, ' '),
      'Celular <b>Novo</b>Saldo devedor: R$ 500,00 (5 parcelas).',
    );
    assert.deepEqual(
      [...ui.amortizationAccount.options].map((option) => option.textContent),
      ['Selecione uma conta...', 'Banco'],
    );
    getAllInstallmentsForDebt('d1')[0].paymentStatus = 'Pendente';

    const REFUSED = [
      ['300,00', '', 'Selecione a conta de onde o valor será debitado.'],
      ['0,00', 'acc-1', 'O valor da amortização deve ser positivo.'],
      ['600,01', 'acc-1', 'O valor R$\u00a0600,01 é maior que o saldo devedor (R$\u00a0600,00).'],
      ['1.000.000.000.000,00', 'acc-1', 'Valor acima do limite permitido (R$ 999.999.999.999,99).'],
    ];
    for (const [amount, account, message] of REFUSED) {
      await amortize(amount, account);
      assert.equal(statusText(), message);
      assert.ok(isShown(ui.amortizationModalEl));
    }
    assert.deepEqual(state.appData, stateWithDebt());

    await amortize('300,00');
    assert.equal(statusText(), 'Amortização registrada e parcelas recalculadas!');
    assert.ok(!isShown(ui.amortizationModalEl));
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => entry.amount),
      [50, 50, 50, 50, 50, 50],
    );
    const debt = state.appData.settings.debts[0];
    assert.equal(debt.installmentAmount, 50);
    assert.equal(calculateAccountBalance('acc-1'), 700);
    const [entry] = state.appData[2025].Maio.expenses.filter((expense) => expense.isAmortization);
    assert.deepEqual(
      { ...entry, id: 'x' },
      {
        id: 'x',
        description: 'Amortização: "Celular <b>Novo</b>"',
        amount: 300,
        date: TODAY,
        category: 'Compras Parceladas',
        paymentStatus: 'Pago',
        accountId: 'acc-1',
        debtId: 'd1',
        isAmortization: true,
      },
    );
    assert.deepEqual(debt.amortizationHistory, [
      {
        expenseId: entry.id,
        amount: 300,
        date: TODAY,
        previousInstallmentAmount: 100,
        affectedInstallments: [1, 2, 3, 4, 5, 6].map((n) => ({ id: `i${n}`, amount: 100 })),
        settledInstallmentIds: [],
      },
    ]);
    assert.deepEqual((await loadAppData()).settings.debts[0].amortizationHistory, debt.amortizationHistory);

    // The whole remaining balance settles the debt: nothing is left pending, not even at R$ 0,00.
    await amortize('300,00');
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => `${entry.amount} ${entry.paymentStatus}`),
      Array(6).fill('0 Pago'),
    );
    assert.equal(calculateAccountBalance('acc-1'), 400);
    const [, second] = state.appData[2025].Maio.expenses.filter((expense) => expense.isAmortization);
    assert.ok(
      getAllInstallmentsForDebt('d1').every((entry) => entry.settledByAmortization === second.id && !('accountId' in entry)),
    );

    // Deleting that amortization brings the six back, pending at 50.
    confirmDeleteTransactionHandler('expense', 'Maio', 2025, second.id);
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Amortização estornada e parcelas restauradas.');
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map(
        (entry) => `${entry.amount} ${entry.paymentStatus} ${'settledByAmortization' in entry}`,
      ),
      Array(6).fill('50 Pendente false'),
    );
    assert.equal(calculateAccountBalance('acc-1'), 700);
  });

  test('a debt amortized to zero, then deleted: the settled installments go, the amortization stays; the balance does not move', async () => {
    await amortize('600,00');
    assert.equal(calculateAccountBalance('acc-1'), 400);
    await deleteDebt('d1');
    assert.equal(calculateAccountBalance('acc-1'), 400);
    const left = months.flatMap((name) => state.appData[2025][name].expenses);
    assert.deepEqual(
      left.map((entry) => `${entry.description} ${entry.amount} ${entry.accountId} ${entry.debtId} ${entry.isAmortization}`),
      ['Amortização: "Celular <b>Novo</b>" 600 acc-1 undefined undefined'],
    );
  });

  test('an amortization whose lowered installments were paid since cannot be deleted until they are unpaid', async () => {
    await amortize('300,00');
    const [entry] = state.appData[2025].Maio.expenses.filter((expense) => expense.isAmortization);
    for (const paid of getAllInstallmentsForDebt('d1').slice(0, 2))
      Object.assign(paid, { paymentStatus: 'Pago', accountId: 'acc-1' });
    const before = structuredClone(state.appData);
    confirmDeleteTransactionHandler('expense', 'Maio', 2025, entry.id);
    await state.currentConfirmAction();
    assert.equal(
      statusText(),
      'Não é possível excluir esta amortização: as parcelas 1 e 2, reduzidas por ela, já foram pagas. Desfaça esses pagamentos antes de excluí-la.',
    );
    assert.deepEqual(state.appData, before, 'nothing changes: the paid ones keep their 50');

    getAllInstallmentsForDebt('d1')[1].paymentStatus = 'Pendente';
    confirmDeleteTransactionHandler('expense', 'Maio', 2025, entry.id);
    await state.currentConfirmAction();
    assert.equal(
      statusText(),
      'Não é possível excluir esta amortização: a parcela 1, reduzida por ela, já foi paga. Desfaça esse pagamento antes de excluí-la.',
    );
  });

  test('a failed save takes the amortization back; deleting amortizations reverses them newest first only', async (t) => {
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    await assert.rejects(amortize('300,00'));
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData, stateWithDebt());
    assert.ok(isShown(ui.amortizationModalEl));
    assert.equal(ui.amortizationAmount.value, '300,00');

    resetDatabase();
    await handleConfirmAmortization();
    await amortize('60,00'); // 300 left over 6 -> 40 each
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => entry.amount),
      [40, 40, 40, 40, 40, 40],
    );
    const [older, newer] = state.appData[2025].Maio.expenses.filter((expense) => expense.isAmortization);

    confirmDeleteTransactionHandler('expense', 'Maio', 2025, older.id);
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Erro: Apenas a última amortização pode ser excluída para manter a integridade dos cálculos.');
    assert.equal(state.appData.settings.debts[0].amortizationHistory.length, 2);

    confirmDeleteTransactionHandler('expense', 'Maio', 2025, newer.id);
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Amortização estornada e parcelas restauradas.');
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => entry.amount),
      [50, 50, 50, 50, 50, 50],
    );
    confirmDeleteTransactionHandler('expense', 'Maio', 2025, older.id);
    await state.currentConfirmAction();
    assert.deepEqual(
      getAllInstallmentsForDebt('d1').map((entry) => entry.amount),
      [100, 100, 100, 100, 100, 100],
    );
    assert.equal(state.appData.settings.debts[0].installmentAmount, 100);
    assert.deepEqual(state.appData.settings.debts[0].amortizationHistory, []);
    assert.equal(calculateAccountBalance('acc-1'), 1000);
  });
});
