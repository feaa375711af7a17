// The investment lab's computations: annual rates by type, daily compounding over calendar
// days with the regressive income tax at each bracket boundary, the projection days, the
// banner by rate state and the savings hint.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  annualRateFor,
  daysBetween,
  incomeTaxRate,
  isProjectionBlocked,
  projectInvestment,
  rateBanner,
  sameDayNextYear,
  savingsHint,
  displayDateOfTimestamp,
} from '../../../src/js/rules/investmentFigures.js';

const close = (actual, expected, label) => assert.ok(Math.abs(actual - expected) < 1e-9, `${label}: ${actual} ≠ ${expected}`);

describe('annual rate by investment type', () => {
  test('percent of the CDI, fixed rate, savings at 70 % of the CDI; a missing CDI counts as 0', () => {
    const CASES = [
      // type, contracted rate, CDI, annual rate
      ['cdi', 100, 14.9, 0.149],
      ['cdi', 110, 10, 0.11],
      ['cdi', 100, null, 0],
      ['prefixado', 10.5, null, 0.105],
      ['prefixado', 12, 14.9, 0.12],
      ['poupanca', 0, 10, 0.07],
      ['poupanca', 999, 14.9, 0.1043],
      ['poupanca', 0, 0, 0],
      ['acoes', 10, 14.9, null],
    ];
    for (const [type, rate, cdi, expected] of CASES) {
      const actual = annualRateFor(type, rate, cdi);
      if (expected === null) assert.equal(actual, null, type);
      else close(actual, expected, `${type} ${rate} ${cdi}`);
    }
  });
});

describe('projection with the regressive income tax', () => {
  test('each bracket boundary, the savings exemption and the figures of one projection', () => {
    // 10 % a year, R$ 1.000,00: the gross value after d days is 1000 × 1.1^(d/365).
    const CASES = [
      // type, days, tax rate
      ['cdi', 1, 0.225],
      ['cdi', 180, 0.225],
      ['cdi', 181, 0.2],
      ['prefixado', 360, 0.2],
      ['prefixado', 361, 0.175],
      ['cdi', 720, 0.175],
      ['cdi', 721, 0.15],
      ['prefixado', 3650, 0.15],
      ['poupanca', 100, 0],
      ['poupanca', 1000, 0],
    ];
    for (const [type, days, taxRate] of CASES) {
      assert.equal(incomeTaxRate(type, days), taxRate, `${type} ${days} days`);
      const figures = projectInvestment({ startValue: 1000, days, annualRate: 0.1, type });
      const projected = 1000 * 1.1 ** (days / 365);
      close(figures.projectedValue, projected, `${type} ${days} projected`);
      close(figures.grossYield, projected - 1000, `${type} ${days} yield`);
      assert.equal(figures.taxRate, taxRate);
      close(figures.tax, (projected - 1000) * taxRate, `${type} ${days} tax`);
      close(figures.netValue, projected - (projected - 1000) * taxRate, `${type} ${days} net`);
    }
  });

  test('a year at 10 %: R$ 1.100,00 gross, R$ 100,00 yield, R$ 17,50 tax after 365 days', () => {
    const figures = projectInvestment({ startValue: 1000, days: 365, annualRate: 0.1, type: 'cdi' });
    close(figures.projectedValue, 1100, 'projected');
    close(figures.tax, 17.5, 'tax');
    close(figures.netValue, 1082.5, 'net');
  });

  test('a rate of 0 keeps the value; a negative rate loses money and pays no tax', () => {
    assert.deepEqual(projectInvestment({ startValue: 500, days: 200, annualRate: 0, type: 'cdi' }), {
      projectedValue: 500,
      grossYield: 0,
      taxRate: 0.2,
      tax: 0,
      netValue: 500,
    });
    const loss = projectInvestment({ startValue: 1000, days: 365, annualRate: -0.1, type: 'prefixado' });
    close(loss.projectedValue, 900, 'projected');
    assert.equal(loss.tax, 0);
    close(loss.netValue, 900, 'net');
  });
});

describe('projection days', () => {
  test('calendar days between two dates, whatever the daylight-saving or leap days', () => {
    const CASES = [
      ['2025-05-20', '2025-05-20', 0],
      ['2025-05-20', '2025-05-21', 1],
      ['2025-05-20', '2025-05-19', -1],
      ['2025-05-20', '2026-05-20', 365],
      ['2024-01-01', '2025-01-01', 366],
      ['2025-05-20', '', Number.NaN],
    ];
    for (const [from, to, days] of CASES) assert.deepEqual(daysBetween(from, to), days, `${from} → ${to}`);
  });

  test('the preset date is the same day a year later; 29 February moves to 1 March', () => {
    assert.equal(sameDayNextYear('2025-05-20'), '2026-05-20');
    assert.equal(sameDayNextYear('2024-02-29'), '2025-03-01');
    assert.equal(sameDayNextYear('2025-12-31'), '2026-12-31');
  });
});

describe('banner and refusals by rate state', () => {
  test('no banner before the first outcome and when live; amber with the cache date; red when unavailable', () => {
    const CASES = [
      [{ source: 'none', value: null, timestamp: null }, null],
      [{ source: 'live', value: 14.9, timestamp: '2025-05-20T12:00:00.000Z' }, null],
      [
        { source: 'cached', value: 14.9, timestamp: '2025-03-10T12:00:00.000Z' },
        { kind: 'cached', text: 'Usando taxa DI de 10/03/2025 (cache). Conecte-se para dados mais recentes.' },
      ],
      [
        { source: 'unavailable', value: null, timestamp: null },
        { kind: 'unavailable', text: 'Falha na conexão. A projeção de rendimentos que dependem da Taxa DI está desabilitada.' },
      ],
    ];
    for (const [rateState, banner] of CASES) assert.deepEqual(rateBanner(rateState), banner, rateState.source);
  });

  test('only the CDI-dependent types are refused, and only while the rate is unavailable', () => {
    for (const source of ['none', 'live', 'cached', 'unavailable']) {
      for (const type of ['cdi', 'poupanca', 'prefixado']) {
        const expected = source === 'unavailable' && type !== 'prefixado';
        assert.equal(isProjectionBlocked({ source }, type), expected, `${source} ${type}`);
      }
    }
  });

  test('the cache date is the local calendar date of the stored instant', () => {
    const instant = '2025-03-10T02:30:00.000Z';
    const local = new Date(instant);
    const expected = `${String(local.getDate()).padStart(2, '0')}/${String(local.getMonth() + 1).padStart(2, '0')}/${local.getFullYear()}`;
    assert.equal(displayDateOfTimestamp(instant), expected);
    assert.equal(displayDateOfTimestamp(null), '');
  });
});

describe('savings hint', () => {
  test('nothing up to R$ 10,00 a month; above it, the average and at most R$ 200,00 to invest', () => {
    const CASES = [
      [0, null],
      [-50, null],
      [10, null],
      [10.01, { average: 10.01, suggestion: 10.01 }],
      [150, { average: 150, suggestion: 150 }],
      [200, { average: 200, suggestion: 200 }],
      [500, { average: 500, suggestion: 200 }],
    ];
    for (const [average, hint] of CASES) assert.deepEqual(savingsHint(average), hint, String(average));
  });
});
