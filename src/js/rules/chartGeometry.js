// Geometry of the page's charts, as plain numbers and path texts: slice angles and paths of
// the pie and the donut, the scale steps of the bar chart and the scale and points of the
// net-worth line. Angles are in degrees, 0° pointing right and growing clockwise (SVG's y axis
// points down); the round charts start at -90°, the top.

import { formatCurrencyCompact } from '../core/money.js';

const CHART_START_ANGLE = -90;

// Coordinates are written with at most three decimals: shorter paths, same picture.
const coordinate = (value) => String(Math.round(value * 1000) / 1000);

/** The point of the circle of centre (cx, cy) and radius r at the given angle. */
export function polarPoint(cx, cy, r, angleDegrees) {
  const radians = (angleDegrees * Math.PI) / 180;
  return { x: cx + r * Math.cos(radians), y: cy + r * Math.sin(radians) };
}

/**
 * The start and end angle of each share, one after the other from -90°, each taking its part
 * of 360° (value ÷ total). `values` are the shares' sizes; total is their sum unless given.
 */
export function sliceAngles(values, total = values.reduce((sum, value) => sum + value, 0)) {
  let start = CHART_START_ANGLE;
  return values.map((value) => {
    const sweep = total > 0 ? (value / total) * 360 : 0;
    const slice = { start, end: start + sweep, sweep };
    start += sweep;
    return slice;
  });
}

/** The large-arc flag of an arc from start to end clockwise: 1 when it spans more than 180°. */
export const largeArcFlag = (start, end) => (end - start > 180 ? 1 : 0);

// A whole circle cannot be one arc (its two ends are the same point, and the arc vanishes):
// it is drawn as two half arcs. A slice is whole when it spans 360° give or take rounding.
const FULL_CIRCLE_TOLERANCE = 1e-9;
const isFullCircle = (start, end) => end - start >= 360 - FULL_CIRCLE_TOLERANCE;

function circlePath(cx, cy, r, clockwise) {
  const sweep = clockwise ? 1 : 0;
  const top = `${coordinate(cx)} ${coordinate(cy - r)}`;
  const bottom = `${coordinate(cx)} ${coordinate(cy + r)}`;
  return `M ${top} A ${r} ${r} 0 1 ${sweep} ${bottom} A ${r} ${r} 0 1 ${sweep} ${top} Z`;
}

/**
 * Pie slice: from the centre to the circle at the start angle, the arc clockwise to the end
 * angle, and closed. A slice of the whole circle is the full disc.
 */
export function pieSlicePath(cx, cy, r, start, end) {
  if (isFullCircle(start, end)) return circlePath(cx, cy, r, true);
  const from = polarPoint(cx, cy, r, start);
  const to = polarPoint(cx, cy, r, end);
  return (
    `M ${coordinate(cx)} ${coordinate(cy)} L ${coordinate(from.x)} ${coordinate(from.y)} ` +
    `A ${r} ${r} 0 ${largeArcFlag(start, end)} 1 ${coordinate(to.x)} ${coordinate(to.y)} Z`
  );
}

/**
 * Donut slice: the outer arc clockwise from start to end, a line to the inner circle at the
 * end angle, the inner arc back to the start counter-clockwise, closed. A slice of the whole
 * circle is the full ring (the inner circle runs the other way, so it stays a hole).
 */
export function donutSlicePath(cx, cy, outer, inner, start, end) {
  if (isFullCircle(start, end)) return `${circlePath(cx, cy, outer, true)} ${circlePath(cx, cy, inner, false)}`;
  const flag = largeArcFlag(start, end);
  const outerFrom = polarPoint(cx, cy, outer, start);
  const outerTo = polarPoint(cx, cy, outer, end);
  const innerTo = polarPoint(cx, cy, inner, end);
  const innerFrom = polarPoint(cx, cy, inner, start);
  return (
    `M ${coordinate(outerFrom.x)} ${coordinate(outerFrom.y)} ` +
    `A ${outer} ${outer} 0 ${flag} 1 ${coordinate(outerTo.x)} ${coordinate(outerTo.y)} ` +
    `L ${coordinate(innerTo.x)} ${coordinate(innerTo.y)} ` +
    `A ${inner} ${inner} 0 ${flag} 0 ${coordinate(innerFrom.x)} ${coordinate(innerFrom.y)} Z`
  );
}

/** A share as a Brazilian percentage with one decimal: 0.455 -> "45,5%". */
export function formatShare(part, total) {
  const percent = total > 0 ? (part / total) * 100 : 0;
  return `${percent.toFixed(1).replace('.', ',')}%`;
}

// ---------------------------------------------------------------------------------------------
// Bar chart scale

/**
 * A round step for an axis that reaches m: 1, 2 or 5 times a power of ten, at least 1.
 * With p the power of ten at or below m and n = m ÷ p: 0.2·p when n < 1.5, 0.5·p when n < 3,
 * p when n < 7, else 2·p.
 */
