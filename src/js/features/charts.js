// The main page's four charts, drawn as SVG element by element: three of the viewed month in
// the card "Análise Visual de …" (expenses by category, income against expenses, fixed
// against variable expenses) and the net worth through the year in the year summary. Each
// empties its container and draws itself anew at every redraw; the figures come from
// chartSeries.js and the shapes from chartGeometry.js.
//
// Every text from the data (category names) reaches the page as text: SVG <title> tooltips and
// legend lines are set through textContent.

import { PIE_CHART_COLORS, PIE_CHART_EXTRA_COLORS, months } from '../core/config.js';
import { appData } from '../data/state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { buildLedgerIndex } from '../rules/ledgerIndex.js';
import { ui } from '../ui/uiElements.js';
import { h } from '../ui/dom.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { s, svgChart } from '../ui/svg.js';
import { formatCurrency, formatCurrencyCompact } from '../core/money.js';
import {
  barScale,
  distinctAxisLabels,
  donutSlicePath,
  fittingFontSize,
  formatShare,
  lineGridValues,
  linePoint,
  lineScale,
  pieSliceColors,
  pieSlicePath,
  sliceAngles,
} from '../rules/chartGeometry.js';
import { expensesByCategory, fixedVariableTotals } from '../rules/chartSeries.js';
import { monthStatusTotals } from '../rules/monthStatusTotals.js';
import { netWorthSeries } from '../rules/netWorthSeries.js';

const COLOR = {
  green: 'var(--accent-green)',
  red: 'var(--accent-red)',
  blue: 'var(--accent-blue)',
  amber: 'var(--accent-amber)',
  muted: 'var(--text-muted)',
  text: 'var(--text-primary)',
  line: 'var(--border-color)',
  grid: 'var(--border-color-light)',
  surface: 'var(--bg-secondary)',
};

// Text: anchored in the middle, 12px, normal weight, in the text colour, unless told otherwise.
/**
 * @param {number} x
 * @param {number} y
 * @param {string} content
 * @param {{ size?: number, weight?: string | null, fill?: string, anchor?: string }} [style]
 */
function label(x, y, content, { size = 12, weight = null, fill = COLOR.text, anchor = 'middle' } = {}) {
  return s('text', { x, y, 'text-anchor': anchor, 'font-size': size, 'font-weight': weight, fill, text: content });
}

const line = (x1, y1, x2, y2, stroke = COLOR.line) => s('line', { x1, y1, x2, y2, stroke, 'stroke-width': 1 });

const slice = (d, fill, title) => s('path', { d, fill, stroke: COLOR.surface, 'stroke-width': 2, title });

const noData = (text) => h('p', { className: 'chart-no-data', text });

// Legend entry "name (share)": a long name is cut short on screen, its share always shows.
function legendItem(color, name, share) {
  const box = h('span', { className: 'legend-color-box' });
  box.style.backgroundColor = color;
  return h(
    'div',
    { className: 'legend-item', title: `${name} (${share})` },
    box,
    h('span', { className: 'legend-text', text: name }),
    h('span', { className: 'legend-share', text: ` (${share})` }),
  );
}

// ---------------------------------------------------------------------------------------------
// Entry points (steps of the renderer's redraw)

/** Draws the three charts of the viewed month and the card's title. */
export function renderChartsSection() {
  const year = viewedYear();
  const monthName = viewedMonthName();
  if (ui.chartsMonthYearDisplay) ui.chartsMonthYearDisplay.textContent = `${monthName} de ${year}`;
  const record = monthRecordOf(appData, year, monthName) ?? {};
  const expenses = Array.isArray(record.expenses) ? record.expenses : [];
  // One chart that fails must not take the others with it.
  drawSafely('pizza de despesas', () => renderExpensePieChart(expenses));
  drawSafely('barras de receitas e despesas', () => renderIncomeExpenseBarChart(record));
  drawSafely('rosca de fixas e variáveis', () => renderFixedVariableDonutChart(expenses));
}

/**
 * Draws the net worth at the end of each month of `year`. `index` is the redraw's ledger
 * index (built here when not given).
 * @param {import('../rules/ledgerIndex.js').LedgerFigures | null} [index]
 */
