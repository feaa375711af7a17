// The charts card, the net-worth line of the year summary and the advanced analysis window in
// Chromium, on a realistic month (May 2025) and on faulty data; screenshots of every chart and
// of the analysis window in both themes, at the narrowest and a wide window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const MARKUP = '<img src=x onerror="window.__injected=1">';
const LONG_NAME = `Categoria ${'muito comprida '.repeat(20)}`.slice(0, 300);

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const money = (text) => text.replace(/\u00a0/g, ' ');
const pad = (n) => String(n).padStart(2, '0');

function storedState({ settings = {}, entries = [] } = {}) {
  const state = {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: {
        income: ['Salário', 'Serviços'],
        expense: ['Moradia', 'Supermercado', 'Transporte', 'Lazer', 'Saúde', 'Internet', 'Compras Parceladas'],
      },
      categoryTypes: { Moradia: 'fixed', Internet: 'fixed' },
      accounts: [{ id: 'acc-1', name: 'Conta Corrente', type: 'checking', balance: 2000 }],
      debts: [],
      recurringExpenses: [],
      creditCards: [],
      ...settings,
    },
  };
  for (const year of [2024, 2025]) state[year] = fullYear();
  for (const entry of entries) {
    // An entry with an unreadable date is stored in May 2025.
    const [year, month] = (/^\d{4}-\d{2}-/.test(entry.date) ? entry.date : '2025-05-01').split('-').map(Number);
    const record = state[year][MONTHS[month - 1]];
    (entry.type === 'income' ? record.income : record.expenses).push(entry);
  }
  return state;
}

let nextId = 1;
const expense = (description, amount, date, category, extra = {}) => ({
  id: `e${nextId++}`,
  type: 'expense',
  description,
  amount,
  date,
  category,
  accountId: 'acc-1',
  tags: [],
  paymentStatus: 'Pago',
  isFromInstallment: false,
  isRecurring: false,
  ...extra,
});
const income = (description, amount, date, extra = {}) => ({
  id: `i${nextId++}`,
  type: 'income',
  description,
  amount,
  date,
  category: 'Salário',
  accountId: 'acc-1',
  tags: [],
  status: 'Recebido',
  isFromInstallment: false,
  isRecurring: false,
  ...extra,
});

// A year of salary and bills, a phone in 10 installments from March, and a May with six
// categories (two of them fixed), tags and a pending bill.
function realisticState() {
  const entries = [];
  for (let m = 1; m <= 12; m += 1) {
    entries.push(
      income(`Salário ${MONTHS[m - 1]}`, 6500, `2025-${pad(m)}-05`, {
        status: m <= 5 ? 'Recebido' : 'A Receber',
        tags: ['trabalho'],
      }),
    );
    entries.push(
      expense('Aluguel', 1800, `2025-${pad(m)}-10`, 'Moradia', { paymentStatus: m <= 4 ? 'Pago' : 'Pendente', tags: ['casa'] }),
    );
  }
  entries.push(income('Salário Dezembro', 6200, '2024-12-05'), expense('Aluguel', 1800, '2024-12-10', 'Moradia'));
  entries.push(
    income('Projeto de site', 1850, '2025-05-18', { category: 'Serviços', tags: ['freela'] }),
    expense('Compras do mês', 1234.56, '2025-05-15', 'Supermercado', { tags: ['casa', 'mercado'] }),
    expense('Feira', 186.4, '2025-05-22', 'Supermercado', { paymentStatus: 'Pendente', tags: ['mercado'] }),
    expense('Combustível', 420, '2025-05-08', 'Transporte'),
    expense('Cinema e jantar', 310, '2025-05-11', 'Lazer', { tags: ['casa'] }),
    expense('Farmácia', 95.9, '2025-05-13', 'Saúde'),
    expense('Internet Fibra', 119.9, '2025-05-20', 'Internet'),
    expense('Compras de abril', 980, '2025-04-15', 'Supermercado', { tags: ['mercado'] }),
    expense('Mercado de março', 1105.3, '2025-03-14', 'Supermercado', { tags: ['mercado'] }),
  );
  const debt = {
    id: 'debt-1',
    description: 'Celular',
    totalAmount: 3000,
    totalInstallments: 10,
    installmentAmount: 300,
    purchaseDate: '2025-02-20',
    creditCardId: null,
  };
  for (let n = 1; n <= 10; n += 1) {
    const due = new Date(Date.UTC(2025, 2 + n - 1, 15)).toISOString().slice(0, 10);
    entries.push(
      expense(`Celular (${n}/10)`, 300, due, 'Compras Parceladas', {
        debtId: 'debt-1',
        isFromInstallment: true,
        installmentNumber: n,
        paymentStatus: n <= 2 ? 'Pago' : 'Pendente',
      }),
    );
  }
  return storedState({ settings: { debts: [debt] }, entries });
}

