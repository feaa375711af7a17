// Money typed with real keys into the main page in Chromium, stored in its real IndexedDB:
// a table of typed amounts and what the expense form stores, the refusals of texts that are no
// amount (with the message that says how to type it, nothing stored, the window open), a
// pasted currency text, the same reading in every form that takes money, entering a field that
// holds an amount (a click in the budget window, a Tab in an edited entry) selects it so that
// typing replaces it, and screenshots of refused fields at 940 and 1920 px in both themes.
// The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { sharedRecordedApp, storedState, isOpen, waitForStatus } from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';
import { patient } from '../patience.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored state: a bank account, a savings account with yields, a card, and a debt of six
// installments of 300 on it.

const BANK = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 };
const SAVINGS = { id: 'acc-2', name: 'Poupança', type: 'savings', balance: 500, yieldsEnabled: true };
const CARD = { id: 'cc-1', name: 'Nubank', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 5000 };
const DEBT = {
  id: 'd1',
  description: 'Sofá',
  totalAmount: 1800,
  totalInstallments: 6,
  installmentAmount: 300,
  purchaseDate: '2025-04-20',
  closingDay: 5,
  dueDay: 10,
  category: 'Compras Parceladas',
  interestType: 'none',
  interestRate: 0,
  creditCardId: 'cc-1',
};

function state({ budgets = {}, may = {} } = {}) {
  const year = fullYear();
  for (let n = 1; n <= DEBT.totalInstallments; n += 1) {
    year[MONTHS[n + 3]].expenses.push({
      id: `i${n}`,
      debtId: DEBT.id,
      isFromInstallment: true,
      purchaseDate: DEBT.purchaseDate,
      installmentNumber: n,
      description: `Sofá (${n}/6)`,
      amount: 300,
      date: `2025-${String(n + 4).padStart(2, '0')}-10`,
      category: 'Compras Parceladas',
      paymentStatus: 'Pendente',
      creditCardId: CARD.id,
    });
  }
  Object.assign(year.Maio, may);
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      categories: { income: ['Salário', 'Rendimentos'], expense: ['Moradia', 'Lazer', 'Compras Parceladas'] },
      accounts: [BANK, SAVINGS],
      creditCards: [CARD],
      debts: [DEBT],
      recurringExpenses: [],
      budgets,
    },
    2025: year,
  };
}

// ---------------------------------------------------------------------------------------------
// Page helpers

const openShared = sharedRecordedApp(() => harness);
const open = (t, stored, viewport) => openShared(t, { stored, viewport });
const screenText = (page, selector) => page.locator(selector).inputValue();

// The value `read` finds in the stored state, once it is there.
async function waitForStored(page, read) {
  const limit = Date.now() + patient(15000);
  for (;;) {
    const value = read(await storedState(page));
    if (value !== undefined) return value;
    if (Date.now() > limit) throw new Error('nothing was stored');
    await new Promise((resolve) => {
      setTimeout(resolve, 100);
    });
  }
}

async function openNewExpense(page, description) {
  await page.locator('button[title="Nova despesa"]').click();
  await page.locator('#description').fill(description);
}

// Empties the field with the keyboard (select all, delete) and types `text` key by key.
async function retype(page, selector, text) {
  await page.locator(selector).focus();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.locator(selector).pressSequentially(text);
}

const refusal = (field, advice) => `Valor inválido em "${field}": ${advice}`;
const ADVICE = {
  characters: 'use só algarismos, o ponto dos milhares e a vírgula dos centavos (ex.: 150 ou 1.234,56).',
  commas: 'use uma vírgula só, antes dos centavos (ex.: 1.234,56).',
  decimals: 'use no máximo dois algarismos depois da vírgula (ex.: 89,90).',
  dots: 'o ponto só separa os milhares, de três em três algarismos; os centavos vêm depois da vírgula (ex.: 12,50 ou 1.234,56).',
  sign: 'digite o valor sem o sinal de menos (ex.: 150,00).',
};
const LIMIT_MESSAGE = 'Valor acima do limite permitido (R$ 999.999.999.999,99).';

const expenseNamed = (description) => (saved) => saved['2025'].Maio.expenses.find((entry) => entry.description === description);

// ---------------------------------------------------------------------------------------------

