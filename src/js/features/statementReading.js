// Asks the host for a statement file (its open dialog, then its reader process) and, while the
// host reads the chosen file, shows a progress window whose "Cancelar" stops the read: the host
// then answers null, as a cancel in the dialog does. The window stays usable meanwhile.

import { h, icon } from '../ui/dom.js';
import { invokeHost } from '../core/host_bridge.js';

// How often the host is asked whether it is reading yet (the dialog, modal, shows itself).
const STATUS_INTERVAL_MS = 150;

/** @type {HTMLElement | null} */
let progressEl = null;
/** @type {(() => void) | null} */
let cancelRead = null;

/** @returns {HTMLElement} */
function progressWindow() {
  if (progressEl) return progressEl;
  const cancel = h('button', {
    type: 'button',
    id: 'cancelStatementReadingButton',
    className: 'btn btn-secondary',
    text: 'Cancelar',
  });
  cancel.addEventListener('click', () => cancelRead?.());
  const modal = h(
    'div',
    {
      id: 'statementReadingModal',
      className: 'modal',
      role: 'dialog',
      'aria-modal': 'true',
      'aria-labelledby': 'statementReadingTitle',
    },
    h(
      'div',
      { className: 'modal-content' },
      h(
        'div',
        { className: 'modal-header' },
        h(
          'h2',
          { id: 'statementReadingTitle', className: 'modal-title' },
          icon('fas fa-spinner fa-spin text-blue-500 mr-2'),
          'Lendo o extrato…',
        ),
      ),
      h('p', {
        className: 'mb-6 text-gray-700 dark:text-gray-300',
        text: 'Arquivos grandes podem levar alguns segundos. Nada é importado antes da revisão.',
      }),
      h('div', { className: 'modal-footer' }, cancel),
    ),
  );
  progressEl = modal;
  document.body.append(modal);
  // Escape, which closes any window of the page, also stops the read behind this one.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && modal.style.display === 'flex') cancelRead?.();
  });
  return modal;
}

function showProgress(onCancel) {
  const modal = progressWindow();
  const button = /** @type {HTMLButtonElement} */ (modal.querySelector('#cancelStatementReadingButton'));
  button.disabled = false;
  cancelRead = () => {
    button.disabled = true;
    onCancel();
  };
  modal.style.display = 'flex';
  button.focus();
}

function hideProgress() {
  cancelRead = null;
  if (progressEl) progressEl.style.display = 'none';
}

const pause = (ms) =>
  new Promise((resolve) => {
    setTimeout(resolve, ms);
  });

/**
 * open_statement_file with its progress window: resolves with the host's answer (null when the
 * user cancelled, in the dialog or while reading) and fails as the command fails. `bridge`
 * sends the commands (the host's, by default).
 */
export async function readStatementFile(bridge = { invoke: invokeHost }) {
  let settled = false;
  const answer = bridge.invoke('open_statement_file', null);
  const watch = async () => {
    while (!settled) {
      await pause(STATUS_INTERVAL_MS);
      if (settled) return;
      let status;
      try {
        status = await bridge.invoke('statement_file_status', null);
      } catch {
        return; // a host without it: no progress window, the answer still comes
      }
      if (settled) return;
      if (status === 'reading') {
        showProgress(() => {
          bridge
            .invoke('cancel_statement_file', null)
            .catch((error) => console.error('Erro ao invocar o comando cancel_statement_file:', error));
        });
        return;
      }
    }
  };
  watch();
  try {
    return await answer;
  } finally {
    settled = true;
    hideProgress();
  }
}
