// Makes sure that the month records of a year exist in appData, each with its three lists,
// and that the month's recurring expenses are generated. Nothing here saves.

import { months } from '../core/config.js';
import { appData } from './state.js';
import { isRecord, MONTH_LISTS } from '../rules/stateLayout.js';
import { generateRecurringExpensesForMonth, recurringGeneratorForBatch } from './recurring.js';

// Creates the year bucket and the month record when missing, adds any missing list, then always
// generates the month's missing recurring instances. A bucket, month or list of the wrong kind
// is reported rather than replaced, so that no stored data is thrown away.
// `generateRecurring` is the recurring step; it is a parameter only so that it can be observed.
export function initializeYearAndMonthStructure(year, monthName, generateRecurring = generateRecurringExpensesForMonth) {
  if (!/^-?\d+$/.test(String(year).trim())) throw new RangeError(`Ano inválido: ${year}`);
  if (!months.includes(monthName)) throw new RangeError(`Mês desconhecido: ${monthName}`);
  // Year buckets are keyed by the year number in text form (2025 -> "2025").
  const yearNumber = Number(year);
  const yearKey = String(yearNumber);

  if (appData[yearKey] === undefined || appData[yearKey] === null) appData[yearKey] = {};
  const yearBucket = appData[yearKey];
  if (!isRecord(yearBucket)) throw new TypeError(`Os dados do ano ${year} não são um registro.`);

  if (yearBucket[monthName] === undefined || yearBucket[monthName] === null) yearBucket[monthName] = {};
  const monthRecord = yearBucket[monthName];
  if (!isRecord(monthRecord)) throw new TypeError(`Os dados de ${monthName} de ${year} não são um registro.`);

  const isMissing = (list) => monthRecord[list] === undefined || monthRecord[list] === null;
  const wrongList = MONTH_LISTS.find((list) => !isMissing(list) && !Array.isArray(monthRecord[list]));
  if (wrongList) throw new TypeError(`A lista "${wrongList}" de ${monthName} de ${year} não é uma lista.`);
  for (const list of MONTH_LISTS) {
    if (isMissing(list)) monthRecord[list] = [];
  }

  generateRecurring(yearNumber, monthName);
}

// The twelve months share one walk of the ledger for the recurring instances paid away from
// their own month.
export function initializeAllMonthsForYear(year, generateRecurring = recurringGeneratorForBatch()) {
  for (const monthName of months) {
    initializeYearAndMonthStructure(year, monthName, generateRecurring);
  }
}

/**
 * initializeAllMonthsForYear inside a logged change: a year bucket that was missing is added
 * through `log`, so that a failed save takes the whole new year back. The months of a year
 * already stored are prepared as at the boot (the same months with the same bills whenever it
 * is done, so no change of the user's).
 */
export function prepareYearInChange(year, log) {
  const yearKey = String(Number(year));
  if (appData[yearKey] === undefined || appData[yearKey] === null) log.set(appData, yearKey, {});
  initializeAllMonthsForYear(year);
}
