// The security panel of the main page: turns the PIN lock on (PIN, recovery key written down,
// key typed back), changes the PIN or removes it. The host keeps the hashes; this module only
// talks to it through the command bridge.
//
// During the set-up flow the new PIN and the generated key live only in the action bound to
// the panel's main button. Nothing reaches the host before the last step, and closing the
// panel drops them. Neither is ever written to the console.

import { ui } from '../ui/uiElements.js';
import { showStatus, openConfirmationModal, closeModal } from '../ui/utils.js';
import { invokeHost } from '../core/host_bridge.js';

export const RECOVERY_KEY_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const RECOVERY_KEY_PREFIX = 'VYR';
const RECOVERY_KEY_GROUPS = 4;
const RECOVERY_KEY_GROUP_LENGTH = 4;
const PIN_LENGTH = 4;

// ---------------------------------------------------------------------------------------------
// Recovery key

/**
 * A new recovery key: "VYR" and four groups of "-" plus four characters of the alphabet, each
 * character chosen by a 32-bit number of the cryptographic random source modulo 32 (32 divides
 * 2^32, so every character is equally likely). `fillRandom` fills a Uint32Array in place.
 */
export function generateRecoveryKey(fillRandom = (array) => globalThis.crypto.getRandomValues(array)) {
  const numbers = new Uint32Array(RECOVERY_KEY_GROUPS * RECOVERY_KEY_GROUP_LENGTH);
  fillRandom(numbers);
  let key = RECOVERY_KEY_PREFIX;
  for (let group = 0; group < RECOVERY_KEY_GROUPS; group += 1) {
    key += '-';
    for (let position = 0; position < RECOVERY_KEY_GROUP_LENGTH; position += 1) {
      const number = numbers[group * RECOVERY_KEY_GROUP_LENGTH + position];
      key += RECOVERY_KEY_ALPHABET[number % RECOVERY_KEY_ALPHABET.length];
    }
  }
  return key;
}

/** The recovery key as the user typed it back: surrounding white space removed, upper case. */
export function normalizeTypedRecoveryKey(text) {
  return String(text ?? '')
    .trim()
    .toUpperCase();
}

// ---------------------------------------------------------------------------------------------
// The current PIN, checked by the host with the same count of wrong answers and the same waits
// as the gate: after five wrong answers in a row each further one waits, and meanwhile the
// host checks nothing and answers {waitSeconds: N}.

/** "30 s", "1 min", "1 min 30 s": a wait as the gate words it. */
export function formatWait(totalSeconds) {
  const minutes = Math.floor(totalSeconds / 60);
  const seconds = totalSeconds % 60;
  if (minutes === 0) return `${seconds} s`;
  return seconds === 0 ? `${minutes} min` : `${minutes} min ${seconds} s`;
}

/** The wait in the host's answer to a PIN check, in whole seconds (0: none). */
export function waitSecondsOf(answer) {
  const seconds = answer && typeof answer === 'object' ? answer.waitSeconds : undefined;
  return Number.isInteger(seconds) && seconds > 0 ? seconds : 0;
}

// True when the host says `pin` is the PIN; otherwise the status bar says why not. A failed
// call is not caught: the handler that asked stops there.
async function currentPinAccepted(pin) {
  const answer = await invokeHost('verify_pin_internal', { pin });
  if (answer === true) return true;
  const wait = waitSecondsOf(answer);
  if (wait > 0) showStatus(`Muitas tentativas. Tente novamente em ${formatWait(wait)}.`, 5000, true);
  else showStatus('O PIN atual está incorreto.', 3000, true);
  return false;
}

// ---------------------------------------------------------------------------------------------
// The panel's main button runs the action of the step shown; each step rebinds it.

/** @type {(() => Promise<void>) | null} */
let savePinAction = null;
let saveActionRunning = false;

function bindSaveButton(label, action) {
  if (ui.savePinButton) ui.savePinButton.textContent = label;
  savePinAction = action;
}

/**
 * Click handler of `savePinButton`: runs the current step's action (handleSavePin on the
 * status step). A click while a step is still talking to the host is ignored, so that the
 * PIN and the key are never sent twice by a double click.
 */
export async function handleSavePinButton() {
  if (saveActionRunning) return;
  saveActionRunning = true;
  try {
    await (savePinAction ?? handleSavePin)();
  } finally {
    saveActionRunning = false;
  }
}

