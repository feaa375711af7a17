// Debts and their schedules: due dates of card purchases and boletos (with the short-month
// rule), installments in cents that add up, the refusals of the debt form, how an edit keeps
// what was paid, and on the real main page the form with its live figure, the card limit
// check, save, edit (details only; the schedule, after a question), delete that keeps what
// was paid, failed saves taken back, and the installment manager (pay, undo, "Pagar
// Selecionadas", a debt changed elsewhere).
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { getAllInstallmentsForDebt, calculateTotalLiabilities } from '../../src/js/data/debts.js';
import { calculateAccountBalance } from '../../src/js/data/accounts.js';
import {
  DEBT_MESSAGES,
  MAX_INSTALLMENTS,
  boletoDueDates,
  boletoFirstDueDate,
  buildDebtPlan,
  planDebtEdit,
  scheduleAmounts,
} from '../../src/js/rules/debtSchedule.js';
import { cardDueDates } from '../../src/js/rules/cardCycle.js';
import { splitInCents } from '../../src/js/rules/cents.js';
import { DECIMAL_FORMAT_MESSAGE, MONEY_LIMIT_MESSAGE } from '../../src/js/ui/utils.js';
import { openDebtModal, handleSaveDebt, handleDeleteDebt, setupDebtInstallmentPreview } from '../../src/js/data/debtForm.js';
import {
  openInstallmentManager,
  setupInstallmentManagerListeners,
  toggleInstallmentPayment,
} from '../../src/js/data/installmentManager.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors, SAVE_WITHOUT_DATABASE } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-20T10:00:00');
const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));

// ---------------------------------------------------------------------------------------------
// Schedules

