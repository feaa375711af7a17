// The advanced analysis: the items and periods offered, the entries kept for an item and a
// period, their total, monthly average and count, the monthly columns; and the window itself
// driven in the DOM (filling, running, an empty result, texts that look like markup).
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as state from '../../src/js/data/state.js';
import {
  analysisFigures,
  categoryItems,
  collectMatchingEntries,
  monthlyColumns,
  periodYears,
  tagItems,
} from '../../src/js/rules/analysisFigures.js';
import * as analysis from '../../src/js/features/analysis.js';
import { fullYear } from './support/month-records.js';

const entry = (id, date, amount, category, tags = [], description = id) => ({ id, date, amount, category, tags, description });

// Two years: Moradia in three distinct months of 2024-2025, a tag used on income only, an
// income category analysed over a year, and entries of one date stored in a given order.
function fixture() {
  const data = {
    settings: { categories: { income: ['Salário', 'Vendas'], expense: ['Moradia', 'Lazer', 'Vendas'] } },
    2024: fullYear(),
    2025: fullYear(),
  };
  data[2024].Março.expenses.push(entry('m1', '2024-03-10', 1000, 'Moradia'));
  data[2024].Dezembro.expenses.push(entry('m2', '2024-12-10', 1200, 'Moradia', ['casa']));
  data[2025].Março.expenses.push(
    entry('m3', '2025-03-10', 800.5, 'Moradia', ['casa']),
    entry('l1', '2025-03-10', 90, 'Lazer', ['casa']),
  );
  data[2025].Março.income.push(entry('s-mar', '2025-03-05', 5000, 'Salário', ['bônus']));
  data[2025].Janeiro.income.push(entry('s-jan', '2025-01-05', 5000, 'Salário'));
  data[2025].Março.expenses.push(entry('m4', '2025-03-10', 200, 'Moradia'));
  return data;
}

beforeEach(() => state.setAppData({}));

test('items: categories of both kinds merged and sorted (a shared name twice); tags of every year once', () => {
  const data = fixture();
  assert.deepEqual(categoryItems(data.settings), ['Lazer', 'Moradia', 'Salário', 'Vendas', 'Vendas']);
  assert.deepEqual(tagItems(data), ['bônus', 'casa']);
  assert.deepEqual(categoryItems({}), []);
  assert.deepEqual(tagItems({ settings: {} }), []);
  assert.deepEqual(periodYears(data), [2025, 2024]);
});

test('by category over all time: oldest first, same-date order kept, average over the months with entries', () => {
  const entries = collectMatchingEntries(fixture(), { type: 'category', item: 'Moradia', period: 'all' });
  assert.deepEqual(
    entries.map((e) => e.id),
    ['m1', 'm2', 'm3', 'm4'],
  );
  const figures = analysisFigures(entries, 'all');
  assert.equal(figures.total, 3200.5);
  assert.equal(figures.count, 4);
  // Three distinct months (2024-03, 2024-12, 2025-03), whatever the span between them.
  assert.equal(figures.average, 3200.5 / 3);
  assert.deepEqual(
    [...figures.monthlySums],
    [
      ['2024-03', 1000],
      ['2024-12', 1200],
      ['2025-03', 1000.5],
    ],
  );
});

test('by category over a year: the income category of that year, averaged over 12 months', () => {
  const entries = collectMatchingEntries(fixture(), { type: 'category', item: 'Salário', period: '2025' });
  assert.deepEqual(
    entries.map((e) => e.id),
    ['s-jan', 's-mar'],
  );
  const figures = analysisFigures(entries, '2025');
  assert.deepEqual([figures.total, figures.average, figures.count], [10000, 10000 / 12, 2]);
});

test('by tag: entries whose tags hold it, income and expenses alike', () => {
  const cases = [
    { item: 'casa', period: 'all', ids: ['m2', 'm3', 'l1'], total: 2090.5, average: 2090.5 / 2 },
    { item: 'casa', period: '2024', ids: ['m2'], total: 1200, average: 100 },
    { item: 'bônus', period: 'all', ids: ['s-mar'], total: 5000, average: 5000 },
    { item: 'nada', period: 'all', ids: [], total: 0, average: 0 },
  ];
  for (const { item, period, ids, total, average } of cases) {
    const entries = collectMatchingEntries(fixture(), { type: 'tag', item, period });
    assert.deepEqual(
      entries.map((e) => e.id),
      ids,
      `${item} ${period}`,
    );
    const figures = analysisFigures(entries, period);
    assert.deepEqual([figures.total, figures.average, figures.count], [total, average, ids.length], `${item} ${period}`);
  }
});