const show = (element) => element?.classList.remove('hidden');
const hide = (element) => element?.classList.add('hidden');
const fieldValue = (input) => input?.value ?? '';

function clearField(input) {
  if (input) input.value = '';
}

// The current-PIN field together with its label.
const currentPinBlock = () => ui.currentPinInput?.parentElement ?? null;

// ---------------------------------------------------------------------------------------------
// Opening and the status step

export async function openSecurityModal() {
  watchPanelClosing();
  resetSecurityModalUI();
  let hasPin;
  try {
    hasPin = await invokeHost('get_pin_status');
  } catch (error) {
    console.error('Erro ao obter status do PIN:', error);
    showStatus('Não foi possível carregar as configurações de segurança.', 3000, true);
    return;
  }
  updateSecurityModalUI(hasPin === true);
  if (ui.securityModalEl) ui.securityModalEl.style.display = 'flex';
}

const STATUS_LOOK = {
  on: {
    iconClass: 'fas fa-check-circle text-green-500 text-3xl mb-2',
    title: 'A proteção por PIN está ATIVADA.',
    hint: 'Altere ou remova seu PIN abaixo.',
  },
  off: {
    iconClass: 'fas fa-shield-alt text-amber-500 text-3xl mb-2',
    title: 'A proteção por PIN está DESATIVADA.',
    hint: 'Adicione um PIN para proteger o acesso.',
  },
};

function renderSecurityStatus(hasPin) {
  if (!ui.securityStatus) return;
  const look = hasPin ? STATUS_LOOK.on : STATUS_LOOK.off;
  const icon = document.createElement('i');
  icon.className = look.iconClass;
  icon.setAttribute('aria-hidden', 'true');
  const title = document.createElement('p');
  title.className = 'font-semibold';
  title.textContent = look.title;
  const hint = document.createElement('p');
  hint.className = 'text-sm text-gray-500 dark:text-gray-400';
  hint.textContent = look.hint;
  ui.securityStatus.replaceChildren(icon, title, hint);
}

export function updateSecurityModalUI(hasPin) {
  bindSaveButton(hasPin ? 'Alterar PIN' : 'Salvar Novo PIN', handleSavePin);
  show(ui.pinChangeContainer);
  for (const input of [ui.currentPinInput, ui.newPinInput, ui.confirmPinInput]) clearField(input);
  renderSecurityStatus(hasPin);
  if (hasPin) {
    show(currentPinBlock());
    show(ui.removePinButton);
  } else {
    hide(currentPinBlock());
    hide(ui.removePinButton);
  }
  show(ui.savePinButton);
}

export function resetSecurityModalUI() {
  hide(ui.recoveryKeyDisplayContainer);
  hide(ui.recoveryKeyConfirmContainer);
  show(ui.securityStatus);
  show(ui.pinChangeContainer);
  show(ui.cancelSecurityModal);
  hide(ui.removePinButton);
  clearField(ui.recoveryKeyConfirmInput);
  // The placeholder goes back; the copy button forgets the key it held.
  if (ui.recoveryKeyDisplay) ui.recoveryKeyDisplay.textContent = 'VYR-XXXX-XXXX-XXXX-XXXX';
  if (ui.copyRecoveryKeyButton) ui.copyRecoveryKeyButton.onclick = null;
  savePinAction = handleSavePin;
}

// Closing the panel by any route (close mark, "Fechar", backdrop, Escape) forgets the PIN
// fields and whatever key and PIN a set-up flow held.
let panelClosingWatched = false;

function watchPanelClosing() {
  const panel = ui.securityModalEl;
  if (panelClosingWatched || !panel || typeof MutationObserver !== 'function') return;
  panelClosingWatched = true;
  new MutationObserver(() => {
    if (panel.style.display !== 'none') return;
    for (const input of [ui.currentPinInput, ui.newPinInput, ui.confirmPinInput]) clearField(input);
    resetSecurityModalUI();
  }).observe(panel, { attributes: true, attributeFilter: ['style'] });
}

function closePanel() {
  closeModal(ui.securityModalEl);
}

// ---------------------------------------------------------------------------------------------
// Step 1: choose (or change) the PIN

