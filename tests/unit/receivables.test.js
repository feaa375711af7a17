// Receivables: which entries are late or future for a given today and viewed month (late ones
// of earlier months stay under "Vencido" while the current month or a later one is viewed),
// the two cards and the window on the real main page, and entries without a readable date.
import { test, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import * as renderer from '../../src/js/ui/renderer.js';
import { updateReceivables, EMPTY_LIST_MESSAGE } from '../../src/js/features/receivables.js';
import { classifyReceivables, isCalendarDate, managerRows } from '../../src/js/rules/receivableGroups.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-15T10:00:00');
let consoleErrors;

beforeEach((t) => {
  loadMainPageIntoDocument();
  initializeUiElements();
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  ({ error: consoleErrors } = quietConsole(t, ['error']));
});

const receivable = (date, amount = 100, fields = {}) => ({
  id: `r-${date}-${amount}`,
  description: `Fatura ${date}`,
  amount,
  date,
  status: 'A Receber',
  category: 'Serviços',
  ...fields,
});

// ---------------------------------------------------------------------------------------------
// Rules

describe('late and future receivables', () => {
  const dates = [
    '2024-11-02',
    '2025-04-28',
    '2025-04-30',
    '2025-05-01',
    '2025-05-14',
    '2025-05-15',
    '2025-05-31',
    '2025-06-01',
    '2025-06-03',
    '2026-01-10',
  ];
  const entries = dates.map((date) => receivable(date));
  const classify = (year, monthIndex, todayIso = '2025-05-15') => {
    const { late, future } = classifyReceivables(entries, { year, monthIndex, todayIso });
    return { late: late.map((entry) => entry.date), future: future.map((entry) => entry.date) };
  };

  test('by the viewed month, on the 15th of May 2025', () => {
    const cases = [
      {
        name: 'the current month: late ones of any earlier month and year too; today is future',
        year: 2025,
        monthIndex: 4,
        expected: {
          late: ['2024-11-02', '2025-04-28', '2025-04-30', '2025-05-01', '2025-05-14'],
          future: ['2025-05-15', '2025-05-31', '2025-06-01', '2025-06-03', '2026-01-10'],
        },
      },
      {
        name: "next month: the late ones stay; the current month's still to come are left out",
        year: 2025,
        monthIndex: 5,
        expected: {
          late: ['2024-11-02', '2025-04-28', '2025-04-30', '2025-05-01', '2025-05-14'],
          future: ['2025-06-01', '2025-06-03', '2026-01-10'],
        },
      },
      {
        name: 'a later year',
        year: 2026,
        monthIndex: 0,
        expected: { late: ['2024-11-02', '2025-04-28', '2025-04-30', '2025-05-01', '2025-05-14'], future: ['2026-01-10'] },
      },
      { name: 'last month shows nothing', year: 2025, monthIndex: 3, expected: { late: [], future: [] } },
      { name: 'the same month of the year before shows nothing', year: 2024, monthIndex: 4, expected: { late: [], future: [] } },
      { name: 'December of the year before shows nothing', year: 2024, monthIndex: 11, expected: { late: [], future: [] } },
    ];
    for (const { name, year, monthIndex, expected } of cases) assert.deepEqual(classify(year, monthIndex), expected, name);
  });

  test('on the first day of a month and on the last day of a year', () => {
    assert.deepEqual(classify(2025, 4, '2025-05-01'), {
      late: ['2024-11-02', '2025-04-28', '2025-04-30'],
      future: ['2025-05-01', '2025-05-14', '2025-05-15', '2025-05-31', '2025-06-01', '2025-06-03', '2026-01-10'],
    });
    assert.deepEqual(classify(2026, 0, '2025-12-31'), {
      late: dates.slice(0, 9),
      future: ['2026-01-10'],
    });
    assert.deepEqual(classify(2025, 11, '2026-01-02'), { late: [], future: [] });
  });

  test('entries without a readable date are left out', () => {
    for (const date of [
      undefined,
      null,
      '',
      '15/05/2025',
      '2025-13-01',
      '2025-5-1',
      '2025-05-00',
      20250510,
      '2025-05-10T00:00',
    ]) {
      assert.equal(isCalendarDate(date), false, String(date));
      const { late, future } = classifyReceivables([receivable(date)], { year: 2025, monthIndex: 4, todayIso: '2025-05-15' });
      assert.equal(late.length + future.length, 0, String(date));
    }
    assert.equal(isCalendarDate('2025-02-28'), true);
  });

  test('the window lists late and future together, earliest first, equal dates in stored order', () => {
    const a = receivable('2025-05-20', 1);
    const b = receivable('2025-05-02', 2);
    const c = receivable('2025-05-20', 3);
    const d = receivable('2024-01-01', 4);
    const rows = managerRows([b, d], [a, c]);
    assert.deepEqual(
      rows.map((row) => [row.entry.amount, row.late]),
      [
        [4, true],
        [2, true],
        [1, false],
        [3, false],
      ],
    );
  });
});