const openShared = sharedApp(() => harness, { clockStart: CLOCK_START });
const openApp = (t, stored, { width = 1280, theme } = {}) =>
  openShared(t, {
    stored: theme ? { ...stored, settings: { ...stored.settings, theme } } : stored,
    viewport: { width, height: 900 },
  });

// What a chart container shows: its shapes with their fill and tooltip, its texts, its legend.
function readChart(page, containerId, legendId = null) {
  return page.evaluate(
    ([id, legend]) => {
      const container = document.getElementById(id);
      const svg = container.querySelector('svg');
      const fill = (el) => getComputedStyle(el).fill;
      // A text's own words, without its tooltip.
      const ownText = (el) =>
        [...el.childNodes]
          .filter((node) => node.nodeType === Node.TEXT_NODE)
          .map((node) => node.data)
          .join('')
          .replace(/\u00a0/g, ' ');
      return {
        noData: container.querySelector('.chart-no-data')?.textContent ?? null,
        shapes: svg
          ? [...svg.querySelectorAll('path, rect, circle')].map((el) => ({
              tag: el.tagName,
              fill: fill(el),
              title: el.querySelector('title')?.textContent?.replace(/\u00a0/g, ' ') ?? null,
              ...(el.tagName === 'path' ? { d: el.getAttribute('d') } : {}),
              ...(el.tagName === 'rect' ? { height: Number(el.getAttribute('height')) } : {}),
            }))
          : [],
        texts: svg ? [...svg.querySelectorAll('text')].map(ownText) : [],
        textStyles: svg
          ? [...svg.querySelectorAll('text')].map((el) => ({
              text: ownText(el),
              size: getComputedStyle(el).fontSize,
              fill: getComputedStyle(el).fill,
              weight: getComputedStyle(el).fontWeight,
            }))
          : [],
        legend: legend ? [...document.getElementById(legend).querySelectorAll('.legend-item')].map((el) => el.textContent) : null,
        box: svg ? (({ width, height }) => ({ width, height }))(svg.getBoundingClientRect()) : null,
      };
    },
    [containerId, legendId],
  );
}

const cssColor = (page, variable) =>
  page.evaluate((name) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const value = getComputedStyle(probe).color;
    probe.remove();
    return value;
  }, variable);