export async function handleSavePin() {
  // Asked again each time: the lock may have changed since the panel opened.
  const hasPin = (await invokeHost('get_pin_status')) === true;

  if (hasPin) {
    const currentPin = fieldValue(ui.currentPinInput);
    if (currentPin.length !== PIN_LENGTH) {
      showStatus('Digite seu PIN atual para alterar.', 3000, true);
      return;
    }
    if (!(await currentPinAccepted(currentPin))) return;
  }

  // Only the length is checked: any four characters make a PIN.
  const newPin = fieldValue(ui.newPinInput);
  if (newPin.length !== PIN_LENGTH) {
    showStatus('O novo PIN deve ter 4 dígitos.', 3000, true);
    return;
  }
  if (fieldValue(ui.confirmPinInput) !== newPin) {
    showStatus('Os novos PINs não coincidem.', 3000, true);
    return;
  }

  try {
    if (hasPin) {
      // A change keeps the stored recovery key.
      await invokeHost('set_pin', { newPin });
      showStatus('PIN alterado com sucesso!', 2000);
      closePanel();
    } else {
      showRecoveryKeyStep(generateRecoveryKey(), newPin);
    }
  } catch (error) {
    console.error('Erro ao configurar a segurança:', error);
    showStatus('Ocorreu um erro ao configurar a segurança.', 3000, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Step 2: write the key down

export function showRecoveryKeyStep(recoveryKey, newPin) {
  hide(ui.securityStatus);
  hide(ui.pinChangeContainer);
  hide(ui.removePinButton);
  hide(ui.cancelSecurityModal);
  for (const input of [ui.currentPinInput, ui.newPinInput, ui.confirmPinInput]) clearField(input);
  if (ui.recoveryKeyDisplay) ui.recoveryKeyDisplay.textContent = recoveryKey;
  show(ui.recoveryKeyDisplayContainer);
  bindSaveButton('Eu anotei, continuar', () => showConfirmKeyStep(recoveryKey, newPin));
  if (ui.copyRecoveryKeyButton) ui.copyRecoveryKeyButton.onclick = () => copyRecoveryKey(recoveryKey);
}

async function copyRecoveryKey(recoveryKey) {
  try {
    await navigator.clipboard.writeText(recoveryKey);
    showStatus('Chave copiada para a área de transferência!', 2000);
  } catch (error) {
    console.error('Falha ao copiar a chave de recuperação:', error);
    showStatus('Falha ao copiar. Use Ctrl+C.', 3000, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Step 3: type the key back, then store PIN and key

export function showConfirmKeyStep(originalRecoveryKey, newPin) {
  hide(ui.recoveryKeyDisplayContainer);
  show(ui.recoveryKeyConfirmContainer);
  ui.recoveryKeyConfirmInput?.focus();
  bindSaveButton('Concluir Configuração', () => handleConfirmRecoveryKey(originalRecoveryKey, newPin));
}

export async function handleConfirmRecoveryKey(originalRecoveryKey, newPin) {
  if (normalizeTypedRecoveryKey(fieldValue(ui.recoveryKeyConfirmInput)) !== originalRecoveryKey) {
    showStatus('A chave de recuperação está incorreta. Tente novamente.', 3000, true);
    return;
  }
  try {
    await invokeHost('set_pin', { newPin });
    await invokeHost('set_recovery_key_hash', { recoveryKey: originalRecoveryKey });
  } catch (error) {
    // A PIN stored without its key is completed by the next attempt, which sends both again.
    console.error('Erro ao salvar o PIN e a chave de recuperação:', error);
    showStatus('Falha ao salvar a configuração. Tente novamente.', 4000, true);
    return;
  }
  showStatus('Proteção por PIN ativada com sucesso!', 2500);
  closePanel();
  updateSecurityModalUI(true);
  resetSecurityModalUI();
}

// ---------------------------------------------------------------------------------------------
// Removal

export async function handleRemovePin() {
  const currentPin = fieldValue(ui.currentPinInput);
  if (currentPin.length !== PIN_LENGTH) {
    showStatus('Digite seu PIN atual para removê-lo.', 3000, true);
    return;
  }
  if (!(await currentPinAccepted(currentPin))) return;
  openConfirmationModal('Remover Proteção por PIN', 'Tem certeza que deseja desativar a proteção por PIN?', async () => {
    try {
      // The recovery-key hash stays in the host's record.
      await invokeHost('remove_pin');
    } catch (error) {
      console.error('Erro ao remover o PIN:', error);
      showStatus('Ocorreu um erro ao remover o PIN.', 3000, true);
      return;
    }
    showStatus('Proteção por PIN removida.', 2000);
    closePanel();
  });
}