test('unreadable amounts count as 0 and unreadable dates in no month, without breaking the figures', () => {
  const entries = [
    entry('a', '2025-02-01', '300', 'X'),
    entry('b', 'ontem', 100, 'X'),
    entry('c', '2025-02-03', 50, 'X'),
    entry('d', undefined, 7, 'X'),
  ];
  const figures = analysisFigures(entries, 'all');
  assert.deepEqual([figures.total, figures.count, figures.average], [157, 4, 157]);
  assert.deepEqual([...figures.monthlySums], [['2025-02', 50]]);
  // Entries without a date text sort first; same dates keep their collection order.
  const data = { settings: {}, 2025: fullYear() };
  data[2025].Fevereiro.income.push(entry('late', '2025-02-20', 1, 'X'), entry('d', undefined, 7, 'X'));
  data[2025].Fevereiro.expenses.push(entry('a', '2025-02-01', 1, 'X'), entry('c', '2025-02-20', 1, 'X'));
  assert.deepEqual(
    collectMatchingEntries(data, { type: 'category', item: 'X', period: 'all' }).map((e) => e.id),
    ['d', 'a', 'late', 'c'],
  );
  const onlyUnreadable = analysisFigures([entry('b', 'ontem', 100, 'X')], 'all');
  assert.deepEqual([onlyUnreadable.total, onlyUnreadable.average], [100, 100]);
});

test('monthly columns: twelve for a year (empty ones without a bar), only months with sums for all time', () => {
  const sums = new Map([
    ['2025-03', 400],
    ['2025-07', -800],
  ]);
  const yearColumns = monthlyColumns(sums, '2025');
  assert.equal(yearColumns.length, 12);
  assert.deepEqual(
    yearColumns.map((c) => c.label),
    ['Jan', 'Fev', 'Mar', 'Abr', 'Mai', 'Jun', 'Jul', 'Ago', 'Set', 'Out', 'Nov', 'Dez'],
  );
  assert.deepEqual(
    yearColumns.filter((c) => c.sum !== null).map((c) => [c.key, c.sum, c.heightPercent]),
    [
      ['2025-03', 400, 50],
      ['2025-07', -800, 100],
    ],
  );
  assert.deepEqual(
    monthlyColumns(
      new Map([
        ['2024-12', 0.5],
        ['2025-03', 0.25],
      ]),
      'all',
    ).map((c) => [c.label, c.heightPercent]),
    [
      ['Dez', 50],
      ['Mar', 25],
    ],
    'the scale is at least 1',
  );
  assert.deepEqual(monthlyColumns(new Map(), 'all'), []);
});

// ---------------------------------------------------------------------------------------------
// The window in the DOM

function buildWindow() {
  document.body.innerHTML = `
    <button id="openAdvancedAnalysisBtn"></button>
    <div id="advancedAnalysisModal" class="modal">
      <button id="closeAdvancedAnalysisModal"></button>
      <select id="analysisType"><option value="category">Categoria</option><option value="tag">Tag</option></select>
      <select id="analysisItem" disabled><option value="">Selecione um tipo primeiro</option></select>
      <select id="analysisPeriod"></select>
      <button id="runAnalysisBtn"></button>
      <div id="analysisInitialMessage"></div>
      <div id="analysisResultContainer" class="hidden">
        <p id="analysisTotalValue"></p><p id="analysisAverageValue"></p><p id="analysisCountValue"></p>
        <div id="analysisEvolutionChartContainer"></div>
        <table><tbody id="analysisTransactionsTableBody"></tbody></table>
      </div>
    </div>`;
  analysis.init();
}

const $ = (id) => document.getElementById(id);
const money = (text) => text.replace(/\u00a0/g, ' ');
const choose = (id, value) => {
  $(id).value = value;
  $(id).dispatchEvent(new Event('change'));
};