export function renderNetWorthEvolutionChart(year, index = null, settings = appData.settings) {
  const container = ui.netWorthEvolutionChartContainer;
  if (!container) return;
  container.replaceChildren();
  const ledger = index ?? buildLedgerIndex(appData);
  const debts = Array.isArray(settings?.debts) ? settings.debts : [];
  const values = netWorthSeries(Number(year), ledger.cashFlows(), debts, ledger.debtOwings);
  const scale = lineScale(values);
  if (!scale) {
    container.append(noData('Dados insuficientes para exibir o gráfico.'));
    return;
  }
  container.append(netWorthLine(values, scale));
}

function drawSafely(name, draw) {
  try {
    draw();
  } catch (error) {
    console.error(`Erro ao desenhar o gráfico (${name}):`, error);
  }
}

// ---------------------------------------------------------------------------------------------
// Expenses by category (pie)

const ROUND_CHART = { size: 220, viewBox: '-10 -10 220 220', cx: 100, cy: 100, radius: 90, hole: 50 };

function renderExpensePieChart(expenses) {
  const container = ui.expensePieChartContainer;
  const legend = ui.expensePieChartLegend;
  if (!container) return;
  container.replaceChildren();
  legend?.replaceChildren();
  if (expenses.length === 0) {
    container.append(noData('Sem despesas para exibir.'));
    return;
  }
  const { slices, total } = expensesByCategory(expenses);
  if (!(total > 0)) {
    container.append(noData('Nenhuma despesa registrada.'));
    return;
  }
  const { size, viewBox, cx, cy, radius } = ROUND_CHART;
  const chart = svgChart(size, size, viewBox);
  const angles = sliceAngles(
    slices.map((entry) => entry.total),
    total,
  );
  const colors = pieSliceColors(slices.length, [...PIE_CHART_COLORS, ...PIE_CHART_EXTRA_COLORS]);
  slices.forEach((entry, i) => {
    const color = colors[i];
    chart.append(
      slice(
        pieSlicePath(cx, cy, radius, angles[i].start, angles[i].end),
        color,
        `${entry.category}: ${formatCurrency(entry.total)}`,
      ),
    );
    legend?.append(legendItem(color, entry.category, formatShare(entry.total, total)));
  });
  container.append(chart);
}

// ---------------------------------------------------------------------------------------------
// Income against expenses (two bars)

const BARS = { width: 280, height: 200, left: 75, top: 20, baseline: 170, plotHeight: 150, right: 270, barWidth: 55 };
const BAR_LABEL_INSIDE_MIN_HEIGHT = 25;

// Each bar stands for what was received or paid, with what is still to receive or to pay
// stacked on it in a pale band of the same colour; the balance at the top is the realised one,
// as in the month summary, and the legend under the chart names the pending part and the
// balance with it.
const PENDING_OPACITY = 0.3;

