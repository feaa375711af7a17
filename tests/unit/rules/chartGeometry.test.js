// Geometry of the charts: slice angles and paths (large-arc flag, the whole circle), the bar
// chart's scale steps, the net-worth line's scale, and the fitting of the donut's total.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  barScale,
  distinctAxisLabels,
  donutSlicePath,
  fittingFontSize,
  formatShare,
  largeArcFlag,
  lineGridValues,
  linePoint,
  lineScale,
  niceInterval,
  pieSliceColors,
  pieSlicePath,
  polarPoint,
  sliceAngles,
} from '../../../src/js/rules/chartGeometry.js';
import { PIE_CHART_COLORS, PIE_CHART_EXTRA_COLORS } from '../../../src/js/core/config.js';
import { holeTotalText } from '../../../src/js/features/charts.js';
import { formatCurrencyCompact } from '../../../src/js/ui/utils.js';

const near = (actual, expected, message) => assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: ${actual} vs ${expected}`);

// The numbers of a path text, in order (commands dropped).
const pathNumbers = (d) =>
  d
    .split(/[\sA-Z]+/)
    .filter(Boolean)
    .map(Number);

test('slices take their share of 360° one after the other from the top', () => {
  const cases = [
    {
      values: [1, 1, 2],
      expected: [
        [-90, 0],
        [0, 90],
        [90, 270],
      ],
    },
    { values: [3], expected: [[-90, 270]] },
    {
      values: [0, 5],
      expected: [
        [-90, -90],
        [-90, 270],
      ],
    },
    { values: [], expected: [] },
  ];
  for (const { values, expected } of cases) {
    assert.deepEqual(
      sliceAngles(values).map(({ start, end }) => [start, end]),
      expected,
      JSON.stringify(values),
    );
  }
  assert.deepEqual(
    sliceAngles([0, 0]).map(({ sweep }) => sweep),
    [0, 0],
    'nothing to share: no sweep, no division by 0',
  );
});

test('points of the circle: 0° right, -90° top, 90° bottom (clockwise on the screen)', () => {
  for (const [angle, x, y] of [
    [0, 190, 100],
    [-90, 100, 10],
    [90, 100, 190],
    [180, 10, 100],
  ]) {
    const point = polarPoint(100, 100, 90, angle);
    near(point.x, x, `x at ${angle}°`);
    near(point.y, y, `y at ${angle}°`);
  }
});

test('the large-arc flag is set only for slices over 180°', () => {
  for (const [start, end, flag] of [
    [-90, 89, 0],
    [-90, 90, 0],
    [-90, 90.5, 1],
    [0, 359, 1],
    [10, 20, 0],
  ]) {
    assert.equal(largeArcFlag(start, end), flag, `${start}..${end}`);
  }
});

test('a pie slice runs from the centre to the start point, arcs clockwise to the end point and closes', () => {
  // A quarter from the top to the right, and three quarters from the right round to the top.
  assert.equal(pieSlicePath(100, 100, 90, -90, 0), 'M 100 100 L 100 10 A 90 90 0 0 1 190 100 Z');
  assert.equal(pieSlicePath(100, 100, 90, 0, 270), 'M 100 100 L 190 100 A 90 90 0 1 1 100 10 Z');
});

test('a slice of the whole circle draws the full disc or ring, not an arc that vanishes', () => {
  for (const [start, end] of [
    [-90, 270],
    [-90, 270 - 1e-12],
  ]) {
    const disc = pieSlicePath(100, 100, 90, start, end);
    assert.equal(disc, 'M 100 10 A 90 90 0 1 1 100 190 A 90 90 0 1 1 100 10 Z');
    const ring = donutSlicePath(100, 100, 90, 50, start, end);
    // The outer circle clockwise, then the inner one counter-clockwise (so it stays a hole).
    assert.equal(
      ring,
      'M 100 10 A 90 90 0 1 1 100 190 A 90 90 0 1 1 100 10 Z M 100 50 A 50 50 0 1 0 100 150 A 50 50 0 1 0 100 50 Z',
    );
  }
});

test('a donut slice: outer arc clockwise, line in, inner arc back counter-clockwise', () => {
  const d = donutSlicePath(100, 100, 90, 50, -90, 180);
  assert.match(d, /^M 100 10 A 90 90 0 1 1 10 100 L 50 100 A 50 50 0 1 0 100 50 Z$/);
  assert.deepEqual(
    pathNumbers(donutSlicePath(100, 100, 90, 50, -90, 0)),
    [100, 10, 90, 90, 0, 0, 1, 190, 100, 150, 100, 50, 50, 0, 0, 0, 100, 50],
  );
});

test('shares are Brazilian percentages with exactly one decimal', () => {
  for (const [part, total, text] of [
    [455, 1000, '45,5%'],
    [1, 1, '100,0%'],
    [1, 3, '33,3%'],
    [2, 3, '66,7%'],
    [0, 0, '0,0%'],
  ]) {
    assert.equal(formatShare(part, total), text);
  }
});

test('nice interval of the bar scale: 1, 2 or 5 times a power of ten, at least 1', () => {
  const cases = [
    [0, 1],
    [-5, 1],
    [NaN, 1],
    [0.4, 1],
    [3, 1],
    [7, 2],
    [10, 2],
    [14.9, 2],
    [15, 5],
    [29, 5],
    [30, 10],
    [69, 10],
    [70, 20],
    [1234.56, 200],
    [5000, 1000],
    [3200, 1000],
    [2999, 500],
    [99_999_999.99, 20_000_000],
  ];
  for (const [m, interval] of cases) assert.equal(niceInterval(m), interval, `m = ${m}`);
});

test('bar scale: the top rises to the next multiple, one interval more on an exact multiple, 4 intervals at 0', () => {
  const cases = [
    { largest: 5000, interval: 1000, top: 6000 },
    { largest: 1234.56, interval: 200, top: 1400 },
    { largest: 1400, interval: 200, top: 1600 },
    { largest: 0.5, interval: 1, top: 1 },
    { largest: 0, interval: 1, top: 4 },
    { largest: -300, interval: 1, top: 4 },
  ];
  for (const { largest, interval, top } of cases) {
    const scale = barScale(largest);
    assert.deepEqual([scale.interval, scale.top], [interval, top], `largest = ${largest}`);
    assert.deepEqual(
      scale.ticks,
      Array.from({ length: top / interval + 1 }, (_, i) => i * interval),
    );
  }
});

test('net-worth scale: 10 % of the span around the values; a flat line by |value|, or ±100 at 0', () => {
  const cases = [
    { values: [100, 200, 300], min: 80, max: 320 },
    { values: [5000, 5000], min: 4500, max: 5500 },
    { values: [-2000, -2000], min: -2200, max: -1800 },
    { values: [0, 0, 0], min: -100, max: 100 },
    { values: [NaN, 10, Infinity, 20], min: 9, max: 21 },
  ];
  for (const { values, min, max } of cases) {
    const scale = lineScale(values);
    near(scale.min, min, `min of ${values}`);
    near(scale.max, max, `max of ${values}`);
  }
  assert.equal(lineScale([NaN, Infinity, -Infinity]), null);
  assert.equal(lineScale([]), null);
});

test('net-worth grid and points: six lines over the scale, months spread over the plot area', () => {
  const scale = { min: -100, max: 400 };
  assert.deepEqual(lineGridValues(scale), [-100, 0, 100, 200, 300, 400]);
  const area = { left: 60, top: 20, width: 370, height: 150 };
  assert.deepEqual(linePoint(area, scale, 0, 12, -100), { x: 60, y: 170 });
  assert.deepEqual(linePoint(area, scale, 11, 12, 400), { x: 430, y: 20 });
  assert.deepEqual(linePoint(area, scale, 11, 12, 150), { x: 430, y: 95 });
});

test('the total in the donut hole fits it: smaller type for long amounts, then the short form', () => {
  assert.deepEqual(holeTotalText(5), { text: 'R$\u00a05,00', size: 18 });
  const long = holeTotalText(12_345.67);
  assert.equal(long.text, 'R$\u00a012.345,67');
  assert.equal(holeTotalText(123_456.78).text, 'R$ 123,5 mil');
  assert.ok(long.size >= 12 && long.size < 18);
  assert.equal(holeTotalText(99_999_999.99).text, 'R$ 100 mi');
  assert.equal(fittingFontSize('R$\u00a099.999.999,99', 90, 18, 12), null);
});

test('net-worth axis labels: the short form, with more decimals only when lines would share a label', () => {
  const cases = [
    { values: [-100, -60, -20, 20, 60, 100], labels: ['-R$ 100', '-R$ 60', '-R$ 20', 'R$ 20', 'R$ 60', 'R$ 100'] },
    {
      values: [6000, 11000, 15900, 20900, 25800, 30700],
      labels: ['R$ 6 mil', 'R$ 11 mil', 'R$ 15,9 mil', 'R$ 20,9 mil', 'R$ 25,8 mil', 'R$ 30,7 mil'],
    },
    {
      values: [99_860_000, 99_900_000, 99_940_000, 99_980_000, 100_020_000, 100_060_000],
      labels: ['R$ 99,86 mi', 'R$ 99,9 mi', 'R$ 99,94 mi', 'R$ 99,98 mi', 'R$ 100,02 mi', 'R$ 100,06 mi'],
    },
    { values: [1_000_000, 1_000_400, 1_000_800, 1_001_200], labels: ['R$ 1 mi', 'R$ 1 mi', 'R$ 1,001 mi', 'R$ 1,001 mi'] },
  ];
  const spaced = (label) => label.replace(/\u00a0/g, ' ');
  for (const { values, labels } of cases) assert.deepEqual(distinctAxisLabels(values).map(spaced), labels);
  // With one decimal the labels are those of the shared short form.
  for (const value of [1500, -2_000_000, 999_999, 850]) {
    assert.equal(distinctAxisLabels([value])[0], formatCurrencyCompact(value));
  }
});

test('pie slices take the palette in order; the last never shares a colour with the first, its neighbour', () => {
  const palette = ['a', 'b', 'c'];
  const CASES = [
    [1, ['a']],
    [3, ['a', 'b', 'c']],
    [4, ['a', 'b', 'c', 'b']], // a would touch the first slice
    [5, ['a', 'b', 'c', 'a', 'b']],
    [7, ['a', 'b', 'c', 'a', 'b', 'c', 'b']],
  ];
  for (const [count, expected] of CASES) assert.deepEqual(pieSliceColors(count, palette), expected, String(count));
  // With the page's twenty colours, 11 to 21 slices: no two neighbours alike, around the circle.
  const colours = [...PIE_CHART_COLORS, ...PIE_CHART_EXTRA_COLORS];
  assert.equal(new Set(colours).size, 20);
  for (let count = 11; count <= 41; count += 1) {
    const drawn = pieSliceColors(count, colours);
    drawn.forEach((colour, i) => assert.notEqual(colour, drawn[(i + 1) % count], `${count} slices, slice ${i + 1}`));
  }
  assert.deepEqual(new Set(pieSliceColors(20, colours)).size, 20, 'up to twenty slices all differ');
});
