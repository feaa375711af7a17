// Takes the screenshots of the help pages (src/help/img/<topic>.png) from the real main
// page in Chromium, with a small example ledger. Run it by hand from the repository root
// whenever a window shown in the help changes, and commit the images:
//
//   node tests/browser/help-screenshots.mjs [topic ...]     (e.g. 3-3 3-4; default: all)
//
// Each topic names what to show: a window opened by its button, or a block of the page.
// A window whose feature is not wired yet is shown by opening it directly.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startHarness } from './support/harness.js';
import { repoRoot } from './support/paths.js';
import { seedStoredState } from './support/stored-state.js';
import { bootFinished, animationsDone } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

const OUT = join(repoRoot, 'src', 'help', 'img');
const CLOCK = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1100, height: 760 };

// The window opened by `button` (its content box is captured).
const windowOf = (button, modal) => ({ button, modal });
// A block of the main page, opening the collapsible `trigger` first when given.
const blockOf = (selector, trigger) => ({ block: selector, trigger });

const TOPICS = {
  '1-1': { viewport: true },
  '1-2': windowOf('#manageAccountsButton', '#manageAccountsModal'),
  '1-3': windowOf('#manageCategoriesButton', '#manageCategoriesModal'),
  '1-4': windowOf('#monthContent button[data-action="new-expense"], #monthContent .btn-danger', '#transactionModal'),
  '2-1': windowOf('#newMovementButton', '#movementModal'),
  '2-2': blockOf('#monthContent'),
  '2-3': blockOf('#receivables-dashboard-container'),
  '2-4': { viewport: true, scrollTo: '#accordionTrigger' },
  '3-1': windowOf('#manageRecurringExpensesButton', '#recurringExpenseModal'),
  '3-2': blockOf('#accordionContent', '#accordionTrigger'),
  '3-3': windowOf('#manageCreditCardsButton', '#manageCreditCardsModal'),
  '3-4': windowOf('#manageDebtsButton', '#debtModal'),
  '3-5': windowOf('#viewStatementsButton', '#statementViewerModal'),
  '3-6': blockOf('#debtsDisplaySection', '#debts-accordion-trigger'),
  '4-0': blockOf('#globalDashboardSection'),
  '4-1': blockOf('#chartsSectionCard'),
  '4-2': blockOf('#chartsSectionCard'),
  '4-3': blockOf('#cdbSimulatorSection', '#cdb-simulator-accordion-trigger'),
  '4-4': windowOf('#launchYieldsButton', '#yieldsModal'),
  '5-1': { cards: ['#securitySettingsButton', '#newMovementButton', '#importJsonCardBtn'] },
  '5-2': windowOf('#securitySettingsButton', '#securityModal'),
  '5-3': { gate: true },
  '6-0': windowOf('#openHelpCenterButton', '#helpCenterModal'),
};

// A small, believable ledger for May 2025.
function exampleState() {
  const year = fullYear();
  const may = year['Maio'];
  may.income.push(
    {
      id: 'i1',
      description: 'Salário',
      amount: 6850,
      date: '2025-05-05',
      category: 'Salário',
      accountId: 'acc-1',
      status: 'Recebido',
      tags: [],
    },
    {
      id: 'i2',
      description: 'Projeto de design',
      amount: 1800,
      date: '2025-05-28',
      category: 'Freelance',
      accountId: 'acc-1',
      status: 'A Receber',
      tags: ['cliente'],
    },
  );
  // The recurring template below adds May's internet bill itself.
  may.expenses.push(
    {
      id: 'e1',
      description: 'Aluguel',
      amount: 2100,
      date: '2025-05-10',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pago',
      tags: [],
    },
    {
      id: 'e2',
      description: 'Supermercado',
      amount: 742.35,
      date: '2025-05-12',
      category: 'Alimentação',
      accountId: 'acc-1',
      paymentStatus: 'Conciliado',
      tags: [],
    },
    {
      id: 'e3',
      description: 'Conta de luz',
      amount: 189.9,
      date: '2025-05-22',
      category: 'Moradia',
      accountId: 'acc-1',
      paymentStatus: 'Pendente',
      tags: [],
    },
  );
  may.movements.push({
    id: 'mov-1',
    sourceAccountId: 'acc-1',
    destinationAccountId: 'acc-2',
    amount: 300,
    date: '2025-05-06',
    description: 'Saque',
  });
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: {
        income: ['Salário', 'Freelance', 'Rendimentos'],
        expense: ['Moradia', 'Alimentação', 'Transporte', 'Lazer', 'Saúde'],
      },
      accounts: [
        { id: 'acc-1', name: 'Conta Corrente', balance: 3200, type: 'checking' },
        { id: 'acc-2', name: 'Carteira', balance: 150, type: 'cash' },
        { id: 'acc-3', name: 'Reserva (CDB)', balance: 12000, type: 'investment', yieldsEnabled: true },
      ],
      creditCards: [],
      debts: [],
      investmentParameters: [],
      recurringExpenses: [
        {
          id: 'r1',
          description: 'Internet',
          amount: 119.9,
          dueDay: 15,
          category: 'Moradia',
          startDate: '2025-01-01',
          endDate: '',
        },
      ],
    },
    2025: year,
  };
}

