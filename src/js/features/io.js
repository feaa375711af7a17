// The "Dados do Sistema" card: the whole state saved as a JSON backup, a backup restored from
// a file, and the viewed month exported as a CSV report. Files are written through the host's
// save dialog. The texts of the files and the checks of a backup are plain functions.
//
// A restore replaces all of the user's data, so it asks first (naming the file), refuses a
// backup that the app could not read afterwards, and puts the previous data back in place
// when the new data cannot be saved.

import { months } from '../core/config.js';
import { saveFileWithDialog } from '../core/host_bridge.js';
import { appData, setAppData, currentYear, setCurrentYear, notifySubscribers } from '../data/state.js';
import { initializeAllMonthsForYear } from '../data/dataManager.js';
import { monthStatusTotals } from '../rules/monthStatusTotals.js';
import {
  fillMissingSettings,
  findUnreadablePart,
  isRecord,
  MONTH_LISTS,
  nestsDeeperThan,
  storedYear,
  yearBucketKeys,
} from '../rules/stateLayout.js';
import { saveAppData } from '../services/databaseService.js';
import { inChangeTurn, recordChange } from '../data/savedChange.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { applyTheme } from '../ui/theme.js';
import { formatCurrency, isWithinMoneyLimit, MAX_MONEY_AMOUNT } from '../core/money.js';
import { formatDateForDisplay, pad2 } from '../core/dates.js';
import { toCents } from '../rules/cents.js';
import { showStatus, openConfirmationModal } from '../ui/utils.js';

const INVALID_BACKUP_STATUS = 'Arquivo JSON inválido ou estrutura incompatível.';
const IMPORT_FAILED_STATUS = 'Erro ao importar arquivo. Verifique se é um JSON válido.';
const RESTORE_SAVE_FAILED_STATUS = 'O backup é válido, mas não pôde ser salvo. Nada foi alterado.';
const RESTORE_DRAW_FAILED_STATUS = 'Dados importados, mas a página não pôde ser redesenhada. Feche e abra o aplicativo.';
const TOO_DEEP_BACKUP_STATUS = 'O arquivo tem dados aninhados em níveis demais para serem guardados. Nada foi alterado.';
export const BACKUP_LIMIT_STATUS =
  'Backup recusado: ele tem um valor acima do limite permitido (R$ 999.999.999.999,99). Nada foi alterado.';

const BYTE_ORDER_MARK = '\uFEFF';

// ---------------------------------------------------------------------------------------------
// Backup file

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

const isAmount = (value) => typeof value === 'number' && Number.isFinite(value);

// Money fields of the settings' records (accounts, cards, debts, recurring bills) checked
// against the app's limit on amounts.
const SETTINGS_MONEY_FIELDS = ['amount', 'balance', 'limit', 'totalAmount', 'installmentAmount'];
const beyondLimit = (value) => typeof value === 'number' && !Number.isNaN(value) && !isWithinMoneyLimit(value);
const LIMIT_TEXT = `acima do limite de ${formatCurrency(MAX_MONEY_AMOUNT)}`;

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

// ---------------------------------------------------------------------------------------------
// Month report (CSV)

/**
 * One CSV field: nothing for a missing value; otherwise the text with its double quotes
 * doubled, enclosed in double quotes when it holds a separator, a quote or a line break.
 */
