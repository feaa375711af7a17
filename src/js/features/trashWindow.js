// The "Lixeira" window: lists what was deleted in the last 30 days, restores an item, empties
// the trash after asking. What goes in and what a restore puts back are in rules/trash.js; this
// module only draws and runs those changes through the saved-change road.

import { appData, subscribe } from '../data/state.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { describeTrashItem, emptyTrash, goneAccountsOf, purgeTrash, restoreFromTrash, trashItems } from '../rules/trash.js';
import { ui } from '../ui/uiElements.js';
import { h } from '../ui/dom.js';
import { showStatus, openConfirmationModal } from '../ui/utils.js';
import { formatCurrency } from '../core/money.js';
import { pad2 } from '../core/dates.js';

const EMPTY_TEXT = 'A lixeira está vazia.';

const RESTORED_STATUS = {
  entry: 'Lançamento restaurado.',
  movement: 'Transferência restaurada.',
  debt: 'Parcelamento restaurado com suas parcelas.',
  card: 'Cartão restaurado.',
};

/** "DD/MM/YYYY HH:MM" in local time, of an ISO time. */
export function formatDeletionTime(isoTime) {
  const date = new Date(isoTime);
  return `${pad2(date.getDate())}/${pad2(date.getMonth() + 1)}/${date.getFullYear()} ${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

/**
 * Removes what is past its time in the trash. Housekeeping rather than a user's change: it
 * redraws nothing, and a failed save only leaves the items for the next try.
 */
export async function purgeExpiredTrash(now = new Date()) {
  try {
    await applyLoggedAndSave((log) => purgeTrash(appData, log, now), { redraw: false, undoable: false });
  } catch (error) {
    console.warn('A limpeza da lixeira não foi salva; será tentada de novo.', error);
  }
}

// What the choice of another account says, by the part the deleted account played.
const ACCOUNT_CHOICE_LABELS = {
  account: 'A conta deste item foi excluída. Restaurar em:',
  source: 'A conta de origem foi excluída. Sair de:',
  destination: 'A conta de destino foi excluída. Entrar em:',
};

// For an item whose account was deleted since: a choice of another account for each one gone
// (or, without any account, what to do first).
function accountChoices(item) {
  const gone = goneAccountsOf(appData, item);
  if (gone.length === 0) return null;
  const accounts = appData.settings?.accounts ?? [];
  if (accounts.length === 0) {
    return h('p', { className: 'trash-accounts', text: 'A conta deste item foi excluída: cadastre uma conta para restaurá-lo.' });
  }
  return h(
    'div',
    { className: 'trash-accounts' },
    ...gone.map(({ id, role }) => {
      const selectId = `trash-account-${item.id}-${role}`;
      return h(
        'label',
        { className: 'trash-account-choice', for: selectId },
        h('span', { text: ACCOUNT_CHOICE_LABELS[role] }),
        h(
          'select',
          { id: selectId, className: 'form-input trash-account-select', dataset: { goneAccount: id } },
          h('option', { value: '', text: 'Escolha a conta…' }),
          ...accounts.map((account) => h('option', { value: account.id, text: account.name ?? '' })),
        ),
      );
    }),
  );
}

function trashRow(item) {
  const { kind, description, amount } = describeTrashItem(item);
  return h(
    'div',
    { className: 'trash-row', dataset: { trashId: item.id } },
    h('span', { className: 'trash-when', text: formatDeletionTime(item.deletedAt) }),
    h('span', { className: 'trash-kind', text: kind }),
    h('span', { className: 'trash-description', text: description || '—', title: description }),
    h('span', { className: 'trash-amount', text: amount === null ? '—' : formatCurrency(amount) }),
    h('button', {
      type: 'button',
      className: 'btn btn-outline btn-sm trash-restore',
      dataset: { action: 'restore', id: item.id },
      text: 'Restaurar',
    }),
    accountChoices(item),
  );
}

// The accounts chosen in a row for the accounts deleted since: { goneId: accountId }.
function chosenAccounts(row) {
  const choices = {};
  for (const select of row?.querySelectorAll('select[data-gone-account]') ?? [])
    choices[select.dataset.goneAccount] = select.value;
  return choices;
}

/** Draws the list of the trash and enables "Esvaziar Lixeira" only when there is something. */
export function renderTrashList() {
  const items = trashItems(appData);
  if (ui.trashList) {
    ui.trashList.replaceChildren(
      ...(items.length === 0
        ? [h('p', { className: 'trash-empty', text: EMPTY_TEXT })]
        : [
            h(
              'div',
              { className: 'trash-row trash-heading', 'aria-hidden': 'true' },
              h('span', { text: 'Excluído em' }),
              h('span', { text: 'Tipo' }),
              h('span', { text: 'Descrição' }),
              h('span', { className: 'trash-amount', text: 'Valor' }),
              h('span'),
            ),
            ...items.map(trashRow),
          ]),
    );
  }
  if (ui.emptyTrashButton) ui.emptyTrashButton.disabled = items.length === 0;
}

/** The header's "Lixeira": purges what expired, draws the list and shows the window. */
export async function openTrashWindow() {
  await purgeExpiredTrash();
  renderTrashList();
  if (ui.trashModalEl) ui.trashModalEl.style.display = 'flex';
}

async function restoreItem(trashId, replacements = {}) {
  let outcome;
  try {
    outcome = await applyLoggedAndSave((log) => restoreFromTrash(appData, trashId, log, replacements), {
      label: 'restauração da lixeira',
    });
  } catch (error) {
    console.error('A restauração não foi salva:', error);
    return;
  }
  if (outcome.refusal) showStatus(outcome.refusal, 6000, true);
  else showStatus(RESTORED_STATUS[outcome.item.kind], 3000);
  renderTrashList();
}

function askToEmpty() {
  const count = trashItems(appData).length;
  if (count === 0) return;
  const question = h('div', { text: `Excluir definitivamente ${count === 1 ? 'o item' : `os ${count} itens`} da lixeira?` });
  openConfirmationModal(
    'Esvaziar Lixeira',
    question,
    async () => {
      try {
        await applyLoggedAndSave((log) => emptyTrash(appData, log), { label: 'esvaziamento da lixeira', risky: true });
      } catch (error) {
        console.error('A lixeira não foi esvaziada:', error);
        return;
      }
      showStatus('Lixeira esvaziada.', 2500);
      renderTrashList();
    },
    'Esvaziar',
  );
}

function redrawWhenOpen() {
  if (ui.trashModalEl?.style.display === 'flex') renderTrashList();
}

const wired = new WeakSet();

/** Wires the window's list and buttons, and its redraw after every saved change; once, at boot. */
export function setupTrashWindow() {
  // A change undone or redone while the window is open may add or take items.
  subscribe(redrawWhenOpen);
  if (ui.trashList && !wired.has(ui.trashList)) {
    wired.add(ui.trashList);
    ui.trashList.addEventListener('click', (event) => {
      const target = /** @type {Element | null} */ (event.target);
      const button = /** @type {HTMLElement | null | undefined} */ (target?.closest?.('button[data-action="restore"]'));
      if (button) restoreItem(button.dataset.id, chosenAccounts(button.closest('.trash-row')));
    });
  }
  if (ui.emptyTrashButton && !wired.has(ui.emptyTrashButton)) {
    wired.add(ui.emptyTrashButton);
    ui.emptyTrashButton.addEventListener('click', askToEmpty);
  }
}
