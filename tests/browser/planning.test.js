// Budgets, receivables and collection alerts through the real main page in Chromium with its
// real IndexedDB: a budget set through its window and its bar turning red past 100 %, a late
// receivable of last month under "Vencido" while this month is viewed, receivables received
// through the window moving to their payment month and leaving the cards and the alerts, and
// the blocks and windows with eight-digit amounts at 940 and 1920 px in both themes. The
// page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { mkdirSync } from 'node:fs';
import { startHarness } from './support/harness.js';
import { sharedApp, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { screenshotDir } from './support/paths.js';
import { readStoredState } from './support/stored-state.js';
import { fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const EXPENSE_CATEGORIES = ['Moradia', 'Alimentação', 'Lazer', 'Supermercado', 'Cuidados Pessoais', 'Compras Parceladas'];

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const BANK = { id: 'acc-2', name: 'Banco', type: 'checking', balance: 1000 };

function storedState({ settings = {}, year2025 = {} } = {}) {
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário', 'Serviços'], expense: [...EXPENSE_CATEGORIES] },
      categoryTypes: {},
      accounts: [BANK],
      debts: [],
      recurringExpenses: [],
      budgets: {},
      ...settings,
    },
    2025: fullYear(year2025),
  };
}

const receivable = (fields) => ({
  type: 'income',
  category: 'Serviços',
  accountId: BANK.id,
  tags: [],
  status: 'A Receber',
  isFromInstallment: false,
  isRecurring: false,
  ...fields,
});
const expense = (fields) => ({
  type: 'expense',
  category: 'Lazer',
  accountId: BANK.id,
  tags: [],
  paymentStatus: 'Pendente',
  isFromInstallment: false,
  isRecurring: false,
  date: '2025-05-10',
  ...fields,
});

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START });
const openApp = (t, stored, { theme = 'light', width = 1280, height = 800 } = {}) =>
  openShared(t, { stored, viewport: { width, height }, colorScheme: theme });

const isOpen = (page, id) => page.locator(`#${id}`).evaluate((el) => el.style.display === 'flex');
const waitClosed = (page, id) => page.waitForFunction((modalId) => document.getElementById(modalId).style.display === 'none', id);
const statusText = (page) => page.locator('#statusBar').textContent();
// Each element's texts joined by single spaces. Read from the text nodes rather than as laid
// out (innerText): under heavy load innerText came back once without the line breaks between
// a card's lines, as if read before the card had a layout box.
const spacedTexts = (locator) =>
  locator.evaluateAll((elements) =>
    elements.map((element) => {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      const parts = [];
      while (walker.nextNode()) parts.push(walker.currentNode.data);
      return parts
        .join(' ')
        .replace(/\u00a0/g, ' ')
        .replace(/\s+/g, ' ')
        .trim();
    }),
  );
const cardTexts = (page) => spacedTexts(page.locator('#receivables-dashboard-container .receivables-card-item'));
const alertTexts = (page) => spacedTexts(page.locator('#intelligentReceivablesAlertsContainer .reminder-item'));
const alertPanelHidden = (page) =>
  page.locator('#intelligentReceivablesAlertPanel').evaluate((panel) => panel.classList.contains('hidden'));

function budgetBar(page, category) {
  return page.locator(`#budgetProgressContainer .budget-progress-item[data-category="${category}"]`).evaluate((item) => {
    const amounts = item.querySelector('.budget-progress-amounts');
    const fill = item.querySelector('.budget-progress-bar-fill');
    return {
      amounts: amounts.textContent.replace(/\u00a0/g, ' '),
      label: item.querySelector('.budget-progress-bar-text').textContent,
      amountsColor: getComputedStyle(amounts).color,
      fillColor: getComputedStyle(fill).backgroundColor,
      fillShare: Math.round((fill.getBoundingClientRect().width / fill.parentElement.getBoundingClientRect().width) * 100),
    };
  });
}

// The theme's colours as the page computes them.
const themeColors = (page) =>
  page.evaluate(() => {
    const probe = document.createElement('span');
    document.body.append(probe);
    const read = (variable) => {
      probe.style.color = `var(${variable})`;
      return getComputedStyle(probe).color;
    };
    const colors = { red: read('--accent-red'), muted: read('--text-muted'), green: read('--progress-bar-fill-green') };
    probe.remove();
    return colors;
  });