describe('typing an amount', () => {
  test('the expense form stores what was typed, the Brazilian way, and refuses what is no amount', async (t) => {
    const { page, watcher } = await open(t, state());
    // [keys typed, amount stored | message of the refusal]
    const TYPED = [
      ['150', 150],
      ['89,9', 89.9],
      ['1.234,56', 1234.56],
      ['1234,56', 1234.56],
      ['0,5', 0.5],
      ['1.234', 1234],
      ['600,00', 600],
      ['999.999.999.999,99', 999_999_999_999.99],
      ['1,2,3', refusal('Valor (R$)', ADVICE.commas)],
      ['12,345', refusal('Valor (R$)', ADVICE.decimals)],
      ['12a', refusal('Valor (R$)', ADVICE.characters)],
      ['12.5', refusal('Valor (R$)', ADVICE.dots)],
      ['1234.56', refusal('Valor (R$)', ADVICE.dots)],
      ['-50', refusal('Valor (R$)', ADVICE.sign)],
      ['1.000.000.000.000', LIMIT_MESSAGE],
    ];
    for (const [index, [keys, expected]] of TYPED.entries()) {
      const description = `Compra ${index}`;
      await openNewExpense(page, description);
      await page.locator('#amount').click();
      await page.locator('#amount').pressSequentially(keys);
      assert.equal(await screenText(page, '#amount'), keys, `${keys}: shown as typed while typing`);
      const before = await storedState(page);
      await page.locator('#saveTransactionButton').click();
      if (typeof expected === 'number') {
        await waitForStatus(page, 'Transação adicionada!');
        assert.equal((await waitForStored(page, expenseNamed(description))).amount, expected, keys);
      } else {
        assert.deepEqual(await waitForStatus(page, expected), { text: expected, visible: true, error: true }, keys);
        assert.equal(await isOpen(page, 'transactionModal'), true, keys);
        assert.equal(await screenText(page, '#amount'), keys, `${keys}: left as typed`);
        assert.equal(await page.locator('#amount').getAttribute('aria-invalid'), 'true', `${keys}: marked`);
        assert.deepEqual(await storedState(page), before, `${keys}: nothing stored`);
        await page.keyboard.press('Escape');
      }
    }
    assert.deepEqual(watcher.problems, []);
  });

  test('a pasted currency text is the amount it shows; once left the field shows the Brazilian format', async (t) => {
    const { page, watcher } = await open(t, state());
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    // As written by hand, and as the page itself writes money (a no-break space after R$).
    for (const [index, pasted] of ['R$ 1.234,56', 'R$\u00A01.234,56'].entries()) {
      const description = `Colado ${index}`;
      await openNewExpense(page, description);
      await page.evaluate((text) => navigator.clipboard.writeText(text), pasted);
      await page.locator('#amount').click();
      await page.keyboard.press('Control+V');
      assert.equal(await screenText(page, '#amount'), pasted);
      await page.keyboard.press('Tab');
      assert.equal(await screenText(page, '#amount'), '1.234,56');
      await page.locator('#saveTransactionButton').click();
      await waitForStatus(page, 'Transação adicionada!');
      assert.equal((await waitForStored(page, expenseNamed(description))).amount, 1234.56);
    }
    // Left with "150": shown as 150,00, the caret never fought while typing.
    await openNewExpense(page, 'Feira');
    await page.locator('#amount').pressSequentially('150');
    await page.keyboard.press('Tab');
    assert.equal(await screenText(page, '#amount'), '150,00');
    assert.deepEqual(watcher.problems, []);
  });
});