describe('schedules', () => {
  test('card and boleto due dates', () => {
    const CASES = [
      // [label, dates, expected]
      ['closing 5, due 10, bought the 4th', cardDueDates('2025-03-04', 5, 10, 1), ['2025-03-10']],
      ['closing 5, due 10, bought on the closing day', cardDueDates('2025-03-05', 5, 10, 1), ['2025-04-10']],
      ['closing 28, due 5, bought the 10th', cardDueDates('2025-03-10', 28, 5, 1), ['2025-04-05']],
      ['closing 28, due 5, bought on the closing day', cardDueDates('2025-03-28', 28, 5, 1), ['2025-05-05']],
      ['closing 5, due 10, bought on 31/01', cardDueDates('2025-01-31', 5, 10, 3), ['2025-02-10', '2025-03-10', '2025-04-10']],
      ['year rollover', cardDueDates('2025-11-20', 5, 10, 3), ['2025-12-10', '2026-01-10', '2026-02-10']],
      ['boleto from 15/02', boletoDueDates('2025-02-15', 3), ['2025-02-15', '2025-03-15', '2025-04-15']],
      // A card due on the 31st: February gets its last day, March its 31st; nothing rolls into the next month.
      [
        'card due 31 across February',
        cardDueDates('2025-01-10', 25, 31, 4),
        ['2025-01-31', '2025-02-28', '2025-03-31', '2025-04-30'],
      ],
      ['card due 30 in a leap February', cardDueDates('2024-01-26', 25, 30, 2), ['2024-02-29', '2024-03-30']],
      // The closing day 31 closes on 28/02: a purchase on that day goes to the next statement.
      ['closing 31 falls on the last day of February', cardDueDates('2025-02-28', 31, 10, 1), ['2025-04-10']],
      ['closing 31, bought the day before February closes', cardDueDates('2025-02-27', 31, 10, 1), ['2025-03-10']],
      ['boleto first due on 31/01', boletoDueDates('2025-01-31', 4), ['2025-01-31', '2025-02-28', '2025-03-31', '2025-04-30']],
      ['no valid date, no schedule', cardDueDates('2025-02-30', 5, 10, 2), []],
    ];
    for (const [label, dates, expected] of CASES) assert.deepEqual(dates, expected, label);
  });

  test("a boleto's first due date is found again from its pending installments, whatever the paid ones say", () => {
    const installment = (number, date, paymentStatus = 'Pendente') => ({ installmentNumber: number, date, paymentStatus });
    const CASES = [
      // [label, debt, installments, expected]
      ['nothing paid', { dueDay: 15 }, [installment(1, '2025-02-15'), installment(2, '2025-03-15')], '2025-02-15'],
      [
        'the first paid early, on another day',
        { dueDay: 15 },
        [installment(2, '2025-03-15'), installment(1, '2025-02-10', 'Pago')],
        '2025-02-15',
      ],
      [
        'the first paid late, in the next month',
        { dueDay: 15 },
        [installment(1, '2025-03-02', 'Pago'), installment(2, '2025-03-15')],
        '2025-02-15',
      ],
      // Due on the 31st: the pending one in February lies on the 28th, the schedule still starts on 31/01.
      [
        'due day 31, pending from February',
        { dueDay: 31 },
        [installment(1, '2025-02-03', 'Conciliado'), installment(2, '2025-02-28')],
        '2025-01-31',
      ],
      [
        'across the year',
        { dueDay: 10 },
        [installment(3, '2026-01-10'), installment(1, '2025-11-12', 'Pago'), installment(2, '2025-12-09', 'Pago')],
        '2025-11-10',
      ],
      [
        "no due day stored: the pending one's day",
        {},
        [installment(1, '2025-03-02', 'Pago'), installment(2, '2025-03-20')],
        '2025-02-20',
      ],
      [
        "everything paid: the first one's date",
        { dueDay: 15 },
        [installment(2, '2025-03-14', 'Pago'), installment(1, '2025-02-14', 'Pago')],
        '2025-02-14',
      ],
      ['no readable date', { dueDay: 15 }, [installment(1, '15/02/2025')], ''],
    ];
    for (const [label, debt, installments, expected] of CASES)
      assert.equal(boletoFirstDueDate(debt, installments), expected, label);
  });

  test("due day 31 across a year: twelve installments, one in each month, on the 31st or the month's last day", () => {
    for (const dates of [boletoDueDates('2025-01-31', 12), cardDueDates('2024-12-31', 31, 31, 12)]) {
      assert.equal(dates.length, 12);
      assert.deepEqual(
        dates.map((date) => date.slice(0, 7)),
        months.map((_, index) => `2025-${String(index + 1).padStart(2, '0')}`),
      );
      for (const date of dates) {
        const [year, month, day] = date.split('-').map(Number);
        assert.equal(day, Math.min(31, new Date(Date.UTC(year, month, 0)).getUTCDate()), date);
      }
    }
  });

  test('the debt plan: amounts, stored days and the refusals of bad input', () => {
    const cards = [
      { id: 'cc-1', name: 'Nubank', closingDay: 5, dueDay: 10, limit: 1000 },
      { id: 'cc-2', name: 'Sem dias', closingDay: null, dueDay: 10 },
    ];
    const form = {
      id: 'd1',
      description: ' Celular ',
      totalText: '1.200,00',
      installmentsText: '12',
      purchaseDate: '2025-03-04',
      category: 'Compras Parceladas',
      interestType: 'none',
      rateText: '',
      paymentType: 'credit-card',
      cardId: 'cc-1',
      firstDueDate: '',
    };
    const plan = buildDebtPlan(form, cards);
    assert.deepEqual(plan.debt, {
      id: 'd1',
      description: 'Celular',
      totalAmount: 1200,
      totalInstallments: 12,
      installmentAmount: 100,
      purchaseDate: '2025-03-04',
      closingDay: 5,
      dueDay: 10,
      category: 'Compras Parceladas',
      interestType: 'none',
      interestRate: 0,
      creditCardId: 'cc-1',
    });
    assert.deepEqual([plan.dueDates[0], plan.dueDates[11]], ['2025-03-10', '2026-02-10']);

    const boleto = buildDebtPlan(
      {
        ...form,
        paymentType: 'boleto',
        firstDueDate: '2025-02-15',
        interestType: 'compound',
        rateText: '2',
        totalText: '1.000,00',
      },
      cards,
    );
    assert.deepEqual(
      [boleto.debt.closingDay, boleto.debt.dueDay, boleto.debt.creditCardId, boleto.debt.interestRate],
      [15, 15, null, 2],
    );
    assert.equal(Math.round(boleto.debt.installmentAmount * 100) / 100, 94.56);
    assert.equal(
      buildDebtPlan({ ...form, interestType: 'compound', rateText: '0' }, cards).debt.installmentAmount,
      100,
      'Price at 0 % splits evenly',
    );

    const REFUSED = [
      [{ description: '   ' }, DEBT_MESSAGES.descriptionRequired],
      [{ totalText: '0,00' }, 'O valor da compra deve ser maior que zero.'],
      [{ totalText: '' }, DEBT_MESSAGES.invalidTotal],
      [{ installmentsText: '0' }, DEBT_MESSAGES.invalidInstallments],
      [{ installmentsText: '2.5' }, DEBT_MESSAGES.invalidInstallments],
      [{ installmentsText: String(MAX_INSTALLMENTS + 1) }, DEBT_MESSAGES.invalidInstallments],
      [{ interestType: 'compound', rateText: '-1' }, DEBT_MESSAGES.invalidRate],
      [{ interestType: 'compound', rateText: '2,5%' }, DECIMAL_FORMAT_MESSAGE],
      [{ interestType: 'compound', rateText: '1,9,9' }, DECIMAL_FORMAT_MESSAGE],
      [{ totalText: '1.000.000.000.000,00' }, MONEY_LIMIT_MESSAGE],
      // 999 bi at 10 % a month over 12 months costs more than the ceiling in installments.
      [{ totalText: '999.999.999.999,99', interestType: 'compound', rateText: '10' }, MONEY_LIMIT_MESSAGE],
      [{ purchaseDate: '' }, DEBT_MESSAGES.invalidPurchaseDate],
      [{ cardId: '' }, 'Selecione um cartão válido com os dados completos.'],
      [{ cardId: 'cc-gone' }, DEBT_MESSAGES.invalidCard],
      [{ cardId: 'cc-2' }, DEBT_MESSAGES.invalidCard],
      [{ paymentType: 'boleto', firstDueDate: '' }, "Para boletos, a 'Data do Primeiro Vencimento' é obrigatória."],
      [{ paymentType: 'boleto', firstDueDate: '', firstDueDateUnreadable: true }, "A 'Data do Primeiro Vencimento' é inválida."],
      [{ paymentType: 'boleto', firstDueDate: '2025-02-31' }, DEBT_MESSAGES.invalidFirstDueDate],
    ];
    for (const [change, message] of REFUSED)
      assert.deepEqual(buildDebtPlan({ ...form, ...change }, cards), { refusal: message }, JSON.stringify(change));
    assert.equal(buildDebtPlan({ ...form, installmentsText: String(MAX_INSTALLMENTS) }, cards).dueDates.length, MAX_INSTALLMENTS);

    // The decimal comma is the rate's decimal mark: "1,99" is 1,99 % a month, never 199 %.
    const RATES = [
      ['1,99', 1.99],
      ['1.99', 1.99],
      ['2,5', 2.5],
      ['', 0],
    ];
    for (const [rateText, rate] of RATES) {
      assert.equal(buildDebtPlan({ ...form, interestType: 'compound', rateText }, cards).debt.interestRate, rate, rateText);
    }
  });

  test('installments in cents add up exactly to the total, or to the Price total', () => {
    // [total, count, interest, rate, expected amounts]. 1000 at 2 % over 12: 94,5596 a month,
    // 1134,7152 in all, so 1134,72 = 11 × 94,56 + 94,56.
    const CASES = [
      [1000, 3, 'none', 0, [333.33, 333.33, 333.34]],
      [1200, 12, 'none', 0, Array(12).fill(100)],
      [100, 7, 'none', 0, [14.29, 14.29, 14.29, 14.29, 14.29, 14.29, 14.26]],
      [1000, 12, 'compound', 2, Array(12).fill(94.56)],
      // 500 at 1,5 % over 4: 129,7224 a month, 518,89 in all = 3 × 129,72 + 129,73.
      [500, 4, 'compound', 1.5, [129.72, 129.72, 129.72, 129.73]],
      [0.02, 4, 'none', 0, [0, 0, 0, 0.02]],
      // 2077,50 at 1 % in one: 2098,275, half a cent rounded up however the product falls in binary.
      [2077.5, 1, 'compound', 1, [2098.28]],
      // The largest amount the app takes keeps every cent, whole or split.
      [999999999999.99, 1, 'none', 0, [999999999999.99]],
      [99999999999.99, 3, 'none', 0, [33333333333.33, 33333333333.33, 33333333333.33]],
    ];
    for (const [totalAmount, totalInstallments, interestType, interestRate, expected] of CASES) {
      const amounts = scheduleAmounts({ totalAmount, totalInstallments, interestType, interestRate });
      assert.deepEqual(amounts, expected, `${totalAmount} in ${totalInstallments}`);
    }
    // A share that would leave the last one below zero is rounded down: 2 cents in 4.
    assert.deepEqual(splitInCents(0.02, 4, 0.005), [0, 0, 0, 0.02]);
  });
});