describe('charts of a realistic month', () => {
  test('pie, bars, donut and the net-worth line, with legends, tooltips and scale', async (t) => {
    const { page, watcher } = await openApp(t, realisticState());
    assert.equal(await page.locator('#chartsMonthYearDisplay').textContent(), 'Maio de 2025');

    // Pie: categories by total, largest first, the palette in order, tooltips and shares.
    const pie = await readChart(page, 'expensePieChartContainer', 'expensePieChartLegend');
    const mayTotal = 1800 + 1234.56 + 186.4 + 420 + 310 + 95.9 + 119.9 + 300;
    assert.deepEqual(
      pie.shapes.map((shape) => shape.title),
      [
        'Moradia: R$ 1.800,00',
        'Supermercado: R$ 1.420,96',
        'Transporte: R$ 420,00',
        'Lazer: R$ 310,00',
        'Compras Parceladas: R$ 300,00',
        'Internet: R$ 119,90',
        'Saúde: R$ 95,90',
      ],
    );
    assert.deepEqual(
      pie.shapes.map((shape) => shape.fill),
      [
        'rgb(59, 130, 246)',
        'rgb(16, 185, 129)',
        'rgb(239, 68, 68)',
        'rgb(245, 158, 11)',
        'rgb(99, 102, 241)',
        'rgb(139, 92, 246)',
        'rgb(236, 72, 153)',
      ],
    );
    assert.equal(pie.legend[0], `Moradia (${((1800 / mayTotal) * 100).toFixed(1).replace('.', ',')}%)`);
    assert.equal(pie.legend.length, 7);

    // Bars: income 6500 + 1850, all received, against expenses paid (2.180,36) with those still
    // to pay stacked on them (rent 1800, the fair 186,40, the installment 300); the scale takes
    // the whole of each; the balance is the realised one, as in the month summary.
    const bars = await readChart(page, 'incomeExpenseBarChartContainer');
    assert.deepEqual(
      bars.shapes.map((shape) => shape.title),
      ['Receitas (recebido): R$ 8.350,00', 'Despesas (pago): R$ 2.180,36', 'Despesas (a pagar): R$ 2.286,40'],
    );
    const [green, red] = [await cssColor(page, '--accent-green'), await cssColor(page, '--accent-red')];
    assert.deepEqual(
      bars.shapes.map((shape) => shape.fill),
      [green, red, red],
    );
    assert.deepEqual(bars.texts.slice(0, 6), ['R$ 0', 'R$ 2 mil', 'R$ 4 mil', 'R$ 6 mil', 'R$ 8 mil', 'R$ 10 mil']);
    assert.ok(bars.texts.includes('R$ 8,3 mil') && bars.texts.includes('R$ 2,2 mil'), bars.texts.join(' | '));
    assert.equal(bars.texts.at(-1), 'Saldo: R$ 6.169,64');
    assert.deepEqual(
      await page
        .locator('#incomeExpenseBarChartLegend')
        .evaluate((legend) => [...legend.children].map((el) => el.textContent.replace(/\u00a0/g, ' '))),
      ['Recebido / pago', 'A receber: R$ 0,00', 'A pagar: R$ 2.286,40', 'Saldo previsto, com os pendentes: R$ 3.883,24'],
    );
    const balanceStyle = bars.textStyles.at(-1);
    assert.deepEqual(
      [balanceStyle.size, balanceStyle.weight, balanceStyle.fill],
      ['12px', '700', await cssColor(page, '--accent-green')],
    );
    const axisStyle = bars.textStyles[0];
    assert.deepEqual([axisStyle.size, axisStyle.fill], ['10px', await cssColor(page, '--text-muted')]);

    // Donut: fixed = Moradia + Internet, variable the rest; the total in the hole.
    const donut = await readChart(page, 'fixedVariableDonutChartContainer', 'fixedVariableDonutChartLegend');
    assert.deepEqual(
      donut.shapes.map((shape) => shape.title),
      ['Fixas: R$ 1.919,90', 'Variáveis: R$ 2.546,86'],
    );
    assert.deepEqual(donut.legend, ['Fixas (43,0%)', 'Variáveis (57,0%)']);
    assert.deepEqual(donut.texts, ['Total', 'R$ 4.466,76']);

    // Net worth: 2000 + 6200 − 1800 at the end of 2024; January to April +4700 each, the
    // installments of March and April paid; May adds the salary, the project and May's paid bills.
    const line = await readChart(page, 'netWorthEvolutionChartContainer');
    const circles = line.shapes.filter((shape) => shape.tag === 'circle').map((shape) => shape.title);
    assert.equal(circles.length, 12);
    assert.equal(circles[0], 'Janeiro: R$ 11.100,00'); // 6400 + 4700; the phone is bought in February
    assert.equal(circles[1], 'Fevereiro: R$ 12.800,00'); // + 4700, and now the 3000 it owes
    assert.equal(circles[2], 'Março: R$ 16.394,70'); // + 6500 − 1800 − 1105,30 − 300 paid, 2700 owed
    assert.equal(line.texts.slice(-12).join(''), 'JFMAMJJASOND');
    assert.deepEqual(line.box, { width: 450, height: 200 });

    assert.deepEqual(watcher.problems, []);
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') await page.locator('#themeToggleButton').click();
      await animationsDone(page);
      await page.locator('#chartsSectionCard').screenshot({ path: await shotPath(page, `charts-card-${theme}`) });
      await page.locator('#globalDashboardSection').screenshot({ path: await shotPath(page, `charts-net-worth-${theme}`) });
    }
  });

  test('eight-digit amounts fit every chart from 940 to 1920 px wide, in both themes', async (t) => {
    const state = storedState({
      settings: { accounts: [{ id: 'acc-1', name: 'Conta', type: 'checking', balance: 99_999_999.99 }] },
      entries: [
        income('Venda da fazenda', 99_999_999.99, '2025-05-02'),
        expense('Compra de avião', 88_888_888.88, '2025-05-03', 'Transporte'),
        expense('Moradia', 9_999_999.99, '2025-05-03', 'Moradia'),
        expense('Longa', 1_234_567.89, '2025-05-04', LONG_NAME),
      ],
    });
    for (const [width, theme] of [
      [940, 'light'],
      [940, 'dark'],
      [1920, 'dark'],
    ]) {
      const { page, watcher } = await openApp(t, state, { width, theme });
      const bars = await readChart(page, 'incomeExpenseBarChartContainer');
      assert.ok(bars.texts.includes('R$ 100 mi') && bars.texts.includes('R$ 20 mi'), bars.texts.join(' | ')); // the axis in the short form
      const donut = await readChart(page, 'fixedVariableDonutChartContainer');
      assert.equal(donut.texts[1], 'R$ 100,1 mi'); // 100.123.456,76 in its tooltip
      // The net worth moves by 123 thousand around 100 million: six different axis labels.
      const axis = (await readChart(page, 'netWorthEvolutionChartContainer')).texts.slice(0, 6);
      assert.equal(new Set(axis).size, 6, axis.join(' | '));
      // Nothing of the charts' texts leaves its chart, and no legend leaves its card.
      const overflow = await page.evaluate(() => {
        const out = [];
        for (const svg of document.querySelectorAll('#chartsSectionCard svg, #netWorthEvolutionChartContainer svg')) {
          const box = svg.getBoundingClientRect();
          for (const text of svg.querySelectorAll('text')) {
            const r = text.getBoundingClientRect();
            // Heights are the font's line box (taller than the letters): 2 px of slack.
            if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 2 || r.bottom > box.bottom + 2)
              out.push(text.textContent);
          }
        }
        for (const item of document.querySelectorAll('.legend-item')) {
          const card = item.closest('.chart-container').getBoundingClientRect();
          const r = item.getBoundingClientRect();
          if (r.left < card.left || r.right > card.right) out.push(item.textContent.slice(0, 20));
        }
        return out;
      });
      await page.locator('#chartsSectionCard').screenshot({ path: await shotPath(page, `charts-card-large-${width}-${theme}`) });
      await page
        .locator('#globalDashboardSection')
        .screenshot({ path: await shotPath(page, `charts-net-worth-large-${width}-${theme}`) });
      assert.deepEqual(overflow, [], `width ${width}`);
      assert.deepEqual(watcher.problems, []);
    }
  });
});