async function addExpense(page, description, amountText, category) {
  await page.locator('button[title="Nova despesa"]').click();
  await page.locator('#description').fill(description);
  await page.locator('#amount').pressSequentially(amountText);
  await page.locator('#date').fill('2025-05-12');
  await page.locator('#category').selectOption(category);
  await page.locator('#saveTransactionButton').click();
  await waitClosed(page, 'transactionModal');
}

// ---------------------------------------------------------------------------------------------

describe('budgets', () => {
  test('a budget set through the window: its bar follows the expenses and turns red past 100 %', async (t) => {
    const { page, watcher } = await openApp(
      t,
      storedState({
        settings: { budgets: { '2025-Abril': { Lazer: 50 } } },
      }),
    );
    assert.equal(await page.locator('#budgetProgressContainer').evaluate((el) => el.classList.contains('hidden')), true);

    await page.locator('#manageBudgetButton').click();
    assert.equal(await isOpen(page, 'budgetModal'), true);
    assert.equal(await page.locator('#budgetModalSubtitle strong').textContent(), 'Maio de 2025');
    assert.deepEqual(
      await page.locator('#budgetCategoryList input').evaluateAll((inputs) => inputs.map((input) => input.name)),
      EXPENSE_CATEGORIES.slice(0, -1),
    );
    const lazer = page.locator('#budgetCategoryList input[name="Lazer"]');
    // No budget yet: the field is empty, and the amount is typed as it is said.
    assert.equal(await lazer.inputValue(), '');
    await lazer.click();
    await lazer.pressSequentially('500');
    assert.equal(await lazer.inputValue(), '500');
    await page.locator('#saveBudgetButton').click();
    await waitClosed(page, 'budgetModal');
    assert.equal(await statusText(page), 'Orçamento salvo com sucesso!');
    assert.deepEqual((await readStoredState(page)).settings.budgets, {
      '2025-Abril': { Lazer: 50 },
      '2025-Maio': { Lazer: 500 },
    });

    const colors = await themeColors(page);
    assert.deepEqual(await budgetBar(page, 'Lazer'), {
      amounts: 'R$ 0,00 / R$ 500,00',
      label: '0%',
      amountsColor: colors.muted,
      fillColor: colors.green,
      fillShare: 0,
    });

    await addExpense(page, 'Cinema', '300', 'Lazer');
    assert.deepEqual(await budgetBar(page, 'Lazer'), {
      amounts: 'R$ 300,00 / R$ 500,00',
      label: '60%',
      amountsColor: colors.muted,
      fillColor: colors.green,
      fillShare: 60,
    });

    await addExpense(page, 'Show', '250,00', 'Lazer');
    await animationsDone(page);
    assert.deepEqual(await budgetBar(page, 'Lazer'), {
      amounts: 'R$ 550,00 / R$ 500,00',
      label: '110%',
      amountsColor: colors.red,
      fillColor: colors.red,
      fillShare: 100,
    });
    assert.deepEqual(watcher.problems, []);
  });
});

