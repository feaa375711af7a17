import { test } from 'node:test';
import assert from 'node:assert/strict';
import { months } from '../../src/js/core/config.js';
import { appData, setAppData } from '../../src/js/data/state.js';
import { initializeYearAndMonthStructure, initializeAllMonthsForYear } from '../../src/js/data/dataManager.js';

function recorder() {
  const calls = [];
  const generate = (year, monthName) => calls.push([year, monthName, structuredClone(appData[year][monthName])]);
  return { calls, generate };
}

test('initializeAllMonthsForYear creates the year and its twelve months in calendar order, each with three empty lists', () => {
  setAppData({ settings: {} });
  const { calls, generate } = recorder();

  initializeAllMonthsForYear(2025, generate);

  assert.deepEqual(Object.keys(appData['2025']), months);
  for (const monthName of months) assert.deepEqual(appData['2025'][monthName], { income: [], expenses: [], movements: [] });
  // The recurring step runs once per month, after the month record exists.
  assert.deepEqual(
    calls.map(([year, monthName]) => [year, monthName]),
    months.map((monthName) => [2025, monthName]),
  );
  for (const [, , monthRecord] of calls) assert.deepEqual(monthRecord, { income: [], expenses: [], movements: [] });
  assert.deepEqual(Object.keys(appData).sort(), ['2025', 'settings']);
});

test('an existing month gains only its missing lists, keeps its entries, and still gets the recurring step', () => {
  const income = [{ id: 'id-1', amount: 10 }];
  const expenses = [{ id: 'id-2', amount: 20 }];
  setAppData({ settings: {}, 2024: { Março: { income, expenses }, Abril: { income: [], expenses: [], movements: [] } } });
  const { calls, generate } = recorder();

  initializeYearAndMonthStructure('2024', 'Março', generate);
  initializeYearAndMonthStructure(2024, 'Abril', generate);
  initializeYearAndMonthStructure(2024, 'Abril', generate);

  const march = appData['2024'].Março;
  assert.equal(march.income, income);
  assert.equal(march.expenses, expenses);
  assert.deepEqual(march, { income: [{ id: 'id-1', amount: 10 }], expenses: [{ id: 'id-2', amount: 20 }], movements: [] });
  assert.deepEqual(appData['2024'].Abril, { income: [], expenses: [], movements: [] });
  assert.deepEqual(
    calls.map(([year, monthName]) => [year, monthName]),
    [
      [2024, 'Março'],
      [2024, 'Abril'],
      [2024, 'Abril'],
    ],
  );
  assert.deepEqual(Object.keys(appData['2024']), ['Março', 'Abril']);
});

test('a year bucket or month record set to null is created like a missing one', () => {
  setAppData({ settings: {}, 2023: null, 2022: { Maio: null } });
  initializeYearAndMonthStructure(2023, 'Janeiro', () => {});
  initializeYearAndMonthStructure(2022, 'Maio', () => {});
  assert.deepEqual(appData['2023'], { Janeiro: { income: [], expenses: [], movements: [] } });
  assert.deepEqual(appData['2022'].Maio, { income: [], expenses: [], movements: [] });
});

test('data of the wrong kind is reported, not replaced, and a bad year or month creates nothing', () => {
  const cases = [
    [{ 2025: 'texto' }, 2025, 'Maio', TypeError],
    [{ 2025: { Maio: [] } }, 2025, 'Maio', TypeError],
    [{ 2025: { Maio: 42 } }, 2025, 'Maio', TypeError],
    [{ 2025: { Maio: { income: {}, expenses: [] } } }, 2025, 'Maio', TypeError],
    [{ 2025: { Maio: { income: [], movements: 'x' } } }, 2025, 'Maio', TypeError],
    [{}, 'abc', 'Maio', RangeError],
    [{}, '', 'Maio', RangeError],
    [{}, 2025, 'maio', RangeError],
  ];
  for (const [years, year, monthName, errorType] of cases) {
    const data = { settings: {}, ...years };
    const before = structuredClone(data);
    setAppData(data);
    let generated = 0;
    assert.throws(
      () =>
        initializeYearAndMonthStructure(year, monthName, () => {
          generated += 1;
        }),
      errorType,
      `${year} ${monthName}`,
    );
    assert.deepEqual(appData, before);
    assert.equal(generated, 0);
  }
});

test('without an injected recurring step the months are prepared all the same', () => {
  setAppData({ settings: { recurringExpenses: [] } });
  initializeAllMonthsForYear(2030);
  assert.equal(Object.keys(appData['2030']).length, 12);
});
