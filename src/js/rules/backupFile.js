// The JSON backup: its file name and text, and why a parsed file cannot be restored.

import { months } from '../core/config.js';
import { fillMissingSettings, findUnreadablePart, isRecord, MONTH_LISTS, storedYear, yearBucketKeys } from './stateLayout.js';
import { formatCurrency, isWithinMoneyLimit, MAX_MONEY_AMOUNT } from '../core/money.js';
import { pad2 } from '../core/dates.js';

/** "backup_financeiro_DD-MM-YYYY.json" from the local date. */
export function backupFileName(date = new Date()) {
  return `backup_financeiro_${pad2(date.getDate())}-${pad2(date.getMonth() + 1)}-${date.getFullYear()}.json`;
}

/** The backup's text: the whole state as JSON indented by two spaces, nothing around it. */
export function serializeBackup(data) {
  return JSON.stringify(data, null, 2);
}

/**
 * The rule a file must meet to be taken as a backup: a record whose `settings` is a record
 * with a `categories` that is present and not empty-valued.
 */
export function isAcceptedBackup(value) {
  return isRecord(value) && isRecord(value.settings) && Boolean(value.settings.categories);
}

// Settings lists whose records carry money fields.
const SETTINGS_RECORD_LISTS = ['accounts', 'creditCards', 'debts', 'recurringExpenses', 'investmentParameters'];

// Money fields of the settings' records (accounts, cards, debts, recurring bills) checked
// against the app's limit on amounts.
const SETTINGS_MONEY_FIELDS = ['amount', 'balance', 'limit', 'totalAmount', 'installmentAmount'];

const beyondLimit = (value) => typeof value === 'number' && !Number.isNaN(value) && !isWithinMoneyLimit(value);

export const LIMIT_TEXT = `acima do limite de ${formatCurrency(MAX_MONEY_AMOUNT)}`;

/**
 * Finds the first amount beyond the app's limit: of an entry or transfer, or a money field of
 * a settings record. Call on data that passed findUnreadablePart. Gives a description or null.
 */
function findAmountBeyondLimit(data) {
  for (const key of SETTINGS_RECORD_LISTS) {
    const list = data.settings[key];
    const index = Array.isArray(list)
      ? list.findIndex((item) => SETTINGS_MONEY_FIELDS.some((name) => beyondLimit(item[name])))
      : -1;
    if (index !== -1) return `o item ${index + 1} de "settings.${key}" tem um valor ${LIMIT_TEXT}`;
  }
  for (const yearKey of yearBucketKeys(data)) {
    for (const monthName of months) {
      for (const list of MONTH_LISTS) {
        const items = data[yearKey]?.[monthName]?.[list];
        const index = Array.isArray(items) ? items.findIndex((item) => beyondLimit(item.amount)) : -1;
        if (index !== -1) return `o item ${index + 1} de "${list}" de ${monthName} de ${yearKey} tem um valor ${LIMIT_TEXT}`;
      }
    }
  }
  return null;
}

/**
 * Why a parsed file cannot be restored, or null when it can: the backup rule, then the same
 * check the boot applies to a stored state (which also covers every item). Storing anything
 * that fails here would break the next redraw or the next start.
 */
export function findBackupProblem(value) {
  if (!isAcceptedBackup(value)) return 'o arquivo não tem "settings" com "categories"';
  return findUnreadablePart(value) ?? findAmountBeyondLimit(value);
}

/**
 * Fills, in place, the settings a backup may lack: `debts`, `recurringExpenses`, `accounts`
 * and `creditCards` become empty lists and `categoryTypes` an empty map, and the remaining
 * keys the boot fills get their defaults too, so that the first redraw finds them.
 */
export function completeImportedSettings(settings) {
  return fillMissingSettings(settings);
}

/** The year a restored backup opens on: its `currentYear`, unless unset or 0. */
export function importedYearToShow(settings, today = new Date()) {
  return storedYear(settings) || today.getFullYear();
}