test('the window: opening fills periods and items, running shows figures, chart and rows', () => {
  const data = fixture();
  data[2025].Março.expenses.push(entry('x', '2025-03-20', 10, 'Moradia', [], '<img src=x onerror=alert(1)>'));
  state.setAppData(data);
  buildWindow();
  $('openAdvancedAnalysisBtn').click();
  assert.equal($('advancedAnalysisModal').style.display, 'flex');
  assert.deepEqual(
    [...$('analysisPeriod').options].map((o) => [o.value, o.textContent]),
    [
      ['all', 'Todo o Período'],
      ['2025', 'Ano de 2025'],
      ['2024', 'Ano de 2024'],
    ],
  );
  assert.equal($('analysisItem').disabled, false);

  choose('analysisItem', 'Moradia');
  choose('analysisPeriod', '2025');
  $('runAnalysisBtn').click();
  assert.equal($('analysisResultContainer').classList.contains('hidden'), false);
  assert.equal($('analysisInitialMessage').classList.contains('hidden'), true);
  assert.deepEqual(
    [$('analysisTotalValue'), $('analysisAverageValue'), $('analysisCountValue')].map((p) => money(p.textContent)),
    ['R$ 1.010,50', 'R$ 84,21', '3'],
  );
  assert.ok($('analysisTotalValue').classList.contains('text-green-600'));
  const rows = [...$('analysisTransactionsTableBody').querySelectorAll('tr')].map((row) =>
    [...row.querySelectorAll('td')].map((cell) => money(cell.textContent)),
  );
  assert.deepEqual(rows, [
    ['10/03/2025', 'm3', 'R$ 800,50'],
    ['10/03/2025', 'm4', 'R$ 200,00'],
    ['20/03/2025', '<img src=x onerror=alert(1)>', 'R$ 10,00'],
  ]);
  assert.equal($('analysisTransactionsTableBody').querySelector('img'), null);
  const chart = $('analysisEvolutionChartContainer');
  assert.equal(chart.querySelector('h3').textContent, 'Evolução Mensal');
  assert.equal(chart.querySelectorAll('.analysis-column').length, 12);
  assert.deepEqual(
    [...chart.querySelectorAll('.analysis-bar')].map((bar) => [bar.closest('.analysis-column').dataset.month, money(bar.title)]),
    [['2025-03', 'R$ 1.010,50']],
  );

  // No tags at all: the item select is disabled and "Analisar" changes nothing.
  state.setAppData({ settings: { categories: { income: [], expense: [] } }, 2025: fullYear() });
  choose('analysisType', 'tag');
  assert.deepEqual([$('analysisItem').disabled, $('analysisItem').textContent], [true, 'Nenhuma tag utilizada']);
  $('runAnalysisBtn').click();
  assert.equal(money($('analysisTotalValue').textContent), 'R$ 1.010,50');
  choose('analysisType', 'category');
  assert.deepEqual([$('analysisItem').disabled, $('analysisItem').textContent], [true, 'Nenhuma categoria cadastrada']);
  $('closeAdvancedAnalysisModal').click();
  assert.equal($('advancedAnalysisModal').style.display, 'none');
});

test('the window: an item without entries, and a long result listed in steps', () => {
  const data = fixture();
  data.settings.categories.expense.push('Vazia');
  for (let i = 0; i < analysis.ANALYSIS_ROWS_PER_STEP + 30; i += 1)
    data[2024].Maio.expenses.push(entry(`z${i}`, '2024-05-02', 1, 'Lazer'));
  state.setAppData(data);
  buildWindow();
  $('openAdvancedAnalysisBtn').click();
  choose('analysisItem', 'Vazia');
  $('runAnalysisBtn').click();
  assert.deepEqual(
    [$('analysisTotalValue'), $('analysisAverageValue'), $('analysisCountValue')].map((p) => money(p.textContent)),
    ['R$ 0,00', 'R$ 0,00', '0'],
  );
  assert.equal($('analysisTransactionsTableBody').textContent, 'Nenhum lançamento encontrado para os filtros selecionados.');
  assert.equal($('analysisTransactionsTableBody').querySelector('td').getAttribute('colspan'), '3');
  assert.match($('analysisEvolutionChartContainer').textContent, /Sem dados para exibir no gráfico\./);

  choose('analysisItem', 'Lazer');
  $('runAnalysisBtn').click();
  const body = $('analysisTransactionsTableBody');
  const total = analysis.ANALYSIS_ROWS_PER_STEP + 31;
  assert.equal($('analysisCountValue').textContent, String(total));
  assert.equal(body.querySelectorAll('tr:not(.analysis-more-row)').length, analysis.ANALYSIS_ROWS_PER_STEP);
  assert.equal($('analysisShowMoreButton').textContent, `Mostrar mais 31 (31 restantes)`);
  $('analysisShowMoreButton').click();
  assert.equal(body.querySelectorAll('tr').length, total);
  assert.equal($('analysisShowMoreButton'), null);
});