describe('charts on faulty or empty data', () => {
  test('one category, all zero, negative net worth, long and markup names, unreadable entries: every chart draws or says why', async (t) => {
    const cases = [
      {
        name: 'one category: a full disc in the first colour, 100,0 %',
        entries: [expense('Aluguel', 1800, '2025-05-10', 'Moradia'), expense('Condomínio', 600, '2025-05-12', 'Moradia')],
        check: async (page) => {
          const pie = await readChart(page, 'expensePieChartContainer', 'expensePieChartLegend');
          assert.equal(pie.shapes.length, 1);
          assert.equal(pie.shapes[0].fill, 'rgb(59, 130, 246)');
          assert.match(pie.shapes[0].d, /^M 100 10 A 90 90 0 1 1 100 190 A 90 90 0 1 1 100 10 Z$/);
          assert.deepEqual(pie.legend, ['Moradia (100,0%)']);
          const donut = await readChart(page, 'fixedVariableDonutChartContainer', 'fixedVariableDonutChartLegend');
          assert.deepEqual(donut.legend, ['Fixas (100,0%)']);
          // Expenses only: one red bar, "Receitas" under an empty slot, a negative balance in red.
          const bars = await readChart(page, 'incomeExpenseBarChartContainer');
          assert.deepEqual(
            bars.shapes.map((shape) => shape.title),
            ['Despesas (pago): R$ 2.400,00'],
          );
          assert.ok(bars.texts.includes('Receitas') && bars.texts.includes('Despesas'));
          assert.equal(bars.texts.at(-1), 'Saldo: -R$ 2.400,00');
          assert.equal(bars.textStyles.at(-1).fill, await cssColor(page, '--accent-red'));
          // Negative all year (2000 opening − 2400 in May is −400 from May on).
          const line = await readChart(page, 'netWorthEvolutionChartContainer');
          assert.equal(
            line.shapes.find((shape) => shape.tag === 'circle' && shape.title.startsWith('Dezembro')).title,
            'Dezembro: -R$ 400,00',
          );
        },
      },
      {
        name: 'all amounts zero',
        entries: [expense('Nada', 0, '2025-05-10', 'Moradia'), income('Nada', 0, '2025-05-10')],
        accounts: [],
        check: async (page) => {
          assert.equal((await readChart(page, 'expensePieChartContainer')).noData, 'Nenhuma despesa registrada.');
          assert.equal((await readChart(page, 'incomeExpenseBarChartContainer')).noData, 'Sem dados para exibir.');
          const donut = await readChart(page, 'fixedVariableDonutChartContainer', 'fixedVariableDonutChartLegend');
          assert.deepEqual([donut.noData, donut.shapes, donut.legend], [null, [], []]);
          // A flat line at 0 in the middle of a scale of ±100.
          const line = await readChart(page, 'netWorthEvolutionChartContainer');
          assert.deepEqual([line.texts[0], line.texts[5]], ['-R$ 100', 'R$ 100']);
        },
      },
      {
        name: 'no entries at all',
        entries: [],
        check: async (page) => {
          assert.equal((await readChart(page, 'expensePieChartContainer')).noData, 'Sem despesas para exibir.');
          assert.equal((await readChart(page, 'fixedVariableDonutChartContainer')).noData, 'Sem despesas para analisar.');
        },
      },
      {
        // A stored entry without a numeric amount stops the boot before anything is drawn (the
        // chart sums' own handling of such amounts is covered by the unit tests).
        name: 'names of 300 characters and names that look like markup; unreadable dates',
        entries: [
          expense('Longa', 500, '2025-05-10', LONG_NAME),
          expense('Marcação', 300, '2025-05-11', MARKUP),
          expense('Sem data', 200, 'amanhã', 'Lazer'),
          income('Data estranha', 100, '05/05/2025'),
        ],
        check: async (page) => {
          const pie = await readChart(page, 'expensePieChartContainer', 'expensePieChartLegend');
          assert.deepEqual(
            pie.shapes.map((shape) => shape.title),
            [`${LONG_NAME}: R$ 500,00`, `${MARKUP}: R$ 300,00`, 'Lazer: R$ 200,00'],
          );
          assert.equal(pie.legend[1], `${MARKUP} (30,0%)`);
          assert.equal(
            await page
              .evaluate(() => [window.__injected, document.querySelectorAll('#chartsSectionCard img').length])
              .then(String),
            ',0',
          );
          const bars = await readChart(page, 'incomeExpenseBarChartContainer');
          assert.deepEqual(
            bars.shapes.map((shape) => shape.title),
            ['Receitas (recebido): R$ 100,00', 'Despesas (pago): R$ 1.000,00'],
          );
          const line = await readChart(page, 'netWorthEvolutionChartContainer');
          assert.equal(line.shapes.filter((shape) => shape.tag === 'circle').length, 12);
        },
      },
    ];
    for (const { name, entries, accounts, check } of cases) {
      await t.test(name, async (st) => {
        const state = storedState({ entries, ...(accounts ? { settings: { accounts } } : {}) });
        const { page, watcher } = await openApp(st, state);
        await check(page);
        // The rest of the redraw completed: the debts list and the month summary are drawn.
        assert.equal(await page.locator('#monthSummary .summary-card').count(), 4);
        assert.deepEqual(watcher.problems, []);
        if (name.startsWith('names')) {
          await page.locator('#chartsSectionCard').screenshot({ path: await shotPath(page, 'charts-card-long-names-light') });
        }
      });
    }
  });
});