export function escapeCsvCell(value) {
  if (value === null || value === undefined) return '';
  const text = String(value).replace(/"/g, '""');
  // A lone carriage return is a line break to spreadsheets too, so it is quoted as well.
  return /[;,"\n\r]/.test(text) ? `"${text}"` : text;
}

/**
 * A text cell that a spreadsheet would run as a formula (starting with "=", "+", "-", "@", a
 * tab or a carriage return) gets a leading apostrophe, so it is shown as the text it is.
 * Amounts are written apart and stay numbers.
 */
export function neutralizeFormula(value) {
  if (value === null || value === undefined) return value;
  const text = String(value);
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

/** 987.5 -> "987,50"; -50 -> "-50,00": two decimals, a decimal comma, no grouping. */
export function formatCsvAmount(value) {
  const cents = toCents(Math.abs(value));
  const sign = value < 0 && cents > 0 ? '-' : '';
  return `${sign}${Math.floor(cents / 100)},${pad2(cents % 100)}`;
}

const listOf = (monthRecord, name) => (Array.isArray(monthRecord?.[name]) ? monthRecord[name] : []);

/** Whether the month has anything to report (transfers are not reported). */
export function hasIncomeOrExpenses(monthRecord) {
  return listOf(monthRecord, 'income').length > 0 || listOf(monthRecord, 'expenses').length > 0;
}

// The amount field of an entry: empty, and left out of the totals, when it is not a number.
const amountCell = (entry) => (isAmount(entry?.amount) ? formatCsvAmount(entry.amount) : '');
const sumOfAmounts = (entries) => entries.reduce((total, entry) => (isAmount(entry?.amount) ? total + entry.amount : total), 0);

// The account column: the account's name; "Conta Excluída" for an account that is gone; empty
// for an entry that belongs to no account (an installment not paid yet).
function accountCell(entry, accountsById) {
  const accountId = entry?.accountId;
  if (accountId === undefined || accountId === null || accountId === '') return '';
  const account = accountsById.get(accountId);
  return account ? String(account.name ?? '') : 'Conta Excluída';
}

/**
 * The month report: a byte-order mark, then header, income lines, expense lines, an empty
 * line and the total lines, fields joined by ";" and lines by a single line feed. Each entry
 * line ends with its status and its account (columns added after the first five, so that a
 * reader of the older report still finds its columns where they were). The totals are those
 * of the month summary (monthStatusTotals): the columns' sums, then what was received and paid
 * and what is still to receive and to pay, the month's balance (received minus paid) and the
 * balance once the pending entries are settled.
 */
export function buildMonthCsv(monthRecord, accounts = []) {
  const income = listOf(monthRecord, 'income');
  const expenses = listOf(monthRecord, 'expenses');
  const totals = monthStatusTotals(monthRecord);
  const accountsById = new Map();
  for (const account of accounts ?? []) if (account && !accountsById.has(account.id)) accountsById.set(account.id, account);
  const entryFields = (entry) => [formatDateForDisplay(entry?.date), entry?.description, entry?.category].map(neutralizeFormula);
  const trailingFields = (entry, status) => [status, accountCell(entry, accountsById)].map(neutralizeFormula);

  const rows = [
    ['Data', 'Descrição', 'Categoria', 'Receita', 'Despesa', 'Status', 'Conta'],
    ...income.map((entry) => [...entryFields(entry), amountCell(entry), '', ...trailingFields(entry, entry?.status)]),
    ...expenses.map((entry) => [...entryFields(entry), '', amountCell(entry), ...trailingFields(entry, entry?.paymentStatus)]),
    [],
    ['', '', 'Total Receitas:', formatCsvAmount(sumOfAmounts(income))],
    ['', '', 'Total Despesas:', '', formatCsvAmount(sumOfAmounts(expenses))],
    ['', '', 'Total Recebido:', formatCsvAmount(totals.received)],
    ['', '', 'Total a Receber:', formatCsvAmount(totals.toReceive)],
    ['', '', 'Total Pago:', '', formatCsvAmount(totals.paid)],
    ['', '', 'Total a Pagar:', '', formatCsvAmount(totals.toPay)],
    ['', '', 'Saldo do Mês:', formatCsvAmount(totals.balance)],
    ['', '', 'Saldo Previsto:', formatCsvAmount(totals.projectedBalance)],
  ];
  return BYTE_ORDER_MARK + rows.map((fields) => fields.map(escapeCsvCell).join(';')).join('\n');
}

/** "relatorio_março_2025.csv". */
export function monthReportFileName(monthName, year) {
  return `relatorio_${monthName.toLowerCase()}_${year}.csv`;
}

// ---------------------------------------------------------------------------------------------
// Page actions

export async function exportDataToJSON() {
  try {
    // The backup opens on the year being viewed; this is not saved to the database.
    appData.settings.currentYear = viewedYear();
    const saved = await saveFileWithDialog(backupFileName(), serializeBackup(appData), 'Arquivo JSON', ['json']);
    // A cancelled or failed save is silent.
    if (saved === true) showStatus('Backup salvo com sucesso!', 4000);
  } catch (error) {
    console.error('Error exporting data:', error);
    showStatus('Erro ao exportar backup.', 3000, true);
  }
}

export async function exportMonthToCSV() {
  try {
    const year = viewedYear();
    const monthName = viewedMonthName();
    const monthRecord = appData[String(year)]?.[monthName];
    if (!hasIncomeOrExpenses(monthRecord)) {
      openConfirmationModal(
        'Exportação não realizada',
        `Não há nenhuma receita ou despesa registrada em ${monthName} de ${year} para ser exportada.`,
        null,
        'Entendido',
      );
      return;
    }
    const saved = await saveFileWithDialog(
      monthReportFileName(monthName, year),
      buildMonthCsv(monthRecord, appData.settings?.accounts),
      'Arquivo CSV',
      ['csv'],
    );
    if (saved === true) showStatus('Relatório do mês exportado para .csv!', 4000);
  } catch (error) {
    console.error('Erro ao exportar CSV:', error);
    showStatus('Erro ao exportar relatório.', 3000, true);
  }
}

/** Change handler of the backup file input. */
export async function importDataFromFile(event) {
  const input = event?.target;
  const file = input?.files?.[0];
  if (!file) return;

  let text;
  try {
    text = await file.text();
  } catch (error) {
    console.error('Erro ao ler o arquivo:', error);
    showStatus('Erro ao ler o arquivo.', 3000, true);
    return;
  } finally {
    // Emptied every time, so that choosing the same file again is a new change.
    input.value = '';
  }

  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Error importing data:', error);
    // Valid JSON nested past what the parser can follow ends in a RangeError, not a SyntaxError.
    showStatus(error instanceof RangeError ? TOO_DEEP_BACKUP_STATUS : IMPORT_FAILED_STATUS, 4000, true);
    return;
  }
  if (nestsDeeperThan(parsed)) {
    console.error('Backup recusado: dados aninhados em níveis demais.');
    showStatus(TOO_DEEP_BACKUP_STATUS, 4000, true);
    return;
  }
  const problem = findBackupProblem(parsed);
  if (problem) {
    console.error('Backup recusado:', problem);
    showStatus(problem.endsWith(LIMIT_TEXT) ? BACKUP_LIMIT_STATUS : INVALID_BACKUP_STATUS, 5000, true);
    return;
  }

  openConfirmationModal(
    'Substituir todos os dados?',
    replacementWarning(file.name),
    () => restoreBackup(parsed),
    'Importar e Substituir',
  );
}

// The confirmation text, built as nodes so that the file name stays text.
function replacementWarning(fileName) {
  const name = document.createElement('strong');
  name.textContent = fileName;
  const message = document.createElement('span');
  message.append(
    'Todos os dados atuais serão substituídos pelos dados do arquivo ',
    name,
    '. ',
    'Se quiser guardar os dados atuais, cancele e use "Exportar Backup" antes.',
  );
  return message;
}

/**
 * Makes a checked backup the app's state: settings completed, the months of every year and
 * of the year to show prepared, its theme applied, saved, then drawn. If anything before the
 * save's end fails, the previous state, year and theme are put back, so that the page and the
 * database keep holding the same data.
 */
function restoreBackup(data) {
  // In its turn, like every change: a save still under way is never mixed with the new ledger.
  return inChangeTurn(() => replaceStateWithBackup(data));
}

async function replaceStateWithBackup(data) {
  const previous = { data: appData, year: currentYear };
  let saving = false;
  try {
    setAppData(data);
    const { settings } = data;
    completeImportedSettings(settings);
    const yearToShow = importedYearToShow(settings);
    setCurrentYear(yearToShow);
    for (const yearKey of yearBucketKeys(data)) initializeAllMonthsForYear(yearKey);
    initializeAllMonthsForYear(yearToShow);
    applyTheme(settings.theme || 'light');
    saving = true;
    await saveAppData(data);
  } catch (error) {
    setAppData(previous.data);
    setCurrentYear(previous.year);
    applyTheme(previous.data?.settings?.theme || 'light');
    console.error('Error importing data:', error);
    showStatus(saving ? RESTORE_SAVE_FAILED_STATUS : IMPORT_FAILED_STATUS, 5000, true);
    return;
  }
  // Undo puts the previous ledger back whole (the very objects, not copies) and redo the
  // restored one: the changes made before the restore act on the previous ledger and those made
  // after it on the restored one, and the history replays them in order, so the two never mix.
  const restored = { data, year: currentYear };
  const show = ({ data: shown, year }) => {
    setAppData(shown);
    setCurrentYear(year);
    applyTheme(shown?.settings?.theme || 'light');
  };
  recordChange({ label: 'restauração do backup', undo: () => show(previous), redo: () => show(restored) });
  // The state was replaced whole, not through a saved change, so the page is told here.
  if (!notifySubscribers()) {
    showStatus(RESTORE_DRAW_FAILED_STATUS, 5000, true);
    return;
  }
  showStatus('Dados importados com sucesso!', 3000);
}