describe('every form that takes money', () => {
  const byDescription = (list, description) => list.find((entry) => entry.description === description);
  // [form, how to open its window and fill the other fields, money field, its label, save button, what was stored]
  const FORMS = [
    [
      'transfer',
      async (page) => {
        await page.locator('#newMovementButton').click();
      },
      '#movementAmount',
      'Valor (R$)',
      'button[type="submit"]:has-text("Salvar Movimentação")',
      (saved) => saved['2025'].Maio.movements[0]?.amount,
    ],
    [
      'recurring bill',
      async (page) => {
        await page.locator('#manageRecurringExpensesButton').click();
        await page.locator('#recurringExpenseDescription').fill('Aluguel');
        await page.locator('#recurringExpenseDueDay').fill('10');
      },
      '#recurringExpenseAmount',
      'Valor Mensal (R$)',
      '#recurringExpenseForm button[type="submit"]',
      (saved) => saved.settings.recurringExpenses[0]?.amount,
    ],
    [
      'opening balance',
      async (page) => {
        await page.locator('#manageAccountsButton').click();
        await page.locator('#accountName').fill('Reserva');
      },
      '#accountBalance',
      'Saldo Inicial (R$)',
      '#saveAccountButton',
      (saved) =>
        byDescription(
          saved.settings.accounts.map((account) => ({ ...account, description: account.name })),
          'Reserva',
        )?.balance,
    ],
    [
      'card limit',
      async (page) => {
        await page.locator('#manageCreditCardsButton').click();
        await page.locator('#tabAddCard').click();
        await page.locator('#creditCardName').fill('Visa');
        await page.locator('#creditCardLastFour').fill('4321');
        await page.locator('#creditCardClosingDay').fill('5');
        await page.locator('#creditCardDueDay').fill('10');
      },
      '#creditCardLimit',
      'Limite Total do Cartão (R$)',
      '#saveCreditCardButton',
      (saved) => saved.settings.creditCards.find((card) => card.name === 'Visa')?.limit,
    ],
    [
      'debt',
      async (page) => {
        await page.locator('#manageDebtsButton').click();
        await page.locator('#debtDescription').fill('Geladeira');
        await page.locator('#debtTotalInstallments').fill('3');
        await page.locator('#debtCreditCardSelect').selectOption(CARD.id);
      },
      '#debtTotalAmount',
      'Valor Original (R$)',
      '#debtForm button[type="submit"]',
      (saved) => byDescription(saved.settings.debts, 'Geladeira')?.totalAmount,
    ],
    [
      'amortization',
      async (page) => {
        const expanded = await page.locator('#debtListContainer').evaluate((el) => el.classList.contains('expanded'));
        if (!expanded) await page.locator('#debts-accordion-trigger').click();
        await page.locator('#debtListContainer .debt-item button', { hasText: 'Amortizar' }).click();
        await page.locator('#amortizationAccount').selectOption(BANK.id);
      },
      '#amortizationAmount',
      'Valor da Amortização (R$)',
      '#confirmAmortizationButton',
      (saved) => saved['2025'].Maio.expenses.find((entry) => entry.isAmortization)?.amount,
    ],
    [
      'yield',
      async (page) => {
        await page.locator('#launchYieldsButton').click();
        await page.locator('#yieldAccount').selectOption(SAVINGS.id);
      },
      '#yieldAmount',
      'Valor do Rendimento (R$)',
      '#saveYieldButton',
      (saved) => saved['2025'].Maio.income[0]?.amount,
    ],
    [
      'budget',
      async (page) => {
        await page.locator('#manageBudgetButton').click();
      },
      '#budgetCategoryList input[name="Lazer"]',
      'Lazer',
      '#saveBudgetButton',
      (saved) => saved.settings.budgets['2025-Maio']?.Lazer,
    ],
  ];

  test('reads 1.234,5 as R$ 1.234,50 and refuses two commas naming the field, in each form', async (t) => {
    for (const [form, openForm, field, label, save, read] of FORMS) {
      await t.test(form, async (st) => {
        const { page, watcher } = await open(st, state());
        const before = await storedState(page);
        await openForm(page);
        await page.locator(field).click();
        await page.locator(field).pressSequentially('1,2,3');
        await page.locator(save).click();
        const message = refusal(label, ADVICE.commas);
        assert.deepEqual(await waitForStatus(page, message), { text: message, visible: true, error: true });
        assert.deepEqual(await storedState(page), before, 'nothing stored');

        await retype(page, field, '1.234,5');
        await page.locator(save).click();
        assert.equal(await waitForStored(page, read), 1234.5);
        assert.deepEqual(watcher.problems, []);
      });
    }
  });

  test('a balance may be negative: the real balance of an overdrawn account is adjusted to', async (t) => {
    const { page, watcher } = await open(t, state());
    await page.locator('#manageAccountsButton').click();
    await page
      .locator('#accountsListContainer .account-list-item', { hasText: 'Banco' })
      .locator('button[title="Ajustar Saldo"]')
      .click();
    await page.locator('#newAccountBalance').pressSequentially('1,2,3');
    await page.locator('#confirmAdjustmentButton').click();
    await waitForStatus(page, refusal('Saldo Real da Conta (R$)', ADVICE.commas));
    await retype(page, '#newAccountBalance', '-350');
    await page.locator('#confirmAdjustmentButton').click();
    await waitForStatus(page, 'Saldo ajustado com sucesso com um lançamento de R$\u00A01.350,00.');
    const adjustment = await waitForStored(page, (saved) =>
      saved['2025'].Maio.expenses.find((entry) => entry.category === 'Ajuste de Saldo'),
    );
    assert.deepEqual([adjustment.amount, adjustment.accountId], [1350, BANK.id]);
    assert.deepEqual(watcher.problems, []);
  });
});

