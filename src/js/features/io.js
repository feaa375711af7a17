// The "Dados do Sistema" card: the whole state saved as a JSON backup, a backup restored from
// a file, and the viewed month exported as a CSV report. Files are written through the host's
// save dialog. The texts of the files and the checks of a backup are rules
// (rules/backupFile.js, rules/monthCsv.js).
//
// A restore replaces all of the user's data, so it asks first (naming the file), refuses a
// backup that the app could not read afterwards, and puts the previous data back in place
// when the new data cannot be saved.

import { saveFileWithDialog } from '../core/host_bridge.js';
import { appData, setAppData, currentYear, setCurrentYear, notifySubscribers } from '../data/state.js';
import { initializeAllMonthsForYear } from '../data/dataManager.js';
import { nestsDeeperThan, yearBucketKeys } from '../rules/stateLayout.js';
import { saveAppData } from '../services/databaseService.js';
import { beforeRiskyChange, inChangeTurn, recordChange } from '../data/savedChange.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { applyTheme } from '../ui/theme.js';
import { showStatus, openConfirmationModal } from '../ui/utils.js';
import {
  backupFileName,
  serializeBackup,
  LIMIT_TEXT,
  findBackupProblem,
  completeImportedSettings,
  importedYearToShow,
} from '../rules/backupFile.js';
import { hasIncomeOrExpenses, buildMonthCsv, monthReportFileName } from '../rules/monthCsv.js';

const INVALID_BACKUP_STATUS = 'Arquivo JSON inválido ou estrutura incompatível.';
const IMPORT_FAILED_STATUS = 'Erro ao importar arquivo. Verifique se é um JSON válido.';
const RESTORE_SAVE_FAILED_STATUS = 'O backup é válido, mas não pôde ser salvo. Nada foi alterado.';
const RESTORE_DRAW_FAILED_STATUS = 'Dados importados, mas a página não pôde ser redesenhada. Feche e abra o aplicativo.';
const TOO_DEEP_BACKUP_STATUS = 'O arquivo tem dados aninhados em níveis demais para serem guardados. Nada foi alterado.';
export const BACKUP_LIMIT_STATUS =
  'Backup recusado: ele tem um valor acima do limite permitido (R$ 999.999.999.999,99). Nada foi alterado.';

// ---------------------------------------------------------------------------------------------
// Backup file

// ---------------------------------------------------------------------------------------------
// Month report (CSV)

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

  const parsed = checkedBackup(text);
  if (!parsed) return;

  openConfirmationModal(
    'Substituir todos os dados?',
    replacementWarning(file.name),
    () => restoreBackup(parsed),
    'Importar e Substituir',
  );
}

/**
 * The backup a text holds, parsed and checked as "Importar Backup" checks a file; null (the
 * reason shown on the status bar and logged) when it cannot be restored.
 * @param {string} text
 */
export function checkedBackup(text) {
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Error importing data:', error);
    // Valid JSON nested past what the parser can follow ends in a RangeError, not a SyntaxError.
    showStatus(error instanceof RangeError ? TOO_DEEP_BACKUP_STATUS : IMPORT_FAILED_STATUS, 4000, true);
    return null;
  }
  if (nestsDeeperThan(parsed)) {
    console.error('Backup recusado: dados aninhados em níveis demais.');
    showStatus(TOO_DEEP_BACKUP_STATUS, 4000, true);
    return null;
  }
  const problem = findBackupProblem(parsed);
  if (problem) {
    console.error('Backup recusado:', problem);
    showStatus(problem.endsWith(LIMIT_TEXT) ? BACKUP_LIMIT_STATUS : INVALID_BACKUP_STATUS, 5000, true);
    return null;
  }
  return parsed;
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
 * Makes a checked backup the app's state (the file chosen in "Importar Backup", or an
 * automatic backup restored from its window), after an automatic backup of the state it replaces: settings completed, the months of every year and
 * of the year to show prepared, its theme applied, saved, then drawn. If anything before the
 * save's end fails, the previous state, year and theme are put back, so that the page and the
 * database keep holding the same data.
 */
export async function restoreBackup(data) {
  // The ledger it replaces is kept as an automatic backup first.
  await beforeRiskyChange();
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