describe('editing a debt with a history', () => {
  const CARDS = [{ id: 'cc-1', name: 'Nubank', closingDay: 5, dueDay: 10, limit: 0 }];
  // 1200 in 12 on the card, bought 2025-03-04: due 2025-03-10 to 2026-02-10.
  const FORM = {
    id: 'd1',
    description: 'Celular',
    totalText: '1.200,00',
    installmentsText: '12',
    purchaseDate: '2025-03-04',
    category: 'Compras Parceladas',
    interestType: 'none',
    rateText: '',
    paymentType: 'credit-card',
    cardId: 'cc-1',
    firstDueDate: '',
  };
  const stored = { ...buildDebtPlan(FORM, CARDS).debt, amortizationHistory: [] };
  const installments = (paidCount) =>
    Array.from({ length: 12 }, (_, index) => ({
      id: `i${index + 1}`,
      installmentNumber: index + 1,
      amount: 100,
      date: buildDebtPlan(FORM, CARDS).dueDates[index],
      paymentStatus: index < paidCount ? 'Pago' : 'Pendente',
      ...(index < paidCount ? { accountId: 'acc-1' } : {}),
    }));
  let counter = 0;
  const newId = () => `n${(counter += 1)}`;
  const edit = (change, { paid = 3, amortizations = [] } = {}) =>
    planDebtEdit(stored, buildDebtPlan({ ...FORM, ...change }, CARDS), installments(paid), amortizations, { newId });

  test('description or category only: nothing is generated again; the pending installments take the new texts', () => {
    const plan = edit({ description: 'Celular Novo', category: 'Moradia' });
    assert.equal(plan.kind, 'details');
    assert.deepEqual({ ...plan.debt }, { ...stored, description: 'Celular Novo', category: 'Moradia' });
    assert.deepEqual(
      plan.renamed.map(({ installment, description }) => `${installment.id} ${description}`),
      [4, 5, 6, 7, 8, 9, 10, 11, 12].map((n) => `i${n} Celular Novo (${n}/12)`),
    );
  });

  test('a schedule change keeps what was paid and spreads the rest over the new pending installments', () => {
    // [change, paid count, amortized, expected pending: number amount date, ...]
    const CASES = [
      // 12 → 6 with 3 paid (300): 900 left over installments 4 to 6.
      [{ installmentsText: '6' }, 3, 0, ['4 300 2025-06-10', '5 300 2025-07-10', '6 300 2025-08-10']],
      // 1200 → 1000 in 4 with 3 paid: 700 left in installment 4.
      [{ totalText: '1.000,00', installmentsText: '4' }, 3, 0, ['4 700 2025-06-10']],
      // 1000 in 6 with 2 paid and 50 amortized: 750 over 4, in cents.
      [
        { totalText: '1.000,00', installmentsText: '6' },
        2,
        50,
        ['3 187.5 2025-05-10', '4 187.5 2025-06-10', '5 187.5 2025-07-10', '6 187.5 2025-08-10'],
      ],
      // A purchase date one month later moves the pending ones: 4 to 12 from 2025-07-10; 1000 left over 9.
      [
        { purchaseDate: '2025-04-04', totalText: '1.300,00' },
        3,
        0,
        [4, 5, 6, 7, 8, 9, 10, 11, 12].map(
          (n, index) =>
            `${n} ${index < 8 ? 111.11 : 111.12} ${['2025-07-10', '2025-08-10', '2025-09-10', '2025-10-10', '2025-11-10', '2025-12-10', '2026-01-10', '2026-02-10', '2026-03-10'][index]}`,
        ),
      ],
      // Nothing paid: the whole schedule again, without a question.
      [
        { installmentsText: '3', totalText: '1.000,00' },
        0,
        0,
        ['1 333.33 2025-03-10', '2 333.33 2025-04-10', '3 333.34 2025-05-10'],
      ],
    ];
    for (const [change, paid, amortized, expected] of CASES) {
      const amortizations = amortized > 0 ? [{ id: 'am', amount: amortized, isAmortization: true }] : [];
      const plan = edit(change, { paid, amortizations });
      const label = JSON.stringify(change);
      assert.equal(plan.kind, 'schedule', label);
      assert.deepEqual(
        plan.entries.map((entry) => `${entry.installmentNumber} ${entry.amount} ${entry.date}`),
        expected,
        label,
      );
      assert.deepEqual(
        plan.removed.map((entry) => entry.id),
        installments(paid)
          .slice(paid)
          .map((entry) => entry.id),
        label,
      );
      assert.equal(plan.hasHistory, paid > 0 || amortized > 0, label);
      const payable = plan.debt.totalAmount;
      const paidAndPending = plan.paidTotal + amortized + plan.entries.reduce((sum, entry) => sum + entry.amount, 0);
      assert.equal(Math.round(paidAndPending * 100), Math.round(payable * 100), `${label}: the money adds up`);
      assert.equal(plan.debt.installmentAmount, plan.entries[0].amount, label);
      assert.ok(
        plan.entries.every(
          (entry) => entry.paymentStatus === 'Pendente' && entry.debtId === 'd1' && entry.creditCardId === 'cc-1',
        ),
      );
    }
  });

  test('a schedule the paid part does not fit is refused', () => {
    const REFUSED = [
      [{ installmentsText: '2' }, 3, 'A parcela 3 já foi paga: o número de parcelas não pode ser menor que 3.'],
      [{ totalText: '200,00' }, 3, 'O novo valor a pagar (R$ 200,00) é menor que o que já foi pago (R$ 300,00).'],
      [
        { installmentsText: '3' },
        3,
        'Todas as 3 parcelas já foram pagas: para os R$ 900,00 que faltam, aumente o número de parcelas.',
      ],
      [
        { totalText: '300,00', installmentsText: '4' },
        3,
        'O que já foi pago (R$ 300,00) cobre o novo valor a pagar: diminua o número de parcelas.',
      ],
    ];
    for (const [change, paid, message] of REFUSED) {
      assert.deepEqual(
        edit(change, { paid }),
        { refusal: message.replace(/ R\$ /g, ' R$\u00a0').replace(/\(R\$ /g, '(R$\u00a0') },
        JSON.stringify(change),
      );
    }
  });
});

// ---------------------------------------------------------------------------------------------
// The page

const CARD = { id: 'cc-1', name: 'Nubank <i>X</i>', bank: 'Nu', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 1000 };
const ACCOUNTS = [
  { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 },
  { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 0 },
];

function baseState() {
  return {
    settings: {
      currentYear: 2025,
      accounts: structuredClone(ACCOUNTS),
      creditCards: [structuredClone(CARD)],
      debts: [],
      recurringExpenses: [],
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
    },
    2025: emptyYear(),
  };
}

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupDebtInstallmentPreview();
  setupInstallmentManagerListeners();
  state.setAppData(baseState());
  state.setCurrentMonth('Maio');
  state.setCurrentYear(2025);
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusText = () => ui.statusBar.textContent;
const isShown = (modal) => modal.style.display === 'flex';
const submit = () => handleSaveDebt(new Event('submit', { cancelable: true }));
const input = (field, value, eventName = 'input') => {
  field.value = value;
  field.dispatchEvent(new Event(eventName, { bubbles: true }));
};
const installmentsOf = (debtId) =>
  getAllInstallmentsForDebt(debtId).map((entry) => `${entry.date} ${entry.description} ${entry.amount} ${entry.paymentStatus}`);

function fillCardPurchase({
  description = 'Celular',
  total = '1.200,00',
  count = '12',
  date = '2025-03-04',
  cardId = 'cc-1',
} = {}) {
  openDebtModal();
  input(ui.debtDescription, description);
  input(ui.debtTotalAmount, total);
  input(ui.debtTotalInstallments, count);
  input(ui.debtPurchaseDate, date, 'change');
  input(ui.debtCreditCardSelect, cardId, 'change');
}

describe('the debt form', () => {
  test('opens empty for a card purchase; the payment type swaps the date fields; the live figure follows the inputs', (t) => {
    openDebtModal();
    assert.ok(isShown(ui.debtModalEl));
    assert.equal(ui.debtModalTitle.textContent, 'Novo Parcelamento');
    assert.deepEqual(
      [ui.debtPurchaseDate.value, ui.debtBoletoPurchaseDate.value, ui.debtFirstDueDate.value],
      ['2025-05-20', '2025-05-20', '2025-05-20'],
    );
    assert.equal(ui.debtCategory.value, 'Compras Parceladas');
    assert.deepEqual(
      [...ui.debtCreditCardSelect.options].map((option) => option.textContent),
      ['-- Selecione um Cartão --', 'Nubank <i>X</i> (Final 1234)'],
    );
    assert.ok(ui.boletoFirstDueDateContainer.classList.contains('hidden'));

    input(ui.debtCreditCardSelect, 'cc-1', 'change');
    assert.deepEqual([ui.debtClosingDay.value, ui.debtDueDay.value], ['5', '10']);
    input(ui.debtPaymentType, 'boleto', 'change');
    assert.ok(ui.cardDateFields.classList.contains('hidden'));
    assert.ok(!ui.boletoFirstDueDateContainer.classList.contains('hidden'));
    input(ui.debtBoletoPurchaseDate, '2025-04-01', 'change');
    assert.equal(ui.debtPurchaseDate.value, '2025-04-01', 'the purchase dates mirror each other');

    input(ui.debtTotalAmount, '1.000,00');
    input(ui.debtTotalInstallments, '12');
    assert.equal(ui.debtInstallmentAmountDisplay.value, '', 'not before the pause');
    t.mock.timers.tick(300);
    // 1000 in 12: eleven of 83,33 and the last 1000 - 916,63 = 83,37, as the save stores them.
    assert.equal(ui.debtInstallmentAmountDisplay.value.replace(/\u00a0/g, ' '), 'R$ 83,33 (última R$ 83,37)');
    input(ui.debtInterestRate, '2');
    input(ui.debtInterestType, 'compound', 'change');
    assert.ok(!ui.debtInterestRateContainer.classList.contains('hidden'));
    assert.equal(
      ui.debtInstallmentAmountDisplay.value.replace(/\u00a0/g, ' '),
      'R$ 94,56',
      'at once on a change of the interest type',
    );
    // The preview shows only what the save would use: a comma rate is read as the save reads
    // it, and a rate or count the save refuses shows nothing.
    const PREVIEWS = [
      // 1000 at 2,5 % over 12: 97,4871 a month, 1169,85 in all: eleven of 97,49 and 97,46.
      [{ rate: '2,5' }, 'R$ 97,49 (última R$ 97,46)'],
      // At 1,99 %: 94,5015 a month, 1134,02 in all: eleven of 94,50 and 94,52.
      [{ rate: '1,99' }, 'R$ 94,50 (última R$ 94,52)'],
      [{ rate: '2,5%' }, ''],
      [{ count: '2.5' }, ''],
      [{ count: '0' }, ''],
    ];
    for (const [{ rate = '2', count = '12' }, shown] of PREVIEWS) {
      input(ui.debtInterestRate, rate);
      input(ui.debtTotalInstallments, count);
      t.mock.timers.tick(300);
      assert.equal(ui.debtInstallmentAmountDisplay.value.replace(/\u00a0/g, ' '), shown, `${rate} × ${count}`);
    }
  });

  test('a card purchase in 12 becomes twelve pending installments in their months, across the year', async () => {
    fillCardPurchase({ date: '2025-11-20', total: '600,00', count: '3' });
    await submit();
    assert.equal(statusText(), 'Parcelamento adicionado!');
    assert.ok(!isShown(ui.debtModalEl));
    const [debt] = state.appData.settings.debts;
    assert.deepEqual(installmentsOf(debt.id), [
      '2025-12-10 Celular (1/3) 200 Pendente',
      '2026-01-10 Celular (2/3) 200 Pendente',
      '2026-02-10 Celular (3/3) 200 Pendente',
    ]);
    assert.equal(state.appData[2026].Janeiro.expenses[0].creditCardId, 'cc-1');
    assert.deepEqual(
      Object.keys(state.appData[2026]),
      ['Janeiro', 'Fevereiro'],
      'the next year is created with the months that receive installments',
    );
    const stored = await loadAppData();
    assert.deepEqual(stored.settings.debts, state.appData.settings.debts);
    assert.equal(stored[2026].Fevereiro.expenses.length, 1);
  });

  test("the limit check asks before a new purchase passes the card's limit; cancelling stores nothing", async () => {
    state.appData.settings.creditCards[0].limit = 1000;
    fillCardPurchase({ total: '800,00', count: '4' });
    await submit();
    assert.equal(state.appData.settings.debts.length, 1, 'within the limit: stored at once');

    fillCardPurchase({ description: 'TV', total: '300,00', count: '3' });
    await submit();
    assert.ok(isShown(ui.confirmationModalEl));
    assert.equal(ui.confirmationTitle.textContent, 'Alerta de Limite Excedido');
    assert.equal(
      ui.confirmationMessage.textContent.replace(/\u00a0/g, ' '),
      'Atenção: Esta compra de R$ 300,00 fará com que o limite do cartão "Nubank <i>X</i>" seja ultrapassado.Deseja registrar a compra mesmo assim?',
    );
    assert.equal(ui.confirmationMessage.querySelector('i'), null);
    assert.equal(state.appData.settings.debts.length, 1, 'nothing stored while the question is open');
    assert.ok(isShown(ui.debtModalEl));
    await state.currentConfirmAction();
    assert.deepEqual(
      state.appData.settings.debts.map((debt) => debt.description),
      ['Celular', 'TV'],
    );

    // A card without a limit never asks.
    state.appData.settings.creditCards[0].limit = 0;
    fillCardPurchase({ description: 'Geladeira', total: '5.000,00', count: '10' });
    state.setCurrentConfirmAction(null);
    await submit();
    assert.equal(state.appData.settings.debts.length, 3);
  });

  test('edit keeps what was paid: a new description renames the pending ones; a new count asks, then generates only the pending ones', async () => {
    state.appData.settings.creditCards[0].limit = 5000;
    fillCardPurchase({ total: '1.200,00', count: '12' });
    await submit();
    const debtId = state.appData.settings.debts[0].id;
    for (const installment of getAllInstallmentsForDebt(debtId).slice(0, 2))
      Object.assign(installment, { paymentStatus: 'Pago', accountId: 'acc-1', tags: [] });
    const paidBefore = structuredClone(getAllInstallmentsForDebt(debtId).slice(0, 2));
    assert.equal(calculateAccountBalance('acc-1'), 800);
    assert.equal(calculateTotalLiabilities(), 1000);

    openDebtModal(debtId);
    assert.deepEqual(
      [ui.debtModalTitle.textContent, ui.debtTotalAmount.value, ui.debtTotalInstallments.value, ui.debtCreditCardSelect.value],
      ['Editar Parcelamento', '1.200,00', '12', 'cc-1'],
    );
    input(ui.debtDescription, 'Celular Novo');
    await submit();
    assert.equal(statusText(), 'Parcelamento atualizado!');
    assert.ok(!isShown(ui.confirmationModalEl), 'a new description asks nothing');
    assert.deepEqual(getAllInstallmentsForDebt(debtId).slice(0, 2), paidBefore, 'paid installments untouched');
    assert.deepEqual(installmentsOf(debtId).slice(2, 4), [
      '2025-05-10 Celular Novo (3/12) 100 Pendente',
      '2025-06-10 Celular Novo (4/12) 100 Pendente',
    ]);
    assert.equal(calculateAccountBalance('acc-1'), 800);

    openDebtModal(debtId);
    input(ui.debtTotalInstallments, '6');
    await submit();
    assert.ok(isShown(ui.confirmationModalEl));
    assert.equal(ui.confirmationTitle.textContent, 'Alterar Parcelamento');
    assert.equal(
      ui.confirmationMessage.textContent.replace(/\u00a0/g, ' '),
      'Este parcelamento já tem 2 parcelas pagas (R$ 200,00).' +
        'O que já foi pago fica como está: as parcelas pagas mantêm suas datas, contas e valores, e os saldos das contas não mudam.' +
        'Serão geradas de novo 4 parcelas pendentes com os novos dados, somando R$ 1.000,00 (cada uma de R$ 250,00); as 10 parcelas pendentes de agora serão substituídas.' +
        'Deseja alterar o parcelamento?',
    );
    assert.equal(getAllInstallmentsForDebt(debtId).length, 12, 'nothing changes while the question is open');
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Parcelamento atualizado!');
    assert.equal(state.appData.settings.debts[0].id, debtId, 'the id is kept');
    const installments = getAllInstallmentsForDebt(debtId);
    assert.deepEqual(installments.slice(0, 2), paidBefore);
    assert.deepEqual(
      installmentsOf(debtId).slice(2),
      [3, 4, 5, 6].map((n) => `2025-${String(n + 2).padStart(2, '0')}-10 Celular Novo (${n}/6) 250 Pendente`),
    );
    assert.equal(calculateAccountBalance('acc-1'), 800, 'no money goes back');
    assert.equal(calculateTotalLiabilities(), 1000);

    // Choosing no card is refused; the schedule stays.
    openDebtModal(debtId);
    input(ui.debtCreditCardSelect, '', 'change');
    await submit();
    assert.equal(statusText(), DEBT_MESSAGES.invalidCard);
    assert.ok(isShown(ui.debtModalEl));
    assert.deepEqual(getAllInstallmentsForDebt(debtId), installments);
  });

  test('a boleto whose first installment was paid late in the next month: a new count keeps the due dates', async () => {
    openDebtModal();
    input(ui.debtPaymentType, 'boleto', 'change');
    input(ui.debtDescription, 'Geladeira');
    input(ui.debtTotalAmount, '1.200,00');
    input(ui.debtTotalInstallments, '4');
    input(ui.debtBoletoPurchaseDate, '2025-04-01', 'change');
    input(ui.debtFirstDueDate, '2025-05-31', 'change');
    await submit();
    const [debt] = state.appData.settings.debts;
    assert.deepEqual(
      installmentsOf(debt.id).map((line) => line.slice(0, 10)),
      ['2025-05-31', '2025-06-30', '2025-07-31', '2025-08-31'],
    );
    // Paid on 02/06, as the payment form does it: the entry moves to June with the payment's date.
    const first = getAllInstallmentsForDebt(debt.id)[0];
    state.appData[2025].Maio.expenses = state.appData[2025].Maio.expenses.filter((entry) => entry !== first);
    Object.assign(first, { paymentStatus: 'Pago', date: '2025-06-02', accountId: 'acc-1', tags: [] });
    state.appData[2025].Junho.expenses.push(first);

    openDebtModal(debt.id);
    assert.equal(ui.debtFirstDueDate.value, '2025-05-31', "the schedule's first due date, not the day it was paid");
    input(ui.debtTotalInstallments, '5');
    await submit();
    assert.ok(isShown(ui.confirmationModalEl));
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Parcelamento atualizado!');
    assert.deepEqual(installmentsOf(debt.id), [
      '2025-06-02 Geladeira (1/4) 300 Pago',
      '2025-06-30 Geladeira (2/5) 225 Pendente',
      '2025-07-31 Geladeira (3/5) 225 Pendente',
      '2025-08-31 Geladeira (4/5) 225 Pendente',
      '2025-09-30 Geladeira (5/5) 225 Pendente',
    ]);
  });

  test('a comma rate is saved as typed and shown again with the comma; a new description of that debt changes no installment', async () => {
    state.appData.settings.creditCards[0].limit = 5000;
    fillCardPurchase({ total: '1.000,00', count: '12' });
    input(ui.debtInterestType, 'compound', 'change');
    input(ui.debtInterestRate, '1,99');
    await submit();
    const [debt] = state.appData.settings.debts;
    assert.deepEqual([debt.interestRate, debt.installmentAmount], [1.99, 94.5]);
    getAllInstallmentsForDebt(debt.id)[0].paymentStatus = 'Pago';
    const before = structuredClone(getAllInstallmentsForDebt(debt.id));

    openDebtModal(debt.id);
    assert.equal(ui.debtInterestRate.value, '1,99');
    input(ui.debtDescription, 'Celular 2');
    await submit();
    assert.equal(statusText(), 'Parcelamento atualizado!');
    assert.ok(!isShown(ui.confirmationModalEl));
    assert.deepEqual(
      getAllInstallmentsForDebt(debt.id).map(({ description, ...rest }) => rest),
      before.map(({ description, ...rest }) => rest),
    );
  });

  test('a failed save takes everything back and keeps the form as typed; the next submit saves once', async (t) => {
    fillCardPurchase({ count: '3', total: '300,00' });
    await submit();
    const debtId = state.appData.settings.debts[0].id;
    const before = structuredClone(state.appData);

    openDebtModal(debtId);
    input(ui.debtDescription, 'Celular novo');
    input(ui.debtTotalInstallments, '5');
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    await assert.rejects(submit());
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData.settings, before.settings);
    for (const monthName of months)
      assert.deepEqual(state.appData[2025][monthName].expenses, before[2025][monthName].expenses, monthName);
    assert.equal(statusText(), 'Erro crítico ao salvar os dados!');
    assert.ok(isShown(ui.debtModalEl));
    assert.deepEqual([ui.debtDescription.value, ui.debtTotalInstallments.value], ['Celular novo', '5']);

    resetDatabase();
    await submit();
    assert.equal(getAllInstallmentsForDebt(debtId).length, 5);
    assert.equal((await loadAppData()).settings.debts.length, 1);
  });

  test('delete removes the pending installments; paid ones and amortizations stay as ordinary expenses; balances do not move', async () => {
    fillCardPurchase({ count: '3', total: '300,00', date: '2025-04-01' });
    await submit();
    const debtId = state.appData.settings.debts[0].id;
    Object.assign(state.appData[2025].Abril.expenses[0], { paymentStatus: 'Pago', accountId: 'acc-1', tags: [] });
    const may = state.appData[2025].Maio.expenses;
    may.push(
      { id: 'am', debtId, amount: 10, paymentStatus: 'Pago', isAmortization: true, accountId: 'acc-1' },
      {
        id: 'ant',
        description: 'Antecipação 1 parcela(s) - Celular',
        amount: 90,
        paymentStatus: 'Pago',
        isFromInstallment: false,
        accountId: 'acc-2',
      },
    );
    const balances = () => ['acc-1', 'acc-2'].map((id) => calculateAccountBalance(id));
    const before = balances();

    handleDeleteDebt('unknown');
    assert.ok(!isShown(ui.confirmationModalEl));
    handleDeleteDebt(debtId);
    assert.equal(ui.confirmationTitle.textContent, 'Excluir Parcelamento');
    assert.equal(
      ui.confirmationMessage.textContent.replace(/\u00a0/g, ' '),
      'Tem certeza que deseja excluir "Celular"?' +
        'As 2 parcelas pendentes (R$ 200,00) serão removidas.' +
        'A parcela paga (R$ 100,00) e a amortização (R$ 10,00) continuam nas despesas como gastos comuns, sem vínculo com o parcelamento: os saldos das contas não mudam.',
    );
    await state.currentConfirmAction();
    assert.equal(statusText(), 'Parcelamento excluído; o que já foi pago continua nas despesas.');
    assert.deepEqual(state.appData.settings.debts, []);
    assert.deepEqual(balances(), before);
    assert.deepEqual(
      [...state.appData[2025].Abril.expenses, ...may].map((entry) => [
        entry.id === 'am' || entry.id === 'ant' ? entry.id : entry.description,
        entry.debtId,
        entry.isFromInstallment,
        entry.isAmortization,
        entry.paymentStatus,
      ]),
      [
        ['Celular (1/3)', undefined, false, undefined, 'Pago'],
        ['am', undefined, undefined, undefined, 'Pago'],
        ['ant', undefined, false, undefined, 'Pago'],
      ],
    );
    assert.equal(state.appData[2025].Junho.expenses.length, 0);
    assert.equal(getAllInstallmentsForDebt(debtId).length, 0);
  });
});

