// The "Backups Automáticos" window of "Dados do Sistema": the backup folder (chosen through the
// system's folder dialog, or the default one), the space the backups take, whether they are
// encrypted, and each backup with its time, size, entries and balances. "Restaurar" asks
// first, then reads the backup from the host in pieces and restores it as "Importar Backup"
// does (an automatic backup of the current state first; undoable). A damaged backup is listed
// as "ilegível" and offers nothing; a locked (encrypted) one asks for the recovery key, which
// goes to the host and is never kept, logged or shown.

import { invokeHost } from '../core/host_bridge.js';
import { formatDateTimeForDisplay } from '../core/dates.js';
import { formatCurrency } from '../core/money.js';
import { formatByteSize } from '../rules/byteSize.js';
import { backupFailureMessage } from '../rules/backupMessages.js';
import { ui } from '../ui/uiElements.js';
import { h } from '../ui/dom.js';
import { openConfirmationModal, setHidden, showStatus } from '../ui/utils.js';
import { checkedBackup, restoreBackup } from './io.js';
import { lastBackupError } from './autoBackup.js';
import { openSecurityModal } from './security.js';

const LIST_FAILED_TEXT = 'Não foi possível listar os backups.';
const EMPTY_TEXT = 'Nenhum backup automático ainda: o primeiro é gravado na próxima alteração.';
const READ_FAILED = {
  missing: 'Este backup não existe mais na pasta.',
  unreadable: 'Este backup está ilegível (danificado ou incompleto) e não pode ser restaurado.',
  locked: 'Este backup é criptografado: digite a chave de recuperação para abri-lo.',
  'wrong-key': 'Chave de recuperação incorreta.',
};
const READ_FAILED_OTHER = 'Não foi possível ler este backup.';
const FOLDER_CHANGED_STATUS = 'Pasta de backups alterada.';

const isOpen = () => ui.autoBackupsModalEl?.style.display === 'flex';

/** The card's "Backups Automáticos": draws the window from the host's answers and shows it. */
export async function openBackupsWindow() {
  if (ui.autoBackupsModalEl) ui.autoBackupsModalEl.style.display = 'flex';
  if (ui.backupKeyMessage) ui.backupKeyMessage.textContent = '';
  await renderBackupsWindow();
}

// One drawing at a time, its questions to the host one after the other (the host's listing
// reads every file of the folder): a redraw asked for meanwhile runs once, after it.
/** @type {Promise<void> | null} */
let drawing = null;
let drawAgain = false;

/** Draws the folder, the note on encryption and the list again, from the host. */
export function renderBackupsWindow() {
  if (drawing) {
    drawAgain = true;
    return drawing;
  }
  drawing = (async () => {
    do {
      drawAgain = false;
      await drawFromHost();
    } while (drawAgain);
  })().finally(() => {
    drawing = null;
  });
  return drawing;
}

async function drawFromHost() {
  let status = null;
  let listed = null;
  try {
    status = await invokeHost('get_backup_status', {});
    listed = await invokeHost('list_backups', {});
  } catch (error) {
    console.error('Erro ao consultar os backups automáticos:', error);
  }
  drawFolder(status, listed);
  drawEncryption(status);
  drawList(listed);
}

function drawFolder(status, listed) {
  if (ui.backupFolderPath) ui.backupFolderPath.textContent = status?.folder ?? '—';
  if (ui.backupSpaceText) {
    ui.backupSpaceText.textContent = listed ? `Espaço ocupado pelos backups: ${formatByteSize(listed.totalBytes)}` : '';
  }
  setHidden(ui.defaultBackupFolderButton, Boolean(status?.defaultFolder));
  // A fault of the folder itself, or else that of the last write.
  const fault = status?.error ?? listed?.error ?? lastBackupError();
  if (ui.backupFaultText) ui.backupFaultText.textContent = fault ? backupFailureMessage(fault) : '';
  setHidden(ui.backupFaultText, !fault);
}

