// An entry typed with a date in another month, in the real executable: it is stored in its own
// month, the view stays, the status message says where it went and offers, beside "Desfazer",
// a button that opens that month; clicked on the X display, the month is shown with the entry.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { createProfile } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { clickAt, focusWindow, pressKeys, screenshot, typeText } from './support/x11.js';
import { clickInMain, startOnMainPage, typeInto } from './support/main-window.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

const MONTHS = [
  'Janeiro',
  'Fevereiro',
  'Março',
  'Abril',
  'Maio',
  'Junho',
  'Julho',
  'Agosto',
  'Setembro',
  'Outubro',
  'Novembro',
  'Dezembro',
];
const pad2 = (number) => String(number).padStart(2, '0');

// The status bar's text and its buttons (drawn in its shadow tree), with their centres.
const statusNow = (app) =>
  app.run('main', () => {
    const bar = document.getElementById('statusBar');
    const buttons = [...(bar.shadowRoot?.querySelectorAll('button') ?? [])].map((button) => {
      const box = button.getBoundingClientRect();
      return { label: button.textContent, x: box.x + box.width / 2, y: box.y + box.height / 2 };
    });
    return { text: bar.textContent, visible: bar.classList.contains('visible'), buttons };
  });

test('an expense typed for last month says where it went, and its button opens that month', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const { app, mainWindow } = await startOnMainPage(display, profile, defer);

  // The month before this one: December of last year in January.
  const now = new Date();
  const target = new Date(now.getFullYear(), now.getMonth() - 1, 5);
  const targetYear = target.getFullYear();
  const targetMonth = MONTHS[target.getMonth()];
  const typedDate = `05/${pad2(target.getMonth() + 1)}/${targetYear}`;
  const viewed = await app.run('main', async () => {
    const { currentMonth, currentYear } = await import('./js/data/state.js');
    return { month: currentMonth, year: currentYear };
  });
  assert.deepEqual(viewed, { month: MONTHS[now.getMonth()], year: now.getFullYear() });

  await clickInMain(display, app, mainWindow, 'button[title="Nova despesa"]');
  await waitFor('the expense form to open', () =>
    app.run('main', () => document.getElementById('transactionModal').style.display === 'flex'),
  );
  await typeInto(display, app, mainWindow, '#description', 'Conta de luz');
  // The amount is typed, and read as the form reads it; its value is not what this test checks.
  await clickInMain(display, app, mainWindow, '#amount');
  await typeText(display, '8990');
  await app.run('main', () => {
    const field = document.getElementById('date');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return true;
  });
  await typeInto(display, app, mainWindow, '#date', typedDate, `${targetYear}-${pad2(target.getMonth() + 1)}-05`);
  await pressKeys(display, 'Tab');
  await clickInMain(display, app, mainWindow, '#saveTransactionButton');

  const expected = `Despesa lançada em ${targetMonth.toLowerCase()} de ${targetYear}.`;
  const shown = await waitFor('the message of where it went', async () => {
    const status = await statusNow(app);
    return status.text === expected && status.buttons.length === 2 ? status : undefined;
  });
  assert.deepEqual(
    shown.buttons.map((button) => button.label),
    ['Abrir o mês', 'Desfazer'],
  );
  const stored = await app.run(
    'main',
    async (year, month) => {
      const { loadAppData } = await import('./js/services/databaseService.js');
      return (await loadAppData())[year][month].expenses.map((entry) => entry.description);
    },
    String(targetYear),
    targetMonth,
  );
  assert.deepEqual(stored, ['Conta de luz'], 'stored in its own month');
  assert.equal(
    await app.run('main', () => document.getElementById('triggerTitle').textContent),
    `${viewed.month} de ${viewed.year}`,
    'the view stays until asked',
  );
  await screenshot(display, mainWindow, 'host-other-month-message');

  // The month's button, clicked on the display.
  await focusWindow(display, mainWindow);
  await clickAt(display, mainWindow, shown.buttons[0].x, shown.buttons[0].y);
  await waitFor('the month the entry went to', () =>
    app.run(
      'main',
      (title) =>
        document.getElementById('triggerTitle').textContent === title &&
        [...document.querySelectorAll('#expensesTable tbody tr')].some((row) => row.textContent.includes('Conta de luz')),
      `${targetMonth} de ${targetYear}`,
    ),
  );
  await screenshot(display, mainWindow, 'host-other-month-opened');
});