// ---------------------------------------------------------------------------------------------
// Installment manager

function stateWithDebt() {
  const data = baseState();
  data.settings.debts.push({
    id: 'd1',
    description: 'Sofá <b>novo</b>',
    totalAmount: 400,
    totalInstallments: 4,
    installmentAmount: 100,
    purchaseDate: '2025-04-01',
    closingDay: 5,
    dueDay: 10,
    category: 'Compras Parceladas',
    interestType: 'none',
    interestRate: 0,
    creditCardId: 'cc-1',
  });
  const entry = (n, date, monthName, extra = {}) =>
    data[2025][monthName].expenses.push({
      id: `i${n}`,
      debtId: 'd1',
      isFromInstallment: true,
      purchaseDate: '2025-04-01',
      installmentNumber: n,
      description: `Sofá (${n}/4)`,
      amount: 100,
      date,
      category: 'Compras Parceladas',
      paymentStatus: 'Pendente',
      creditCardId: 'cc-1',
      ...extra,
    });
  entry(1, '2025-04-10', 'Abril', { paymentStatus: 'Pago', accountId: 'acc-1', tags: ['x'] });
  entry(2, '2025-05-10', 'Maio');
  entry(3, '2025-06-10', 'Junho');
  entry(4, '2025-07-10', 'Julho');
  return data;
}

