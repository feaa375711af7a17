// The "Análise Avançada" window: the user picks a category or a tag, one item and a period
// (all time or one year) and gets the total, the monthly average, the number of entries, a
// bar chart of the monthly sums and the list of the entries. It reads appData and changes
// nothing. The figures come from analysisFigures.js; this module reads the controls and draws.
//
// Texts from the data (items, descriptions) go into the page as text (option labels and cells
// through textContent).

import { appData } from '../data/state.js';
import { h } from '../ui/dom.js';
import { formatCurrency } from '../core/money.js';
import { formatDateForDisplay } from '../core/dates.js';
import {
  analysisFigures,
  categoryItems,
  collectMatchingEntries,
  monthlyColumns,
  periodYears,
  tagItems,
} from '../rules/analysisFigures.js';

// A long result lists its first rows at once and the rest on request, so that an analysis of
// a large ledger answers at once instead of laying out tens of thousands of rows.
export const ANALYSIS_ROWS_PER_STEP = 200;

const POSITIVE_CLASSES = ['text-green-600', 'dark:text-green-400'];
const NEGATIVE_CLASSES = ['text-red-600', 'dark:text-red-400'];

/** @type {ReturnType<typeof lookUpElements> | null} */
let el = null;

function lookUpElements() {
  const byId = (id) => document.getElementById(id);
  const choice = (id) => /** @type {HTMLSelectElement | null} */ (byId(id));
  return {
    modal: byId('advancedAnalysisModal'),
    openButton: byId('openAdvancedAnalysisBtn'),
    closeButton: byId('closeAdvancedAnalysisModal'),
    type: choice('analysisType'),
    item: choice('analysisItem'),
    period: choice('analysisPeriod'),
    runButton: byId('runAnalysisBtn'),
    initialMessage: byId('analysisInitialMessage'),
    result: byId('analysisResultContainer'),
    total: byId('analysisTotalValue'),
    average: byId('analysisAverageValue'),
    count: byId('analysisCountValue'),
    chart: byId('analysisEvolutionChartContainer'),
    tableBody: byId('analysisTransactionsTableBody'),
  };
}

/** Wires the window's controls; called once by the boot. */
export function init() {
  const elements = lookUpElements();
  el = elements;
  if (!elements.openButton) {
    console.warn('Botão de Análise Avançada não encontrado.');
    return;
  }
  elements.openButton.addEventListener('click', openAdvancedAnalysis);
  elements.closeButton?.addEventListener('click', closeAdvancedAnalysis);
  elements.type?.addEventListener('change', fillItems);
  elements.runButton?.addEventListener('click', runAnalysis);
}

export function openAdvancedAnalysis() {
  if (!el?.modal) return;
  el.modal.style.display = 'flex';
  fillPeriods();
  fillItems();
  el.initialMessage?.classList.remove('hidden');
  el.result?.classList.add('hidden');
}

export function closeAdvancedAnalysis() {
  if (el?.modal) el.modal.style.display = 'none';
}

const option = (value, text) => h('option', { value, text });

function fillPeriods() {
  if (!el?.period) return;
  el.period.replaceChildren(
    option('all', 'Todo o Período'),
    ...periodYears(appData).map((year) => option(String(year), `Ano de ${year}`)),
  );
}

function fillItems() {
  if (!el?.item) return;
  const isTag = el.type?.value === 'tag';
  const items = isTag ? tagItems(appData) : categoryItems(appData.settings);
  if (items.length === 0) {
    el.item.replaceChildren(option('', isTag ? 'Nenhuma tag utilizada' : 'Nenhuma categoria cadastrada'));
    el.item.disabled = true;
    return;
  }
  el.item.replaceChildren(...items.map((name) => option(name, name)));
  el.item.disabled = false;
}

function colourBySign(element, value) {
  element.classList.remove(...POSITIVE_CLASSES, ...NEGATIVE_CLASSES);
  element.classList.add(...(value >= 0 ? POSITIVE_CLASSES : NEGATIVE_CLASSES));
}