function drawEncryption(status) {
  const note = ui.backupEncryptionNote;
  if (!note) return;
  const keyNeeded = Boolean(status?.encrypted && (status.keyNeeded || !status.keyOpen));
  setHidden(ui.backupKeyForm, !keyNeeded);
  if (!status) {
    note.replaceChildren();
    return;
  }
  if (status.encrypted) {
    note.replaceChildren(
      h('i', { className: 'fas fa-lock text-green-600 dark:text-green-400 mr-2', 'aria-hidden': 'true' }),
      status.keyNeeded
        ? 'Os backups são criptografados com a sua chave de recuperação. Digite-a uma vez abaixo para que os próximos backups possam ser gravados.'
        : 'Os backups são criptografados com a sua chave de recuperação.',
    );
    return;
  }
  note.replaceChildren(
    h('i', { className: 'fas fa-lock-open text-amber-500 mr-2', 'aria-hidden': 'true' }),
    'Os backups são gravados sem criptografia: quem tiver acesso à pasta pode lê-los. Crie uma chave de recuperação para que sejam criptografados. ',
    h('button', { type: 'button', className: 'backup-link', 'data-action': 'security', text: 'Abrir o painel de segurança' }),
  );
}

function drawList(listed) {
  const list = ui.backupList;
  if (!list) return;
  if (!listed) {
    list.replaceChildren(h('p', { className: 'trash-empty', text: LIST_FAILED_TEXT }));
    return;
  }
  const backups = Array.isArray(listed.backups) ? listed.backups : [];
  if (backups.length === 0) {
    list.replaceChildren(h('p', { className: 'trash-empty', text: EMPTY_TEXT }));
    return;
  }
  list.replaceChildren(...backups.map(backupRow));
}

function backupRow(backup) {
  const summary = backup.summary && typeof backup.summary === 'object' ? backup.summary : null;
  const facts = [formatByteSize(backup.size)];
  if (summary && Number.isFinite(summary.entries))
    facts.push(`${summary.entries.toLocaleString('pt-BR')} ${summary.entries === 1 ? 'lançamento' : 'lançamentos'}`);
  let action;
  if (!backup.readable) {
    action = h('span', { className: 'backup-unreadable', text: 'ilegível' });
  } else if (backup.locked) {
    action = h('span', { className: 'backup-locked', text: 'criptografado' });
  } else {
    action = h('button', {
      type: 'button',
      className: 'btn btn-secondary',
      'data-action': 'restore',
      'data-file': backup.file,
      text: 'Restaurar',
    });
  }
  const balances = summary && Array.isArray(summary.accounts) ? summary.accounts : [];
  return h(
    'div',
    { className: 'backup-row', 'data-file': backup.file },
    h('span', { className: 'backup-when', text: formatDateTimeForDisplay(backup.time) }),
    h('span', { className: 'backup-facts', text: facts.join(' · ') }),
    action,
    balances.length > 0
      ? h(
          'ul',
          { className: 'backup-balances' },
          ...balances.map((account) =>
            h(
              'li',
              {},
              h('span', { className: 'backup-account', text: account.name ?? '' }),
              h('span', { className: 'backup-balance', text: formatCurrency(account.balance) }),
            ),
          ),
        )
      : null,
  );
}

function askToRestore(file, when) {
  const message = h(
    'span',
    {},
    'Todos os dados atuais serão substituídos pelos do backup de ',
    h('strong', { text: when }),
    '. Antes, um backup automático dos dados atuais é gravado; a restauração pode ser desfeita.',
  );
  openConfirmationModal('Restaurar backup?', message, () => restoreFromHost(file), 'Restaurar');
}

/**
 * Reads a backup from the host in pieces (with the recovery key when one is given) and
 * restores it. Gives true when it was restored.
 * @param {string} file
 * @param {string} [recoveryKey]
 */
export async function restoreFromHost(file, recoveryKey) {
  const text = await readWholeBackup(file, recoveryKey);
  if (text === null) return false;
  const data = checkedBackup(text);
  if (!data) return false;
  await restoreBackup(data);
  if (isOpen()) await renderBackupsWindow();
  return true;
}