describe('advanced analysis window', () => {
  test('by category over a year and by tag over all time, with chart and list', async (t) => {
    const { page, watcher } = await openApp(t, realisticState());
    await page.locator('#openAdvancedAnalysisBtn').click();
    await page.locator('#advancedAnalysisModal').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#analysisInitialMessage').isVisible(), true);
    assert.deepEqual(await page.locator('#analysisPeriod option').allTextContents(), [
      'Todo o Período',
      'Ano de 2025',
      'Ano de 2024',
    ]);

    await page.locator('#analysisItem').selectOption('Supermercado');
    await page.locator('#analysisPeriod').selectOption('2025');
    await page.locator('#runAnalysisBtn').click();
    const total = 1105.3 + 980 + 1234.56 + 186.4;
    const figures = async () => (await page.locator('#analysisSummaryCards .summary-value').allTextContents()).map(money);
    assert.deepEqual(await figures(), ['R$ 3.506,26', `R$ ${(total / 12).toFixed(2).replace('.', ',')}`, '4']);
    const rows = await page
      .locator('#analysisTransactionsTableBody tr')
      .evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent.replace(/\u00a0/g, ' '))));
    assert.deepEqual(rows, [
      ['14/03/2025', 'Mercado de março', 'R$ 1.105,30'],
      ['15/04/2025', 'Compras de abril', 'R$ 980,00'],
      ['15/05/2025', 'Compras do mês', 'R$ 1.234,56'],
      ['22/05/2025', 'Feira', 'R$ 186,40'],
    ]);
    const columns = await page.locator('#analysisEvolutionChartContainer .analysis-column').evaluateAll((cols) =>
      cols.map((col) => ({
        label: col.querySelector('.analysis-column-label').textContent,
        height: col.querySelector('.analysis-bar')
          ? Math.round(col.querySelector('.analysis-bar').getBoundingClientRect().height)
          : 0,
      })),
    );
    assert.equal(columns.length, 12);
    assert.deepEqual(
      columns.slice(2, 5).map((col) => col.label),
      ['Mar', 'Abr', 'Mai'],
    );
    assert.deepEqual(
      columns.filter((col) => col.height > 0).map((col) => col.label),
      ['Mar', 'Abr', 'Mai'],
    );
    await animationsDone(page);
    await saveScreenshot(page, 'analysis-category-year-light');

    // By tag over all time: months with entries only, averaged over them.
    await page.locator('#analysisType').selectOption('tag');
    assert.deepEqual(await page.locator('#analysisItem option').allTextContents(), ['casa', 'freela', 'mercado', 'trabalho']);
    await page.locator('#analysisItem').selectOption('casa');
    await page.locator('#analysisPeriod').selectOption('all');
    await page.locator('#runAnalysisBtn').click();
    const casa = 1800 * 12 + 1234.56 + 310;
    assert.deepEqual(await figures(), [
      `R$ ${casa.toLocaleString('pt-BR', { minimumFractionDigits: 2 })}`,
      `R$ ${(casa / 12).toLocaleString('pt-BR', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`,
      '14',
    ]);
    assert.equal(await page.locator('#analysisEvolutionChartContainer .analysis-column').count(), 12);

    await page.locator('#themeToggleButton').evaluate((button) => button.click());
    await animationsDone(page);
    await saveScreenshot(page, 'analysis-tag-all-dark');

    // Escape closes it.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#advancedAnalysisModal').isVisible(), false);
    assert.deepEqual(watcher.problems, []);
  });

  test('the window at 940 px with eight-digit amounts and a long description', async (t) => {
    const state = storedState({
      entries: [
        expense(`Compra ${'enorme '.repeat(40)}`, 99_999_999.99, '2025-05-03', 'Transporte'),
        ...Array.from({ length: 14 }, (_, i) =>
          expense(`Viagem ${i + 1}`, 12_345_678.9, `${2024 + Math.floor(i / 12)}-${pad((i % 12) + 1)}-09`, 'Transporte'),
        ),
      ],
    });
    const { page, watcher } = await openApp(t, state, { width: 940, theme: 'dark' });
    await page.locator('#openAdvancedAnalysisBtn').click();
    await page.locator('#analysisItem').selectOption('Transporte');
    await page.locator('#runAnalysisBtn').click();
    // Nothing wider than its place: the window does not scroll sideways, the figures fit their
    // cards, and the monthly chart scrolls inside its own block when the months do not fit.
    const overflow = await page.evaluate(() => {
      const content = document.querySelector('#advancedAnalysisModal .modal-content');
      const wide = (el) => el.scrollWidth > el.clientWidth + 1;
      return [content, ...content.querySelectorAll('.summary-card, #analysisTableSection')]
        .filter(wide)
        .map((el) => el.id || el.className);
    });
    assert.deepEqual(overflow, []);
    assert.equal(await page.locator('#analysisEvolutionChartContainer .analysis-column').count(), 15);
    await animationsDone(page);
    await saveScreenshot(page, 'analysis-large-940-dark');
    assert.deepEqual(watcher.problems, []);
  });
});

async function shotPath(page, name) {
  const { screenshotDir } = await import('./support/paths.js');
  const { mkdirSync } = await import('node:fs');
  mkdirSync(screenshotDir, { recursive: true });
  return `${screenshotDir}/${name}.png`;
}
