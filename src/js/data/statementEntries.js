// A statement import stored as one logged change: the entries go into the months of their
// dates (prepared in the state when missing) and the settings remember what the file taught.
// The review before it is computed by rules/statementReview.js.

import { months } from '../core/config.js';
import { monthOfDate } from '../rules/monthOfDate.js';
import { buildTargetIndex, storedSignature } from '../rules/statementReview.js';
import { initializeYearAndMonthStructure } from './dataManager.js';

/**
 * The import as one logged change: every entry goes into the month of its date (the month is
 * prepared with its recurring instances when missing), and what the file taught is remembered
 * in the settings: which account or card its bank account goes to (`statementLinks`, by the
 * file's account key) and the CSV layout's columns (`csvLayouts`, by the layout key). A category
 * not yet offered is added to its list; the debts of card purchases go with their entries.
 * Entries whose bank id, with the same type, amount and date, the target holds by now are
 * left out. Returns the number of entries stored.
 * @param {import('../core/stateTypes.js').AppData} data
 * @param {import('../core/stateTypes.js').Entry[]} entries
 * @param {{ accountKey: string | null, layoutKey: string | null, mapping: Object | null, target: Object, debts?: import('../core/stateTypes.js').Debt[] }} learned
 * @param {import('./changeLog.js').ChangeLog} log
 */
export function importStatementEntries(data, entries, { accountKey, layoutKey, mapping, target, debts = [] }, log) {
  const { settings } = data;
  // Another change may have landed since the review was drawn: its bank ids count too.
  const { importedIds } = buildTargetIndex(data, target);
  const fresh = entries.filter((entry) => !entry.bankTransactionId || !importedIds.has(storedSignature(entry, target)));
  if (!settings.categories || typeof settings.categories !== 'object') log.set(settings, 'categories', {});
  for (const entry of fresh) {
    const listKey = entry.type === 'income' ? 'income' : 'expense';
    if (!Array.isArray(settings.categories[listKey])) log.set(settings.categories, listKey, []);
    if (!settings.categories[listKey].includes(entry.category)) log.push(settings.categories[listKey], entry.category);
  }
  const keptDebts = new Set(fresh.map((entry) => entry.debtId));
  if (debts.length > 0 && !Array.isArray(settings.debts)) log.set(settings, 'debts', []);
  for (const debt of debts) if (keptDebts.has(debt.id)) log.push(settings.debts, debt);
  // Each month is prepared once (its recurring step walks the ledger), however many entries it gets.
  const prepared = new Set();
  for (const entry of fresh) {
    const place = monthOfDate(entry.date);
    if (!place || !months.includes(place.monthName)) throw new RangeError(`Data inválida: ${entry.date}`);
    const monthKey = `${place.yearKey}:${place.monthName}`;
    if (!prepared.has(monthKey)) {
      initializeYearAndMonthStructure(place.yearKey, place.monthName);
      prepared.add(monthKey);
    }
    const month = data[place.yearKey][place.monthName];
    log.push(entry.type === 'income' ? month.income : month.expenses, entry);
  }
  if (accountKey) {
    if (!settings.statementLinks || typeof settings.statementLinks !== 'object') log.set(settings, 'statementLinks', {});
    // Present by now: set just above when it was missing.
    const links = /** @type {{ [accountKey: string]: string }} */ (settings.statementLinks);
    if (links[accountKey] !== target.id) log.set(links, accountKey, target.id);
  }
  if (layoutKey && mapping) {
    if (!settings.csvLayouts || typeof settings.csvLayouts !== 'object') log.set(settings, 'csvLayouts', {});
    log.set(settings.csvLayouts, layoutKey, { ...mapping });
  }
  return fresh.length;
}