export function niceInterval(m) {
  if (!(m > 0)) return 1;
  const p = 10 ** Math.floor(Math.log10(m));
  const n = m / p;
  let interval;
  if (n < 1.5) interval = 0.2 * p;
  else if (n < 3) interval = 0.5 * p;
  else if (n < 7) interval = p;
  else interval = 2 * p;
  return Math.max(interval, 1);
}

/**
 * Scale of the income-against-expenses bars for the larger of the two totals: its interval,
 * its top (the total raised to the next multiple of the interval, one interval more when it
 * is a multiple already, four intervals when it would be 0) and the tick values 0 … top.
 */
export function barScale(largest) {
  const interval = niceInterval(largest);
  let top = Math.ceil(largest / interval) * interval;
  if (largest > 0 && top === largest) top += interval;
  if (!(top > 0)) top = 4 * interval;
  const ticks = [];
  for (let step = 0; step * interval <= top; step += 1) ticks.push(step * interval);
  return { interval, top, ticks };
}

// ---------------------------------------------------------------------------------------------
// Net-worth line

/**
 * Scale of the net-worth line over its finite values: from min − 10 % of the span to max +
 * 10 %, where the span is max − min, or |max| when they are equal, or 1000 when that is 0 too.
 * Null when there is no finite value.
 */
export function lineScale(values) {
  const finite = values.filter(Number.isFinite);
  if (finite.length === 0) return null;
  const min = Math.min(...finite);
  const max = Math.max(...finite);
  let span = max - min;
  if (span === 0) span = Math.abs(max);
  if (span === 0) span = 1000;
  return { min: min - 0.1 * span, max: max + 0.1 * span };
}

/** The six values of the horizontal grid lines of a scale, bottom to top. */
export function lineGridValues(scale, lines = 6) {
  const range = scale.max - scale.min;
  return Array.from({ length: lines }, (_, i) => scale.min + (i * range) / (lines - 1));
}

/**
 * Where a value of a scale sits in a plot area { left, top, width, height }: month i of n at
 * x = left + i ÷ (n − 1) × width, the value at y = bottom − (value − min) ÷ range × height.
 */
export function linePoint(area, scale, index, count, value) {
  const x = area.left + (count > 1 ? index / (count - 1) : 0.5) * area.width;
  const y = area.top + area.height - ((value - scale.min) / (scale.max - scale.min)) * area.height;
  return { x, y };
}

// ---------------------------------------------------------------------------------------------
// Text that must fit a space

// Rough widths of bold sans-serif characters in em, on the generous side (the page's font
// falls back to the system's, often the wide DejaVu Sans), so that a text measured with them
// fits.
const NARROW = new Set(['.', ',', ' ', '\u00a0', '-', ':']);
function charWidthEm(char) {
  if (NARROW.has(char)) return 0.4;
  if ((char >= '0' && char <= '9') || char === '$') return 0.7;
  return char === 'M' || char === 'W' ? 1 : 0.8;
}

// Text of normal weight is about a tenth narrower than bold.
const REGULAR_WEIGHT_FACTOR = 0.9;

/** Estimated width in pixels of a text at a font size, without measuring it in the page. */
function estimateTextWidth(text, fontSize, { bold = true } = {}) {
  let em = 0;
  for (const char of text) em += charWidthEm(char);
  return em * fontSize * (bold ? 1 : REGULAR_WEIGHT_FACTOR);
}

/**
 * The largest font size, up to `maxSize`, at which a text fits `width`; null when even
 * `minSize` is too big.
 */
export function fittingFontSize(text, width, maxSize, minSize, { bold = true } = {}) {
  for (let size = maxSize; size >= minSize; size -= 1) {
    if (estimateTextWidth(text, size, { bold }) <= width) return size;
  }
  return null;
}

// ---------------------------------------------------------------------------------------------
// Axis labels of the net-worth line

/**
 * Labels for the grid values of an axis in the short form, with one decimal as a rule and
 * more (up to three) when one decimal would give two lines the same label, as happens with a
 * net worth of millions that moves by thousands.
 */
export function distinctAxisLabels(values) {
  let labels = [];
  for (let decimals = 1; decimals <= 3; decimals += 1) {
    labels = values.map((value) => formatCurrencyCompact(value, decimals));
    if (labels.every((label, i) => i === 0 || label !== labels[i - 1])) break;
  }
  return labels;
}

// ---------------------------------------------------------------------------------------------
// Colours of the pie's slices

/**
 * The colour of each of `count` slices from `palette`, in order, starting over after the last
 * one. Slices lie in a circle, so the last one touches the first: when starting over would
 * give it the first slice's colour, it takes one that neither of its two neighbours has.
 */
export function pieSliceColors(count, palette) {
  const colors = Array.from({ length: count }, (_, i) => palette[i % palette.length]);
  if (count > 2 && colors[count - 1] === colors[0]) {
    colors[count - 1] = palette.find((color) => color !== colors[0] && color !== colors[count - 2]);
  }
  return colors;
}
