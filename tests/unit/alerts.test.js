// Collection alerts: message, icon and colour by days left, which receivables of the viewed
// month are shown and in what order, and the panel on the real main page. "Today" is fixed
// by the test's clock.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { getDaysUntil } from '../../src/js/ui/utils.js';
import { alertLook, collectionAlerts } from '../../src/js/rules/collectionAlerts.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';

let consoleErrors;

function setToday(t, iso) {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: new Date(`${iso}T10:00:00`).getTime() });
}

beforeEach((t) => {
  loadMainPageIntoDocument();
  initializeUiElements();
  ({ error: consoleErrors } = quietConsole(t, ['error']));
});

const receivable = (date, fields = {}) => ({
  id: `r-${date}`,
  description: `Cobrança ${date}`,
  amount: 100,
  date,
  status: 'A Receber',
  ...fields,
});

test('message, icon and colour by days left', () => {
  const cases = [
    [-30, 'Atrasado há 30 dia(s). Hora de cobrar!', 'fa-calendar-times', 'text-red-500 dark:text-red-400'],
    [-1, 'Atrasado há 1 dia(s). Hora de cobrar!', 'fa-calendar-times', 'text-red-500 dark:text-red-400'],
    [0, 'Vence HOJE. Não se esqueça de cobrar!', 'fa-bell', 'text-amber-500 dark:text-amber-400'],
    [1, 'Vence AMANHÃ. Prepare a cobrança.', 'fa-hourglass-half', 'text-sky-500 dark:text-sky-400'],
    [2, 'Vence em 2 dias.', 'fa-clock', 'text-gray-500 dark:text-gray-400'],
    [7, 'Vence em 7 dias.', 'fa-clock', 'text-gray-500 dark:text-gray-400'],
  ];
  for (const [days, message, iconName, color] of cases) {
    assert.deepEqual(alertLook(days), { message, icon: iconName, color }, `${days} days`);
  }
});

test('on the 10th: late first, then today, tomorrow and up to a week; later, received and undated entries left out', (t) => {
  setToday(t, '2025-05-10');
  const income = [
    receivable('2025-05-17'),
    receivable('2025-05-18'),
    receivable('2025-05-11'),
    receivable('2025-05-10'),
    receivable('2025-05-05'),
    receivable('2025-05-12', { id: 'first-12' }),
    receivable('2025-05-12', { id: 'second-12' }),
    receivable('2025-05-09', { status: 'Recebido' }),
    receivable(''),
    receivable(undefined),
    receivable('10/05/2025'),
    null,
    receivable('2024-01-10'),
  ];
  const alerts = collectionAlerts(income, getDaysUntil);
  assert.deepEqual(
    alerts.map(({ entry, days }) => [entry.id, days]),
    [
      ['r-2024-01-10', -486],
      ['r-2025-05-05', -5],
      ['r-2025-05-10', 0],
      ['r-2025-05-11', 1],
      ['first-12', 2],
      ['second-12', 2],
      ['r-2025-05-17', 7],
    ],
  );
});

function showMonth(data, year, month) {
  state.setAppData({
    ...data,
    settings: { currentYear: year, accounts: [], debts: [], recurringExpenses: [], creditCards: [], ...data.settings },
  });
  state.setCurrentMonth(month);
  state.setCurrentYear(year);
  renderer.renderUI();
}

const month = (income) => ({ income, expenses: [], movements: [] });
const panelHidden = () => ui.intelligentReceivablesAlertPanel.classList.contains('hidden');
const shownAlerts = () =>
  [...ui.intelligentReceivablesAlertsContainer.querySelectorAll('.reminder-item')].map((item) => ({
    icon: item.querySelector('i').className,
    description: item.querySelector('.reminder-details p').textContent,
    message: item.querySelectorAll('.reminder-details p')[1].textContent,
    messageClass: item.querySelectorAll('.reminder-details p')[1].className,
    amount: item.querySelector('.reminder-amount').textContent.replace(/\u00a0/g, ' '),
  }));

test("the panel shows the viewed month only: last month's late receivable shows when that month is viewed", (t) => {
  setToday(t, '2025-05-10');
  const data = {
    2025: {
      Abril: month([receivable('2025-04-28', { description: '<b>Cliente</b> antigo' })]),
      Maio: month([receivable('2025-05-20')]),
    },
  };
  showMonth(data, 2025, 'Maio');
  assert.ok(panelHidden(), "the late one of April is not in May's panel, the 20th is too far");
  assert.equal(ui.intelligentReceivablesAlertsContainer.textContent.trim(), 'Nenhuma cobrança importante para os próximos dias.');

  showMonth(data, 2025, 'Abril');
  assert.equal(panelHidden(), false);
  assert.deepEqual(shownAlerts(), [
    {
      icon: 'fas fa-calendar-times text-red-500 dark:text-red-400',
      description: '<b>Cliente</b> antigo',
      message: 'Atrasado há 12 dia(s). Hora de cobrar!',
      messageClass: 'text-sm font-semibold text-red-500 dark:text-red-400',
      amount: 'R$ 100,00',
    },
  ]);
  assert.equal(ui.intelligentReceivablesAlertsContainer.querySelector('b'), null, 'a description is text');

  showMonth(data, 2025, 'Junho');
  assert.ok(panelHidden(), 'a month without receivables hides the panel again');
  assert.equal(consoleErrors.mock.callCount(), 0);
});

test('on the 28th of a 31-day month, the 2nd of next month is 5 days away, shown only when next month is viewed', (t) => {
  setToday(t, '2025-05-28');
  const data = { 2025: { Maio: month([]), Junho: month([receivable('2025-06-02', { amount: 99999999.99 })]) } };
  showMonth(data, 2025, 'Maio');
  assert.ok(panelHidden());
  showMonth(data, 2025, 'Junho');
  assert.deepEqual(
    shownAlerts().map(({ message, amount }) => [message, amount]),
    [['Vence em 5 dias.', 'R$ 99.999.999,99']],
  );
});

test('a viewed month without a record, or with entries lacking dates, hides the panel without errors', (t) => {
  setToday(t, '2025-05-10');
  showMonth({}, 2031, 'Março');
  assert.ok(panelHidden());
  showMonth({ 2025: { Maio: month([{ id: 'x', status: 'A Receber', amount: 5 }, receivable('amanhã')]) } }, 2025, 'Maio');
  assert.ok(panelHidden());
  assert.equal(consoleErrors.mock.callCount(), 0);
});