// The row buttons start an asynchronous save; waits (a bounded number of turns) until it shows.
async function until(check) {
  for (let turn = 0; turn < 100 && !check(); turn += 1)
    await new Promise((resolve) => {
      setImmediate(resolve);
    });
}

const rows = () =>
  [...ui.installmentListContainer.querySelectorAll('.installment-item')].map(
    (row) =>
      `${row.className.replace('installment-item', '').trim() || 'pending'}|${row.querySelector('.installment-checkbox') ? 'box' : '-'}|${row.textContent.replace(/\u00a0/g, ' ')}`,
  );

describe('the installment manager', () => {
  test('rows with their state; undo puts a paid one back to pending without account or tags', async () => {
    state.setAppData(stateWithDebt());
    openInstallmentManager('d1');
    assert.ok(isShown(ui.installmentManagerModalEl));
    assert.equal(ui.installmentManagerTitle.textContent, 'Sofá <b>novo</b>');
    assert.equal(ui.installmentManagerSubtitle.textContent.replace(/\u00a0/g, ' '), 'R$ 100,00 x 4 parcelas');
    assert.deepEqual(rows(), [
      'paid|-|Parcela 1Vencimento: 10/04/2025R$ 100,00Desfazer',
      'overdue|box|Parcela 2Vencimento: 10/05/2025R$ 100,00Pagar',
      'pending|box|Parcela 3Vencimento: 10/06/2025R$ 100,00Pagar',
      'pending|box|Parcela 4Vencimento: 10/07/2025R$ 100,00Pagar',
    ]);
    assert.ok(!ui.selectAllContainer.classList.contains('hidden'));
    assert.ok(ui.paySelectedInstallmentsButton.classList.contains('hidden'));
    assert.equal(document.querySelectorAll('#anticipateInstallmentsBtn').length, 1);
    openInstallmentManager('d1');
    assert.equal(document.querySelectorAll('#anticipateInstallmentsBtn').length, 1, 'never two "Antecipar" buttons');

    ui.installmentListContainer.querySelector('button[data-id="i1"]').click();
    await until(() => statusText() === 'Pagamento desfeito.');
    assert.equal(statusText(), 'Pagamento desfeito.');
    const first = state.appData[2025].Abril.expenses[0];
    assert.deepEqual(
      [first.paymentStatus, 'accountId' in first, 'tags' in first, first.date],
      ['Pendente', false, false, '2025-04-10'],
    );
    assert.ok(isShown(ui.installmentManagerModalEl), 'the manager is drawn again');
    assert.equal(rows()[0].split('|')[0], 'overdue');
    assert.equal((await loadAppData())[2025].Abril.expenses[0].paymentStatus, 'Pendente');
  });

  test('Pagar hides the manager and opens the payment form; a missing installment is reported', async () => {
    state.setAppData(stateWithDebt());
    openInstallmentManager('d1');
    await toggleInstallmentPayment('i3', 'd1', 'isPay');
    assert.ok(!isShown(ui.installmentManagerModalEl));
    assert.ok(isShown(ui.transactionModalEl));
    assert.equal(ui.modalTitle.textContent, 'Registrar Pagamento de Despesa');
    assert.equal(ui.descriptionInputEl.value, 'Sofá (3/4)');

    await toggleInstallmentPayment('gone', 'd1', 'isUnpay');
    assert.equal(statusText(), 'Erro: Parcela não encontrada.');
  });

  test('"Pagar Selecionadas" pays the chosen pending installments from one account in one save', async (t) => {
    state.setAppData(stateWithDebt());
    openInstallmentManager('d1');
    const selectAll = document.getElementById('selectAllInstallmentsCheckbox');
    selectAll.checked = true;
    selectAll.dispatchEvent(new Event('change'));
    assert.equal(ui.installmentListContainer.querySelectorAll('.installment-checkbox:checked').length, 3);
    assert.ok(!ui.paySelectedInstallmentsButton.classList.contains('hidden'));
    const box4 = ui.installmentListContainer.querySelector('.installment-checkbox[value="i4"]');
    box4.checked = false;
    box4.dispatchEvent(new Event('change', { bubbles: true }));
    assert.equal(selectAll.checked, false);

    ui.paySelectedInstallmentsButton.click();
    assert.equal(ui.confirmationTitle.textContent, 'Pagar Parcelas Selecionadas');
    assert.match(
      ui.confirmationMessage.textContent.replace(/\u00a0/g, ' '),
      /^Pagar 2 parcelas selecionadas, no total de R\$ 200,00\?Debitar da Conta/,
    );
    assert.deepEqual(
      [ui.confirmActionButton.textContent, ui.confirmActionButton.classList.contains('btn-danger')],
      ['Pagar', false],
      'paying is not a destructive action',
    );
    // Carteira holds 0: choosing it is allowed, and the note shows where its balance goes.
    const accountSelect = document.getElementById('paySelectedAccount');
    const note = document.getElementById('paySelectedAccountBalance');
    assert.equal(note.textContent.replace(/\u00a0/g, ' '), 'Saldo atual: R$ 900,00. Após o pagamento: R$ 700,00.');
    assert.ok(!note.classList.contains('text-red-600'));
    accountSelect.value = 'acc-2';
    accountSelect.dispatchEvent(new Event('change'));
    assert.equal(note.textContent.replace(/\u00a0/g, ' '), 'Saldo atual: R$ 0,00. Após o pagamento: -R$ 200,00.');
    assert.ok(note.classList.contains('text-red-600'));

    // A failed save pays nothing.
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    const before = structuredClone(state.appData);
    await assert.rejects(state.currentConfirmAction());
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData, before);

    resetDatabase();
    await state.currentConfirmAction();
    assert.equal(statusText(), '2 parcelas pagas.');
    const paid = ['i2', 'i3'].map((id) => getAllInstallmentsForDebt('d1').find((entry) => entry.id === id));
    for (const entry of paid) assert.deepEqual([entry.paymentStatus, entry.accountId, entry.tags], ['Pago', 'acc-2', []]);
    assert.equal(paid[1].date, '2025-06-10', 'each keeps its due date');
    assert.equal(calculateAccountBalance('acc-2'), -200);
    assert.equal(getAllInstallmentsForDebt('d1')[3].paymentStatus, 'Pendente');
    assert.equal((await loadAppData())[2025].Junho.expenses[0].accountId, 'acc-2');
    assert.deepEqual(
      rows().map((row) => row.split('|')[0]),
      ['paid', 'paid', 'paid', 'pending'],
    );

    // A destructive question opened afterwards is red again.
    handleDeleteDebt('d1');
    assert.ok(ui.confirmActionButton.classList.contains('btn-danger'));
  });

  test('a debt changed elsewhere, an unknown card, missing installments: the page shows what it can', async () => {
    const data = stateWithDebt();
    data.settings.debts[0].creditCardId = 'cc-unknown';
    data[2025].Junho.expenses = []; // installment 3 is missing
    state.setAppData(data);
    assert.doesNotThrow(() => renderer.renderUI());
    ui.debtListContainer.classList.add('expanded');
    renderer.renderUI();
    assert.match(ui.debtListContainer.textContent, /CartãoValor Total/);
    openInstallmentManager('d1');
    assert.equal(rows().length, 3);

    // Opened for edit: the unknown card is not offered, so the form asks for a valid one.
    openDebtModal('d1');
    assert.equal(ui.debtCreditCardSelect.value, '');
    input(ui.debtCreditCardSelect, 'cc-1', 'change');
    input(ui.debtTotalInstallments, '2');
    await submit();
    assert.equal(ui.confirmationTitle.textContent, 'Alterar Parcelamento', 'installment 1 is paid: asked first');
    await state.currentConfirmAction();
    assert.equal(rows().length, 2, 'the open manager follows the edit');
    await toggleInstallmentPayment('i2', 'd1', 'isUnpay');
    assert.equal(statusText(), 'Erro: Parcela não encontrada.', 'a row of the old schedule is gone');

    await handleDeleteDebt('d1');
    await state.currentConfirmAction();
    assert.ok(!isShown(ui.installmentManagerModalEl), 'the manager of a deleted debt closes');
  });
});
