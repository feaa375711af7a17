// Transfers between the user's accounts: finding them, the transfer window (new and edit),
// saving with placement in the month of the transfer's date, and delete. A transfer is neither
// income nor expense; it only moves two account balances (see calculateAccountBalance).
//
// The rules (finding, validation, placement, the account choices) are plain functions over
// the data, apart from the window code below them.

import { months } from '../core/config.js';
import { appData } from './state.js';
import { MONTH_LISTS } from '../rules/stateLayout.js';
import { yearKeysAscending } from '../rules/ledger.js';
import { calculateAccountBalance } from './accountFigures.js';
import { monthOfDate } from '../rules/monthOfDate.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { moveMovementToTrash } from '../rules/trash.js';
import { ui } from '../ui/uiElements.js';
import { maskedValueToFloat, formatFloatForMaskedInput, formatCurrency } from '../core/money.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { showStatus, closeModal, openConfirmationModal } from '../ui/utils.js';
import { MOVEMENT_RECORD_MESSAGES, validateMovement, movementAccountChoices } from '../rules/movementRecord.js';

export const MOVEMENT_MESSAGES = Object.freeze({
  ...MOVEMENT_RECORD_MESSAGES,
  notFound: 'Erro: Movimentação não encontrada.',
  updated: 'Movimentação atualizada!',
  registered: 'Movimentação registrada!',
  deleted: 'Movimentação excluída com sucesso.',
  goneBeforeDelete: 'Erro ao encontrar a movimentação para excluir.',
});

// ---------------------------------------------------------------------------------------------
// Finding and placing a transfer

/**
 * The first movement with that id, walking the years in ascending order and the months in
 * calendar order: { movement, yearKey, monthName }, or { movement: null } when there is none.
 * @returns {{ movement: import('../core/stateTypes.js').Movement, yearKey: string, monthName: string } | { movement: null, yearKey: null, monthName: null }}
 */
export function findMovementById(movementId) {
  for (const yearKey of yearKeysAscending(appData)) {
    for (const monthName of months) {
      const list = appData[yearKey]?.[monthName]?.movements;
      const movement = Array.isArray(list) ? list.find((candidate) => candidate?.id === movementId) : undefined;
      if (movement) return { movement, yearKey, monthName };
    }
  }
  return { movement: null, yearKey: null, monthName: null };
}

/**
 * Stores a movement in the month of its date, through `log`: an edited one (`previous` is
 * where it lay) is first taken out of its month; the target month is created when missing,
 * without generating recurring expenses; the record goes to the end of the month's list.
 * Returns its new place.
 */
export function placeMovement(record, previous, log) {
  const target = monthOfDate(record.date);
  if (!target) throw new RangeError(`Data inválida: ${record.date}`);
  if (previous) {
    const oldList = appData[previous.yearKey]?.[previous.monthName]?.movements;
    const index = Array.isArray(oldList) ? oldList.findIndex((movement) => movement?.id === record.id) : -1;
    if (index >= 0) log.removeAt(oldList, index);
  }
  log.push(movementListOf(target), record);
  return target;
}

/**
 * The transfers list of a month ({ yearKey, monthName }), creating the month record and its
 * lists when missing, without generating recurring expenses.
 */
function movementListOf(target) {
  appData[target.yearKey] ??= {};
  const monthRecord = (appData[target.yearKey][target.monthName] ??= {});
  for (const list of MONTH_LISTS) monthRecord[list] ??= [];
  return monthRecord.movements;
}

// ---------------------------------------------------------------------------------------------
// The transfer window

function fillChoice(select, options, selected) {
  if (!select) return;
  select.replaceChildren(
    ...options.map(({ value, label, disabled }) => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = label;
      option.disabled = disabled;
      return option;
    }),
  );
  select.value = selected;
}

function fillAccountChoices() {
  const { options, sourceId, destinationId } = movementAccountChoices(appData.settings?.accounts ?? [], calculateAccountBalance);
  fillChoice(ui.sourceAccount, options, sourceId);
  fillChoice(ui.destinationAccount, options, destinationId);
}

// Selects an account in a choice; an account that is gone leaves the choice without a selection.
function selectAccount(select, accountId) {
  if (!select) return;
  const offered = [...select.options].some((option) => !option.disabled && option.value === accountId);
  if (offered) select.value = accountId;
  else select.selectedIndex = -1;
}