async function readWholeBackup(file, recoveryKey) {
  try {
    const opened = await invokeHost('read_backup', recoveryKey ? { file, recoveryKey } : { file });
    if (opened?.error) {
      console.error('Backup não lido:', opened.error);
      showStatus(readFailure(opened), 5000, true);
      return null;
    }
    const pieces = [];
    let offset = 0;
    while (offset !== null) {
      const chunk = await invokeHost('read_backup_chunk', { readId: opened.readId, offset });
      pieces.push(chunk.text);
      offset = chunk.next;
    }
    return pieces.join('');
  } catch (error) {
    console.error('Erro ao ler o backup automático:', error);
    showStatus(READ_FAILED_OTHER, 5000, true);
    return null;
  }
}

function readFailure({ error, waitSeconds }) {
  if (waitSeconds) return waitText(waitSeconds);
  return READ_FAILED[error] ?? READ_FAILED_OTHER;
}

const waitText = (seconds) => `Muitas tentativas erradas. Tente de novo em ${Math.ceil(seconds)} s.`;

// The recovery key typed in the window: opens the backup key for the session, then the list is
// drawn again (the locked backups become restorable). The field is emptied whatever comes.
async function unlockWithKey(event) {
  event.preventDefault();
  const input = ui.backupRecoveryKeyInput;
  const recoveryKey = input?.value.trim() ?? '';
  if (input) input.value = '';
  if (!recoveryKey) return;
  let answer;
  try {
    answer = await invokeHost('unlock_backups', { recoveryKey });
  } catch (error) {
    console.error('Erro ao desbloquear os backups:', error);
    answer = null;
  }
  const message =
    answer === true
      ? 'Backups desbloqueados.'
      : answer === false
        ? READ_FAILED['wrong-key']
        : answer?.waitSeconds
          ? waitText(answer.waitSeconds)
          : 'Não foi possível desbloquear os backups.';
  if (ui.backupKeyMessage) ui.backupKeyMessage.textContent = message;
  if (answer === true) await renderBackupsWindow();
}

async function chooseFolder() {
  try {
    const chosen = await invokeHost('choose_backup_folder', {});
    if (chosen === null || chosen === undefined) return; // cancelled
    if (chosen?.error) showStatus(backupFailureMessage(chosen.error), 5000, true);
    else showStatus(FOLDER_CHANGED_STATUS, 3000);
  } catch (error) {
    console.error('Erro ao escolher a pasta de backups:', error);
    showStatus('A pasta de backups não pôde ser alterada.', 4000, true);
  }
  await renderBackupsWindow();
}

async function useDefaultFolder() {
  try {
    const answer = await invokeHost('set_backup_folder', { folder: '' });
    if (answer?.error) showStatus(backupFailureMessage(answer.error), 5000, true);
    else showStatus('Os backups voltam a ser gravados na pasta padrão.', 3000);
  } catch (error) {
    console.error('Erro ao voltar à pasta padrão de backups:', error);
    showStatus('A pasta de backups não pôde ser alterada.', 4000, true);
  }
  await renderBackupsWindow();
}

const wired = new WeakSet();

function wire(element, type, listener) {
  if (!element || wired.has(element)) return;
  wired.add(element);
  element.addEventListener(type, listener);
}

/**
 * Wires the window's buttons; once, at boot. The window is drawn when opened, after a restore
 * and after a change of folder.
 */
export function setupBackupsWindow() {
  wire(ui.backupList, 'click', (event) => {
    const target = /** @type {Element | null} */ (event.target);
    const button = /** @type {HTMLElement | null | undefined} */ (target?.closest?.('button[data-action="restore"]'));
    if (!button) return;
    const when = button.closest('.backup-row')?.querySelector('.backup-when')?.textContent ?? '';
    askToRestore(button.dataset.file, when);
  });
  wire(ui.backupEncryptionNote, 'click', (event) => {
    const target = /** @type {Element | null} */ (event.target);
    if (!target?.closest?.('button[data-action="security"]')) return;
    if (ui.autoBackupsModalEl) ui.autoBackupsModalEl.style.display = 'none';
    void openSecurityModal();
  });
  wire(ui.backupKeyForm, 'submit', unlockWithKey);
  wire(ui.chooseBackupFolderButton, 'click', chooseFolder);
  wire(ui.defaultBackupFolderButton, 'click', useDefaultFolder);
}