describe('receivables', () => {
  const april = receivable({ id: 'rec-april', description: 'Consultoria ACME', amount: 1500, date: '2025-04-25' });
  const may = receivable({ id: 'rec-may', description: 'Projeto site', amount: 800, date: '2025-05-18' });
  const june = receivable({ id: 'rec-june', description: 'Aula particular', amount: 200, date: '2025-06-05' });
  const state = () =>
    storedState({ year2025: { Abril: { income: [april] }, Maio: { income: [may] }, Junho: { income: [june] } } });

  async function receive(page, id) {
    await page.locator('#receivables-dashboard-container .receivables-card-item').first().click();
    assert.equal(await isOpen(page, 'receivablesManagerModal'), true);
    await page.locator(`#receivablesManagerList .receivable-item[data-id="${id}"] button`).click();
    assert.equal(await isOpen(page, 'receivablesManagerModal'), false);
    assert.equal(await page.locator('#modalTitle').textContent(), 'Registrar Recebimento');
    assert.equal(await page.locator('#date').inputValue(), '20/05/2025', 'shown day first');
    await page.locator('#incomeStatus').selectOption('Recebido');
    await page.locator('#saveTransactionButton').click();
    await waitClosed(page, 'transactionModal');
  }

  test('last month\'s late receivable shows under "Vencido"; received ones move to their payment month and leave cards and alerts', async (t) => {
    const { page, watcher } = await openApp(t, state());
    assert.deepEqual(await cardTexts(page), ['Vencido R$ 2.300,00 em 2 item(s)', 'A Receber (Futuro) R$ 200,00 em 1 item(s)']);
    assert.deepEqual(await alertTexts(page), ['Projeto site Atrasado há 2 dia(s). Hora de cobrar! R$ 800,00']);

    await page.locator('#receivables-dashboard-container .receivables-card-item.overdue').click();
    const rowItems = page.locator('#receivablesManagerList .receivable-item');
    const lateFlags = await rowItems.evaluateAll((items) => items.map((item) => item.classList.contains('overdue-item')));
    const rows = (await spacedTexts(rowItems)).map((text, i) => ({ late: lateFlags[i], text }));
    assert.deepEqual(rows, [
      { late: true, text: 'Consultoria ACME Venceu em: 25/04/2025 R$ 1.500,00 Receber' },
      { late: true, text: 'Projeto site Venceu em: 18/05/2025 R$ 800,00 Receber' },
      { late: false, text: 'Aula particular Vencimento: 05/06/2025 R$ 200,00 Receber' },
    ]);
    await page.locator('#doneReceivablesManagerModal').click();

    // April's invoice, received today, moves to May and leaves the cards.
    await receive(page, 'rec-april');
    let data = await readStoredState(page);
    assert.deepEqual(data['2025'].Abril.income, []);
    assert.deepEqual(
      data['2025'].Maio.income.map((entry) => [entry.id, entry.status, entry.date, entry.originalDueDate]),
      [
        ['rec-may', 'A Receber', '2025-05-18', undefined],
        ['rec-april', 'Recebido', '2025-05-20', '2025-04-25'],
      ],
    );
    assert.deepEqual(await cardTexts(page), ['Vencido R$ 800,00 em 1 item(s)', 'A Receber (Futuro) R$ 200,00 em 1 item(s)']);
    assert.equal(await alertPanelHidden(page), false);

    // May's, received today, leaves the late card and the alerts.
    await receive(page, 'rec-may');
    data = await readStoredState(page);
    assert.equal(data['2025'].Maio.income.find((entry) => entry.id === 'rec-may').status, 'Recebido');
    assert.deepEqual(await cardTexts(page), ['A Receber (Futuro) R$ 200,00 em 1 item(s)']);
    assert.equal(await alertPanelHidden(page), true);
    assert.deepEqual(watcher.problems, []);
  });

  test("viewing last month shows no cards; its late receivable is in that month's alerts", async (t) => {
    const { page, watcher } = await openApp(t, state());
    await page.locator('#accordionTrigger').click();
    await page.locator('#monthsGrid .month-card[data-month-index="3"]').click();
    await page.waitForFunction(() => document.getElementById('triggerTitle').textContent === 'Abril de 2025');
    assert.deepEqual(await cardTexts(page), []);
    assert.deepEqual(await alertTexts(page), ['Consultoria ACME Atrasado há 25 dia(s). Hora de cobrar! R$ 1.500,00']);
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// Layout: eight-digit amounts at the narrowest and widest window, in both themes.

const BIG = 99999999.99;
const LONG_NAME = 'Cuidados Pessoais';

function layoutState(theme) {
  return storedState({
    settings: {
      theme,
      budgets: { '2025-Maio': { Moradia: BIG, [LONG_NAME]: 1500, Lazer: 500, Alimentação: 80000000 } },
    },
    year2025: {
      Abril: {
        income: [
          receivable({
            id: 'r1',
            description: 'Consultoria para a Construtora Horizonte Azul Ltda. - etapa 3',
            amount: BIG,
            date: '2025-04-10',
          }),
        ],
      },
      Maio: {
        income: [
          receivable({ id: 'r2', description: 'Projeto <b>site</b>', amount: BIG, date: '2025-05-20' }),
          receivable({ id: 'r3', description: 'Aula particular', amount: 350, date: '2025-05-21' }),
          receivable({
            id: 'r4',
            description: 'Reembolso do condomínio com um nome bem comprido para cortar',
            amount: 12345678.9,
            date: '2025-05-24',
          }),
          receivable({ id: 'r5', description: 'Fatura atrasada', amount: BIG, date: '2025-05-02' }),
        ],
        expenses: [
          expense({ description: 'Aluguel', category: 'Moradia', amount: 45000000 }),
          expense({ description: 'Salão', category: LONG_NAME, amount: 1600 }),
          expense({ description: 'Cinema', category: 'Lazer', amount: 500 }),
          expense({ description: 'Mercado', category: 'Alimentação', amount: 90000000 }),
        ],
      },
      Julho: { income: [receivable({ id: 'r6', description: 'Venda futura', amount: BIG, date: '2025-07-01' })] },
    },
  });
}

// Elements inside `selector` that stick out of it sideways, or texts cut without an ellipsis.
const overflowing = (page, selector) =>
  page.evaluate((rootSelector) => {
    const problems = [];
    for (const root of document.querySelectorAll(rootSelector)) {
      const box = root.getBoundingClientRect();
      if (box.width === 0) continue;
      for (const element of root.querySelectorAll('*')) {
        const rect = element.getBoundingClientRect();
        if (rect.width === 0) continue;
        if (rect.left < box.left - 0.5 || rect.right > box.right + 0.5)
          problems.push(`${rootSelector}: ${element.className || element.tagName} sticks out`);
        const style = getComputedStyle(element);
        if (
          element.scrollWidth > element.clientWidth + 1 &&
          style.overflowX !== 'visible' &&
          style.textOverflow !== 'ellipsis' &&
          style.overflowX !== 'auto' &&
          style.overflowX !== 'scroll'
        ) {
          problems.push(`${rootSelector}: ${element.className || element.tagName} cut`);
        }
      }
    }
    return problems;
  }, selector);

async function shoot(page, locator, name) {
  mkdirSync(screenshotDir, { recursive: true });
  await locator.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

describe('layout and screenshots', () => {
  for (const width of [940, 1920]) {
    test(`budget block, cards, alerts and both windows at ${width} px in both themes`, async (t) => {
      for (const theme of ['light', 'dark']) {
        const { page, watcher } = await openApp(t, layoutState(theme), { theme, width, height: 1000 });
        const blocks = ['#budgetProgressContainer', '#receivables-dashboard-container', '#intelligentReceivablesAlertPanel'];
        for (const block of blocks) assert.deepEqual(await overflowing(page, block), [], `${theme} ${width}`);
        assert.deepEqual(await alertTexts(page), [
          'Fatura atrasada Atrasado há 18 dia(s). Hora de cobrar! R$ 99.999.999,99',
          'Projeto <b>site</b> Vence HOJE. Não se esqueça de cobrar! R$ 99.999.999,99',
          'Aula particular Vence AMANHÃ. Prepare a cobrança. R$ 350,00',
          'Reembolso do condomínio com um nome bem comprido para cortar Vence em 4 dias. R$ 12.345.678,90',
        ]);
        assert.deepEqual(await cardTexts(page), [
          'Vencido R$ 199.999.999,98 em 2 item(s)',
          'A Receber (Futuro) R$ 212.346.028,88 em 4 item(s)',
        ]);

        await shoot(page, page.locator('#intelligentReceivablesAlertPanel'), `alerts-panel-${width}-${theme}`);
        await shoot(page, page.locator('#receivables-dashboard-container'), `receivables-cards-${width}-${theme}`);
        await page.locator('#budgetProgressContainer').scrollIntoViewIfNeeded();
        await animationsDone(page);
        await shoot(page, page.locator('#budgetProgressContainer'), `budget-progress-${width}-${theme}`);

        await page.locator('#manageBudgetButton').click();
        await animationsDone(page);
        assert.deepEqual(await overflowing(page, '#budgetModal .modal-content'), [], `${theme} ${width}`);
        await saveScreenshot(page, `budget-window-${width}-${theme}`);
        await page.keyboard.press('Escape');

        await page.locator('#receivables-dashboard-container .receivables-card-item.future').click();
        await animationsDone(page);
        assert.deepEqual(await overflowing(page, '#receivablesManagerModal .modal-content'), [], `${theme} ${width}`);
        await saveScreenshot(page, `receivables-window-${width}-${theme}`);
        await page.keyboard.press('Escape');
        assert.deepEqual(watcher.problems, []);
      }
    });
  }
});