describe('entering a field that holds an amount selects it', () => {
  test('the budget window: a field without a budget is empty, a click selects the amount, typing replaces it, and the bar warns', async (t) => {
    const lunch = {
      id: 'e-1',
      description: 'Restaurante',
      amount: 700,
      date: '2025-05-08',
      category: 'Lazer',
      accountId: BANK.id,
      paymentStatus: 'Pago',
      tags: [],
    };
    const { page, watcher } = await open(t, state({ budgets: { '2025-Maio': { Moradia: 800 } }, may: { expenses: [lunch] } }));
    await page.locator('#manageBudgetButton').click();
    const moradia = page.locator('#budgetCategoryList input[name="Moradia"]');
    const lazer = page.locator('#budgetCategoryList input[name="Lazer"]');
    assert.deepEqual(
      [await moradia.inputValue(), await lazer.inputValue(), await lazer.getAttribute('placeholder')],
      ['800,00', '', '0,00'],
    );

    await lazer.click();
    await page.keyboard.type('600,00');
    await moradia.click();
    assert.deepEqual(
      await moradia.evaluate((field) => [field.selectionStart, field.selectionEnd]),
      [0, 6],
      'the click selects 800,00',
    );
    await page.keyboard.type('1500');
    assert.equal(await lazer.inputValue(), '600,00');
    assert.equal(await moradia.inputValue(), '1500');
    await page.locator('#saveBudgetButton').click();
    await waitForStatus(page, 'Orçamento salvo com sucesso!');
    assert.deepEqual((await storedState(page)).settings.budgets, { '2025-Maio': { Moradia: 1500, Lazer: 600 } });
    // 700 spent against a budget of 600: the bar says so.
    const bar = page.locator('#budgetProgressContainer .budget-progress-item[data-category="Lazer"]');
    assert.equal(await bar.locator('.budget-progress-amounts').evaluate((el) => el.classList.contains('over-budget')), true);
    assert.equal((await bar.locator('.budget-progress-amounts').textContent()).replace(/\u00A0/g, ' '), 'R$ 700,00 / R$ 600,00');
    assert.deepEqual(watcher.problems, []);
  });

  test('an edited entry: a Tab into its amount selects it, typing replaces it', async (t) => {
    const rent = {
      id: 'e-1',
      description: 'Aluguel',
      amount: 45.9,
      date: '2025-05-08',
      category: 'Moradia',
      accountId: BANK.id,
      paymentStatus: 'Pago',
      tags: [],
    };
    const { page, watcher } = await open(t, state({ may: { expenses: [rent] } }));
    await page.locator('#expensesTable tbody tr', { hasText: 'Aluguel' }).locator('button[title="Editar"]').click();
    assert.equal(await screenText(page, '#amount'), '45,90');
    await page.locator('#description').focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'amount');
    await page.keyboard.type('50');
    assert.equal(await screenText(page, '#amount'), '50');
    await page.locator('#saveTransactionButton').click();
    await waitForStatus(page, 'Transação atualizada!');
    assert.equal((await storedState(page))['2025'].Maio.expenses.find((entry) => entry.id === 'e-1').amount, 50);
    assert.deepEqual(watcher.problems, []);
  });
});

describe('looks', () => {
  test('the expense and budget windows with a refused amount, at 940 and 1920 px, in both themes', async (t) => {
    for (const [width, theme] of [
      [940, 'light'],
      [940, 'dark'],
      [1920, 'light'],
      [1920, 'dark'],
    ]) {
      const stored = state({ budgets: { '2025-Maio': { Moradia: 800 } } });
      stored.settings.theme = theme;
      const { page, watcher } = await open(t, stored, { width, height: 900 });
      const spills = (id) =>
        page.locator(`#${id} .modal-content`).evaluate((box) => {
          const rect = box.getBoundingClientRect();
          return rect.left < 0 || rect.right > window.innerWidth;
        });

      await openNewExpense(page, 'Supermercado do mês');
      await page.locator('#amount').pressSequentially('12.345.678,901');
      await page.locator('#saveTransactionButton').click();
      await waitForStatus(page, refusal('Valor (R$)', ADVICE.decimals));
      await animationsDone(page);
      assert.equal(await spills('transactionModal'), false);
      await saveScreenshot(page, `money-refused-expense-${theme}-${width}`);
      await page.keyboard.press('Escape');

      await page.locator('#manageBudgetButton').click();
      await page.locator('#budgetCategoryList input[name="Lazer"]').pressSequentially('12.5');
      await page.locator('#saveBudgetButton').click();
      await waitForStatus(page, refusal('Lazer', ADVICE.dots));
      await animationsDone(page);
      assert.equal(await spills('budgetModal'), false);
      await saveScreenshot(page, `money-refused-budget-${theme}-${width}`);
      assert.deepEqual(watcher.problems, []);
    }
  });
});