// ---------------------------------------------------------------------------------------------
// On the page

function showState(data, { year = 2025, month = 'Maio' } = {}) {
  state.setAppData({
    ...data,
    settings: { currentYear: year, accounts: [], debts: [], recurringExpenses: [], creditCards: [], ...data.settings },
  });
  state.setCurrentMonth(month);
  state.setCurrentYear(year);
  renderer.renderUI();
}

const month = (income) => ({ income, expenses: [], movements: [] });
const cards = () =>
  [...ui.receivablesDashboardContainerEl.querySelectorAll('.receivables-card-item')].map((card) => ({
    className: card.className,
    text: card.textContent.replace(/\u00a0/g, ' '),
  }));

test('cards: two late receivables of 100 and 50, one from last year; a future one; received income never counts', () => {
  showState({
    2024: { Dezembro: month([receivable('2024-12-20', 50, { description: '<img src=x onerror=alert(1)>' })]) },
    2025: {
      Maio: month([
        receivable('2025-05-14', 100),
        receivable('2025-05-16', 99999999.99),
        { ...receivable('2025-05-01', 7), status: 'Recebido' },
      ]),
    },
  });
  assert.deepEqual(cards(), [
    { className: 'receivables-card-item overdue w-full text-left', text: 'VencidoR$ 150,00em 2 item(s)' },
    { className: 'receivables-card-item future w-full text-left', text: 'A Receber (Futuro)R$ 99.999.999,99em 1 item(s)' },
  ]);

  ui.receivablesDashboardContainerEl.querySelector('.overdue').click();
  assert.equal(ui.receivablesManagerModalEl.style.display, 'flex');
  const rows = [...ui.receivablesManagerList.querySelectorAll('.receivable-item')].map((row) => ({
    late: row.classList.contains('overdue-item'),
    description: row.querySelector('.description').textContent,
    title: row.querySelector('.description').title,
    date: row.querySelector('.date').textContent,
    amount: row.querySelector('.amount').textContent.replace(/\u00a0/g, ' '),
  }));
  assert.deepEqual(rows, [
    {
      late: true,
      description: '<img src=x onerror=alert(1)>',
      title: '<img src=x onerror=alert(1)>',
      date: 'Venceu em: 20/12/2024',
      amount: 'R$ 50,00',
    },
    {
      late: true,
      description: 'Fatura 2025-05-14',
      title: 'Fatura 2025-05-14',
      date: 'Venceu em: 14/05/2025',
      amount: 'R$ 100,00',
    },
    {
      late: false,
      description: 'Fatura 2025-05-16',
      title: 'Fatura 2025-05-16',
      date: 'Vencimento: 16/05/2025',
      amount: 'R$ 99.999.999,99',
    },
  ]);
  assert.equal(ui.receivablesManagerList.querySelector('img'), null, 'a description is text');

  // "Receber" hands the entry's id to the page handler, whatever month the entry lies in.
  const received = [];
  globalThis.markAsReceivedHandler = (id) => received.push(id);
  for (const button of ui.receivablesManagerList.querySelectorAll('button')) {
    assert.equal(button.textContent, 'Receber');
    button.click();
  }
  delete globalThis.markAsReceivedHandler;
  assert.deepEqual(received, ['r-2024-12-20-50', 'r-2025-05-14-100', 'r-2025-05-16-99999999.99']);
});

test('no cards for a past month, none without receivables, and an empty window', () => {
  showState({ 2025: { Abril: month([receivable('2025-04-10')]) } }, { month: 'Abril' });
  assert.equal(ui.receivablesDashboardContainerEl.children.length, 0);
  globalThis.receivables.openManager();
  assert.equal(ui.receivablesManagerList.textContent, EMPTY_LIST_MESSAGE);

  showState({ 2025: { Maio: month([{ ...receivable('2025-05-10'), status: 'Recebido' }]) } });
  assert.equal(ui.receivablesDashboardContainerEl.children.length, 0);
});

test('income entries without a date or with an unreadable one do not stop the redraw', () => {
  showState({
    2025: {
      Maio: month([
        { id: 'x1', description: 'Sem data', amount: 10, status: 'A Receber' },
        receivable('10/05/2025', 20),
        receivable(null, 30),
        receivable('2025-05-02', 'quarenta'),
        receivable('2025-05-03', 5),
      ]),
    },
  });
  assert.equal(consoleErrors.mock.callCount(), 0, String(consoleErrors.mock.calls[0]?.arguments));
  assert.deepEqual(
    cards().map((card) => card.text),
    ['VencidoR$ 5,00em 2 item(s)'],
  );
  assert.equal(document.querySelectorAll('#incomeTable tbody tr').length, 5, 'the month table is drawn');
});

test('the cards come from the ledger index the redraw passes', () => {
  state.setAppData({ settings: {} });
  updateReceivables(2025, 4, { receivables: () => [receivable('2025-05-01', 12)] });
  assert.deepEqual(
    cards().map((card) => card.text),
    ['VencidoR$ 12,00em 1 item(s)'],
  );
});