/** Runs the analysis of the chosen item and period and shows its result. */
function runAnalysis() {
  if (!el?.item || el.item.disabled) return;
  const type = el.type?.value === 'tag' ? 'tag' : 'category';
  const period = el.period?.value || 'all';
  const entries = collectMatchingEntries(appData, { type, item: el.item.value, period });
  const figures = analysisFigures(entries, period);

  if (el.total) {
    el.total.textContent = formatCurrency(figures.total);
    colourBySign(el.total, figures.total);
  }
  if (el.average) el.average.textContent = formatCurrency(figures.average);
  if (el.count) el.count.textContent = String(figures.count);
  renderEntries(entries);
  renderMonthlyChart(monthlyColumns(figures.monthlySums, period));
  el.initialMessage?.classList.add('hidden');
  el.result?.classList.remove('hidden');
}

// ---------------------------------------------------------------------------------------------
// List of the entries

function entryRow(entry) {
  const amount = h('td', { className: 'text-right whitespace-nowrap', text: formatCurrency(entry.amount) });
  colourBySign(amount, typeof entry.amount === 'number' ? entry.amount : 0);
  return h(
    'tr',
    {},
    h('td', { className: 'whitespace-nowrap', text: formatDateForDisplay(entry.date) }),
    h('td', { className: 'analysis-description', text: entry.description ?? '' }),
    amount,
  );
}

function renderEntries(entries) {
  const body = el?.tableBody;
  if (!body) return;
  if (entries.length === 0) {
    body.replaceChildren(
      h(
        'tr',
        {},
        h('td', {
          colspan: 3,
          className: 'no-entries-message',
          text: 'Nenhum lançamento encontrado para os filtros selecionados.',
        }),
      ),
    );
    return;
  }
  body.replaceChildren();
  appendRows(body, entries, 0);
}

function appendRows(body, entries, from) {
  const to = Math.min(entries.length, from + ANALYSIS_ROWS_PER_STEP);
  const rows = document.createDocumentFragment();
  for (let i = from; i < to; i += 1) rows.append(entryRow(entries[i]));
  body.append(rows);
  const remaining = entries.length - to;
  if (remaining === 0) return;
  const moreRow = h(
    'tr',
    { className: 'analysis-more-row' },
    h(
      'td',
      { colspan: 3, className: 'text-center' },
      h('button', {
        type: 'button',
        className: 'btn btn-outline btn-sm',
        id: 'analysisShowMoreButton',
        text: `Mostrar mais ${Math.min(remaining, ANALYSIS_ROWS_PER_STEP)} (${remaining} restantes)`,
        onClick: () => {
          moreRow.remove();
          appendRows(body, entries, to);
        },
      }),
    ),
  );
  body.append(moreRow);
}

// ---------------------------------------------------------------------------------------------
// Monthly chart ("Evolução Mensal"): one column per month, bars as tall as the month's sum
// against the largest one, green for 0 or more and red below.

function renderMonthlyChart(columns) {
  const container = el?.chart;
  if (!container) return;
  const heading = h('h3', { className: 'card-title', text: 'Evolução Mensal' });
  if (columns.length === 0) {
    container.replaceChildren(heading, h('p', { className: 'chart-no-data', text: 'Sem dados para exibir no gráfico.' }));
    return;
  }
  container.replaceChildren(heading, h('div', { className: 'analysis-chart' }, columns.map(monthlyColumn)));
}

function monthlyColumn(column) {
  const box = h('div', { className: 'analysis-bar-box' });
  if (column.sum !== null) {
    const bar = h('div', {
      className: `analysis-bar animated-bar ${column.sum >= 0 ? 'positive' : 'negative'}`,
      title: formatCurrency(column.sum),
    });
    bar.style.height = `${column.heightPercent}%`;
    box.append(bar);
  }
  return h(
    'div',
    { className: 'analysis-column', dataset: { month: column.key } },
    box,
    h('span', { className: 'analysis-column-label', text: column.label }),
  );
}