function renderIncomeExpenseBarChart(monthRecord) {
  const container = ui.incomeExpenseBarChartContainer;
  const legend = ui.incomeExpenseBarChartLegend;
  if (!container) return;
  container.replaceChildren();
  legend?.replaceChildren();
  const totals = monthStatusTotals(monthRecord);
  const incomeTotal = totals.received + totals.toReceive;
  const expenseTotal = totals.paid + totals.toPay;
  if (incomeTotal === 0 && expenseTotal === 0) {
    container.append(noData('Sem dados para exibir.'));
    return;
  }
  const { width, height, left, top, baseline, plotHeight, right, barWidth } = BARS;
  const scale = barScale(Math.max(incomeTotal, expenseTotal));
  // Axis labels in the short form (R$ 1,2 mil), smaller type when one would not fit left of the axis.
  const axisLabels = distinctAxisLabels(scale.ticks);
  const chart = svgChart(width, height, `0 0 ${width} ${height}`);

  chart.append(line(left, top, left, baseline));
  scale.ticks.forEach((value, i) => {
    const y = baseline - (value / scale.top) * plotHeight;
    if (value > 0) chart.append(line(left + 1, y, right, y, COLOR.grid));
    const size = fittingFontSize(axisLabels[i], left - 10, 10, 7, { bold: false }) ?? 7;
    chart.append(label(left - 8, y + 3, axisLabels[i], { size, fill: COLOR.muted, anchor: 'end' }));
  });

  const bars = [
    {
      x: 95,
      done: totals.received,
      pending: totals.toReceive,
      color: COLOR.green,
      name: 'Receitas',
      doneWord: 'recebido',
      pendingWord: 'a receber',
    },
    {
      x: 170,
      done: totals.paid,
      pending: totals.toPay,
      color: COLOR.red,
      name: 'Despesas',
      doneWord: 'pago',
      pendingWord: 'a pagar',
    },
  ];
  const heightOf = (amount) => (amount / scale.top) * plotHeight;
  for (const bar of bars) {
    const centre = bar.x + barWidth / 2;
    const doneHeight = bar.done > 0 ? heightOf(bar.done) : 0;
    const doneTop = baseline - doneHeight;
    if (bar.done > 0) {
      chart.append(
        s('rect', {
          x: bar.x,
          y: doneTop,
          width: barWidth,
          height: doneHeight,
          fill: bar.color,
          className: 'animated-bar realised-bar',
          title: `${bar.name} (${bar.doneWord}): ${formatCurrency(bar.done)}`,
        }),
      );
    }
    if (bar.pending > 0) {
      const pendingHeight = heightOf(bar.pending);
      chart.append(
        s('rect', {
          x: bar.x,
          y: doneTop - pendingHeight,
          width: barWidth,
          height: pendingHeight,
          fill: bar.color,
          'fill-opacity': PENDING_OPACITY,
          stroke: bar.color,
          'stroke-width': 1,
          'stroke-dasharray': '3 2',
          className: 'animated-bar pending-bar',
          title: `${bar.name} (${bar.pendingWord}): ${formatCurrency(bar.pending)}`,
        }),
      );
    }
    if (bar.done > 0) {
      const inside = doneHeight >= BAR_LABEL_INSIDE_MIN_HEIGHT;
      const text = formatCurrencyCompact(bar.done);
      const aboveStack = doneTop - (bar.pending > 0 ? heightOf(bar.pending) : 0);
      chart.append(
        label(centre, inside ? doneTop + 15 : aboveStack - 5, text, {
          size: fittingFontSize(text, barWidth - 4, 11, 8) ?? 8,
          weight: 'bold',
          fill: inside ? '#ffffff' : COLOR.muted,
        }),
      );
    }
    chart.append(label(centre, 190, bar.name));
  }

  const balance = totals.balance;
  chart.append(
    label(width / 2, 10, `Saldo: ${formatCurrency(balance)}`, { weight: 'bold', fill: balance >= 0 ? COLOR.green : COLOR.red }),
  );
  container.append(chart);
  legend?.append(...barChartLegend(totals));
}

// Under the bars: what the pale part is, and the balance once it is settled.
function barChartLegend(totals) {
  const swatch = (className) => h('span', { className: `legend-color-box ${className}` });
  const item = (className, text) =>
    h('div', { className: 'legend-item', title: text }, swatch(className), h('span', { className: 'legend-text', text }));
  return [
    item('legend-realised', 'Recebido / pago'),
    item('legend-pending', `A receber: ${formatCurrency(totals.toReceive)}`),
    item('legend-pending', `A pagar: ${formatCurrency(totals.toPay)}`),
    h('p', {
      className: 'bar-chart-projected',
      text: `Saldo previsto, com os pendentes: ${formatCurrency(totals.projectedBalance)}`,
    }),
  ];
}

// ---------------------------------------------------------------------------------------------
// Fixed against variable expenses (donut)

// The total in the hole: 18px when it fits the hole, smaller down to 12px for long amounts;
// longer still, the short form (the full amount stays in its tooltip). Widths are estimated,
// so the redraw never waits for a text measurement.
const HOLE_TEXT_WIDTH = 94; // the hole is 100 wide