async function openMainPage(context, baseUrl) {
  const page = await context.newPage();
  await page.clock.install({ time: CLOCK });
  await seedStoredState(page, baseUrl, exampleState());
  await page.goto(`${baseUrl}/index.html`);
  await bootFinished(page);
  return page;
}

async function capture(page, baseUrl, topic, how) {
  const path = join(OUT, `${topic}.png`);
  // The boot's status message would cover part of the picture.
  await page.evaluate(() => document.getElementById('statusBar')?.classList.remove('visible'));
  if (how.gate) {
    await page.setViewportSize({ width: 420, height: 500 });
    await page.goto(`${baseUrl}/pin.html`);
    await animationsDone(page);
    await page.screenshot({ path });
    return;
  }
  if (how.viewport) {
    if (how.scrollTo) await page.locator(how.scrollTo).scrollIntoViewIfNeeded();
    await animationsDone(page);
    await page.screenshot({ path });
    return;
  }
  if (how.cards) {
    const boxes = [];
    for (const selector of how.cards) {
      boxes.push(
        await page.locator(selector).evaluate((el) => {
          const r = el.closest('.card').getBoundingClientRect();
          return { x: r.left, y: r.top, right: r.right, bottom: r.bottom };
        }),
      );
    }
    const clip = {
      x: Math.min(...boxes.map((b) => b.x)) - 8,
      y: Math.min(...boxes.map((b) => b.y)) - 8,
    };
    clip.width = Math.max(...boxes.map((b) => b.right)) + 8 - clip.x;
    clip.height = Math.max(...boxes.map((b) => b.bottom)) + 8 - clip.y;
    await page.screenshot({ path, clip });
    return;
  }
  if (how.modal) {
    const button = page.locator(how.button).first();
    if (await button.count()) await button.click().catch(() => {});
    const modal = page.locator(how.modal);
    if (!(await modal.evaluate((el) => el.style.display === 'flex'))) {
      await modal.evaluate((el) => {
        el.style.display = 'flex';
      });
    }
    await animationsDone(page);
    await modal.locator('.modal-content').first().screenshot({ path });
    await page.keyboard.press('Escape');
    await modal.evaluate((el) => {
      el.style.display = 'none';
    });
    return;
  }
  if (how.trigger) {
    await page.locator(how.trigger).click();
    await page.waitForTimeout(500);
  }
  const block = page.locator(how.block);
  const shown = (await block.isVisible()) && (await block.evaluate((el) => el.getBoundingClientRect().height)) >= 24;
  if (shown) {
    await block.scrollIntoViewIfNeeded();
    await animationsDone(page);
    await block.screenshot({ path });
  } else {
    // Nothing drawn there yet (a feature still to come): the page around where it goes.
    await block.evaluate((el) => (el.offsetParent ? el : el.parentElement).scrollIntoView({ block: 'center' }));
    await animationsDone(page);
    await page.screenshot({ path });
  }
  if (how.trigger) await page.locator(how.trigger).click();
}

const wanted = process.argv.slice(2);
const topics = Object.entries(TOPICS).filter(([topic]) => wanted.length === 0 || wanted.includes(topic));
mkdirSync(OUT, { recursive: true });
const harness = await startHarness();
try {
  for (const [topic, how] of topics) {
    // A fresh page per topic: nothing left open by the one before.
    const context = await harness.browser.newContext({ viewport: VIEWPORT, locale: 'pt-BR', colorScheme: 'light' });
    try {
      const page = await openMainPage(context, harness.baseUrl);
      await capture(page, harness.baseUrl, topic, how);
      console.log(`${topic}: ${join('src', 'help', 'img', `${topic}.png`)}`);
    } finally {
      await context.close();
    }
  }
} finally {
  await harness.close();
}
