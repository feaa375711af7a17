// Automatic backups: after a saved change, when one is due (rules/backupTiming.js), and just
// before a risky change (backupBeforeRiskyChange), the whole state is written by the host into
// its backup folder, in the same JSON as "Exportar Backup".
//
// A backup never holds up the ledger: it starts after the change was saved, its text is made
// in slices of a few milliseconds between the page's other tasks and sent in pieces, and a
// failure is only told (once per kind of fault, until it changes), never passed on. A change
// saved while a backup was being made would leave it mixing two states: that backup is dropped
// and the change that follows writes the next one.

import { hasHost, invokeHost } from '../core/host_bridge.js';
import { appData, subscribe } from '../data/state.js';
import { ui } from '../ui/uiElements.js';
import { applyLoggedAndSave, inChangeTurn, onChangeRecorded, onChangeReplayed, onRiskyChange } from '../data/savedChange.js';
import { backupTextPieces, codePointEnd } from '../rules/backupText.js';
import { backupSummary } from '../rules/backupSummary.js';
import { isBackupDue } from '../rules/backupTiming.js';
import { backupFailureMessage } from '../rules/backupMessages.js';
import { showStatus } from '../ui/utils.js';

// How long one slice of the text's making may run before the page gets its turn back.
const SLICE_MS = 8;
// A UTF-16 unit is at most three bytes of UTF-8 (a surrogate pair, two units, is four).
const UTF8_BYTES_PER_UNIT = 3;

const state = {
  lastBackupAt: /** @type {Date | null} */ (null),
  /** @type {Promise<boolean> | null} */
  running: null,
  /** The error code last told, until a backup succeeds or another fault comes. */
  toldError: /** @type {string | null} */ (null),
  changes: 0,
  newestKnown: false,
};

/** Whether automatic backups are on ("Backups automáticos"; absent reads as on). */
export function autoBackupsEnabled(settings = appData?.settings) {
  return settings?.autoBackups !== false;
}

/** The error code of the last backup tried, or null when it was written. */
export function lastBackupError() {
  return state.toldError;
}

/** Starts watching saved changes and wires the switch; once, at boot. */
export function setupAutoBackups() {
  onChangeRecorded(changeSaved);
  onChangeReplayed(changeSaved);
  onRiskyChange(backupBeforeRiskyChange);
  setupSwitch();
}

// The newest backup's time, asked of the host once, at the first saved change (the page boots
// before the unlock, when the host answers no backup command), so that a restart does not
// write one at every first change.
async function learnNewestBackup() {
  if (state.newestKnown) return;
  try {
    const listed = await invokeHost('list_backups', {});
    state.newestKnown = true;
    const newest = listed?.backups?.[0]?.time;
    if (newest && !state.lastBackupAt) state.lastBackupAt = new Date(newest);
  } catch (error) {
    console.warn('Os backups automáticos não puderam ser listados:', error);
  }
}

// "Backups automáticos": kept in the settings (it travels with backups), drawn again with the
// page, since a restore or an undo may change it.
function setupSwitch() {
  const toggle = ui.autoBackupsSwitch;
  if (!toggle) return;
  const draw = () => {
    toggle.checked = autoBackupsEnabled();
  };
  draw();
  subscribe(draw);
  toggle.addEventListener('change', async () => {
    const on = toggle.checked;
    try {
      await applyLoggedAndSave((log) => log.set(appData.settings, 'autoBackups', on), {
        redraw: false,
        label: on ? 'ativação dos backups automáticos' : 'desativação dos backups automáticos',
      });
      showStatus(on ? 'Backups automáticos ativados.' : 'Backups automáticos desativados.', 3000);
    } catch (error) {
      console.error('Erro ao salvar a opção de backups automáticos:', error);
      showStatus('A opção de backups automáticos não pôde ser salva.', 4000, true);
    }
    draw();
  });
}

async function changeSaved() {
  state.changes += 1;
  if (!hasHost() || !autoBackupsEnabled() || state.running) return;
  await learnNewestBackup();
  if (state.running || !isBackupDue(state.lastBackupAt, new Date())) return;
  await writeBackup({ dropIfChanged: true });
}

/**
 * Writes a backup of the state as it is now, before a change that is hard to take back (a
 * restore, a large statement import, the trash emptied, an account or card deleted). Waits
 * for a backup already under way first. Never fails: completes with whether it was written
 * (true too when backups are off, as there is nothing to wait for).
 */
export async function backupBeforeRiskyChange() {
  if (!hasHost() || !autoBackupsEnabled()) return true;
  if (state.running) await state.running;
  return writeBackup({ dropIfChanged: false });
}

function writeBackup(options) {
  const run = writeBackupNow(options).finally(() => {
    if (state.running === run) state.running = null;
  });
  state.running = run;
  return run;
}

async function writeBackupNow({ dropIfChanged }) {
  const changesAtStart = state.changes;
  const data = appData;
  const now = new Date();
  let backupId = null;
  try {
    const begun = await invokeHost('begin_backup', { summary: backupSummary(data, now) });
    if (begun?.error) return settle(begun.error);
    backupId = begun.backupId;
    const sent = await sendText(data, backupId, begun.chunkBytes, () => dropIfChanged && state.changes !== changesAtStart);
    if (sent && dropIfChanged) {
      // A change begun while the text was made is saved (and counted) once its turn ends.
      await inChangeTurn(() => undefined);
    }
    if (!sent || (dropIfChanged && state.changes !== changesAtStart)) {
      await invokeHost('cancel_backup', { backupId });
      return false;
    }
    const finished = await invokeHost('finish_backup', { backupId });
    backupId = null;
    if (finished?.error) return settle(finished.error);
    state.lastBackupAt = now;
    return settle(null);
  } catch (error) {
    console.error('Erro ao gravar o backup automático:', error);
    if (backupId) invokeHost('cancel_backup', { backupId }).catch(() => {});
    return settle('unexpected');
  }
}

// Makes the text in slices and sends it in pieces of at most `chunkBytes` of UTF-8, each ending
// on a whole code point. Gives false when `stop()` asked for it between slices.
async function sendText(data, backupId, chunkBytes, stop) {
  const maxUnits = Math.max(1024, Math.floor(chunkBytes / UTF8_BYTES_PER_UNIT));
  let buffered = '';
  let sliceStart = performance.now();
  for (const piece of backupTextPieces(data)) {
    buffered += piece;
    while (buffered.length >= maxUnits) {
      const end = codePointEnd(buffered, 0, maxUnits);
      await invokeHost('append_backup', { backupId, text: buffered.slice(0, end) });
      buffered = buffered.slice(end);
    }
    if (performance.now() - sliceStart >= SLICE_MS) {
      await nextTask();
      if (stop()) return false;
      sliceStart = performance.now();
    }
  }
  if (buffered) await invokeHost('append_backup', { backupId, text: buffered });
  return true;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

function settle(error) {
  const told = state.toldError;
  state.toldError = error;
  if (error && error !== told) {
    console.error('Backup automático não gravado:', error);
    showStatus(backupFailureMessage(error), 5000, true);
  }
  return error === null;
}

/** Forgets what the module knows (tests). */
export function resetAutoBackups() {
  state.lastBackupAt = null;
  state.running = null;
  state.toldError = null;
  state.changes = 0;
  state.newestKnown = false;
}