export function holeTotalText(total) {
  const full = formatCurrency(total);
  const fullSize = fittingFontSize(full, HOLE_TEXT_WIDTH, 18, 12);
  if (fullSize !== null) return { text: full, size: fullSize };
  const short = formatCurrencyCompact(total);
  return { text: short, size: fittingFontSize(short, HOLE_TEXT_WIDTH, 18, 10) ?? 10 };
}

function renderFixedVariableDonutChart(expenses) {
  const container = ui.fixedVariableDonutChartContainer;
  const legend = ui.fixedVariableDonutChartLegend;
  if (!container) return;
  container.replaceChildren();
  legend?.replaceChildren();
  if (expenses.length === 0) {
    container.append(noData('Sem despesas para analisar.'));
    return;
  }
  const { fixed, variable } = fixedVariableTotals(expenses, appData.settings?.categoryTypes);
  const total = fixed + variable;
  if (total === 0) return;

  const { size, viewBox, cx, cy, radius, hole } = ROUND_CHART;
  const chart = svgChart(size, size, viewBox);
  const sides = [
    { name: 'Fixas', value: fixed, color: COLOR.blue },
    { name: 'Variáveis', value: variable, color: COLOR.amber },
  ];
  const angles = sliceAngles(
    sides.map((side) => side.value),
    total,
  );
  sides.forEach((side, i) => {
    if (!(side.value > 0)) return;
    chart.append(
      slice(
        donutSlicePath(cx, cy, radius, hole, angles[i].start, angles[i].end),
        side.color,
        `${side.name}: ${formatCurrency(side.value)}`,
      ),
    );
    legend?.append(legendItem(side.color, side.name, formatShare(side.value, total)));
  });
  const centre = holeTotalText(total);
  chart.append(
    label(cx, 92, 'Total', { fill: COLOR.muted }),
    s('text', {
      x: cx,
      y: 112,
      'text-anchor': 'middle',
      'font-size': centre.size,
      'font-weight': 'bold',
      fill: COLOR.text,
      text: centre.text,
      title: formatCurrency(total),
    }),
  );
  container.append(chart);
}

// ---------------------------------------------------------------------------------------------
// Net worth through the year (line)

const LINE = { width: 450, height: 200, area: { left: 60, top: 20, width: 370, height: 150 } };

function netWorthLine(values, scale) {
  const { width, height, area } = LINE;
  const chart = svgChart(width, height, `0 0 ${width} ${height}`);
  const right = area.left + area.width;
  const gridValues = lineGridValues(scale);
  const gridLabels = distinctAxisLabels(gridValues);
  gridValues.forEach((value, i) => {
    const { y } = linePoint(area, scale, 0, 12, value);
    // A label longer than the room left of the plot area gets smaller type.
    const size = fittingFontSize(gridLabels[i], area.left - 8, 10, 7, { bold: false }) ?? 7;
    chart.append(
      line(area.left, y, right, y, COLOR.grid),
      label(area.left - 8, y + 3, gridLabels[i], { size, fill: COLOR.muted, anchor: 'end' }),
    );
  });

  const points = values.map((value, i) =>
    Number.isFinite(value) ? { ...linePoint(area, scale, i, 12, value), value, i } : null,
  );
  const drawn = points.filter(Boolean);
  chart.append(
    s('polyline', {
      points: drawn.map(({ x, y }) => `${round(x)},${round(y)}`).join(' '),
      fill: 'none',
      stroke: COLOR.blue,
      'stroke-width': 2.5,
      'stroke-linejoin': 'round',
      'stroke-linecap': 'round',
    }),
  );
  for (const point of drawn) {
    chart.append(
      s('circle', {
        cx: round(point.x),
        cy: round(point.y),
        r: 4,
        fill: COLOR.blue,
        title: `${months[point.i]}: ${formatCurrency(point.value)}`,
      }),
    );
  }
  months.forEach((name, i) => {
    const { x } = linePoint(area, scale, i, 12, scale.min);
    chart.append(label(round(x), 190, name[0], { size: 11, fill: COLOR.muted }));
  });
  return chart;
}

const round = (value) => Math.round(value * 100) / 100;