function setHeading(text) {
  const heading = document.getElementById('movementModalTitle');
  if (heading) heading.textContent = text;
}

/** Opens the transfer window for a new transfer, dated today. */
export function openMovementModal() {
  ui.movementForm?.reset();
  if (ui.movementId) ui.movementId.value = '';
  setHeading('Nova Movimentação');
  if (ui.movementDate) ui.movementDate.value = getTodayLocalISOString();
  fillAccountChoices();
  if (ui.movementModalEl) ui.movementModalEl.style.display = 'flex';
}

/** Opens the transfer window filled with a stored transfer. */
export function openMovementModalForEdit(movementId) {
  const { movement } = findMovementById(movementId);
  if (!movement) {
    showStatus(MOVEMENT_MESSAGES.notFound, 3000, true);
    return;
  }
  openMovementModal();
  if (ui.movementId) ui.movementId.value = movement.id;
  selectAccount(ui.sourceAccount, movement.sourceAccountId);
  selectAccount(ui.destinationAccount, movement.destinationAccountId);
  if (ui.movementAmount) ui.movementAmount.value = formatFloatForMaskedInput(movement.amount);
  if (ui.movementDate) ui.movementDate.value = movement.date ?? '';
  if (ui.movementDescription) ui.movementDescription.value = movement.description ?? '';
  setHeading('Editar Movimentação');
}

// A second submit while a save is running (a double click) is ignored, so a transfer is not
// stored twice.
let movementSaveRunning = false;

/** Submit handler of the transfer form. */
export async function handleSaveMovement(event) {
  event?.preventDefault();
  if (movementSaveRunning) return;
  movementSaveRunning = true;
  try {
    await saveMovementFromForm();
  } finally {
    movementSaveRunning = false;
  }
}

async function saveMovementFromForm() {
  const editedId = ui.movementId?.value ?? '';
  const editing = editedId !== '';
  const fields = {
    sourceAccountId: ui.sourceAccount?.value ?? '',
    destinationAccountId: ui.destinationAccount?.value ?? '',
    amount: maskedValueToFloat(ui.movementAmount?.value ?? ''),
    date: ui.movementDate?.value ?? '',
    description: (ui.movementDescription?.value ?? '').trim(),
  };
  const refusal = validateMovement(fields);
  if (refusal) {
    showStatus(refusal, 3000, true);
    return;
  }

  /** @type {ReturnType<typeof findMovementById> | null} */
  let previous = null;
  if (editing) {
    // A transfer deleted while its window was open is not stored again.
    previous = findMovementById(editedId);
    if (!previous.movement) {
      showStatus(MOVEMENT_MESSAGES.notFound, 3000, true);
      return;
    }
  }

  const record = { id: editing ? editedId : `mov-${Date.now()}`, ...fields };
  await applyLoggedAndSave((log) => placeMovement(record, previous, log));
  closeModal(ui.movementModalEl);
  showStatus(editing ? MOVEMENT_MESSAGES.updated : MOVEMENT_MESSAGES.registered, 2000);
}

/** Asks for confirmation, then deletes the transfer. */
export function confirmDeleteMovementHandler(movementId) {
  const { movement } = findMovementById(movementId);
  if (!movement) {
    showStatus(MOVEMENT_MESSAGES.notFound, 3000, true);
    return;
  }
  const question = document.createElement('div');
  question.textContent = `Tem certeza que deseja excluir a transferência de ${formatCurrency(movement.amount)}? Ela ficará na Lixeira por 30 dias.`;
  const naming = deletionNaming('a', `transferência de ${formatCurrency(movement.amount)}`, movement.description);
  openConfirmationModal('Confirmar Exclusão', question, () => deleteMovement(movementId, naming));
}

/** The confirmed deletion: looked up again in its turn, moved to the trash, saved and redrawn. */
async function deleteMovement(movementId, naming) {
  const deleted = await applyLoggedAndSave((log) => {
    const { movement, yearKey, monthName } = findMovementById(movementId);
    return movement !== null && moveMovementToTrash(appData, { yearKey, monthName, id: movementId }, log) !== null;
  }, naming);
  if (!deleted) {
    showStatus(MOVEMENT_MESSAGES.goneBeforeDelete, 3000, true);
    return;
  }
  showStatus(MOVEMENT_MESSAGES.deleted, 2000);
}
