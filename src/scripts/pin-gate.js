// The PIN gate: four digit boxes, the unlock through the host, and the recovery key.
'use strict';

const pinInputs = Array.from(document.querySelectorAll('.pin-input'));
const pinContainer = document.getElementById('pin-container');
const pinTitle = document.getElementById('pin-title');
const messageLine = document.getElementById('error-message');
const recoveryPanel = document.getElementById('recovery-panel');
const recoveryKeyInput = document.getElementById('recovery-key-input');
const verifyButton = document.getElementById('verify-pin-button');
const buttonText = document.getElementById('button-text');
const loadingSpinner = document.getElementById('loading-spinner');
const forgotPinLink = document.getElementById('forgot-pin-link');
const lockNotice = document.getElementById('lock-notice');

const FOCUS_MOVE_DELAY_MS = 10;
const SHAKE_DURATION_MS = 500;
const UNLOCK_DELAY_MS = 2000;

let isRecoveryMode = false;
let shakeTimer = null;
// After too many wrong answers the host checks nothing until a wait has passed; meanwhile
// the message line counts it down and the button stays disabled.
let waitTimer = null;

// The host places its bridge in the page before any script runs. When it is missing
// the call fails like any other host failure and the caller shows its own message.
function invokeHost(command, args) {
  return window.hostBridge.invoke(command, args);
}

function showMessage(text) {
  messageLine.classList.remove('text-green-500');
  messageLine.classList.add('text-red-500');
  messageLine.textContent = text;
}

function showSuccessMessage(text) {
  messageLine.classList.remove('text-red-500');
  messageLine.classList.add('text-green-500');
  messageLine.textContent = text;
}

function clearMessage() {
  showMessage('');
}

function allBoxesFilled() {
  return pinInputs.every((input) => input.value.length === 1);
}

function isWaiting() {
  return waitTimer !== null;
}

// The button is enabled when the current mode has something to send and no wait runs.
function updateButton() {
  verifyButton.disabled = isWaiting() || (!isRecoveryMode && !allBoxesFilled());
}

// "30 s", "1 min", "1 min 30 s".
function formatWait(totalSeconds) {
  const minutes = Math.floor(totalSeconds / 60);
  const seconds = totalSeconds % 60;
  if (minutes === 0) return `${seconds} s`;
  return seconds === 0 ? `${minutes} min` : `${minutes} min ${seconds} s`;
}

// The host's answer when attempts must wait: {waitSeconds: N}.
function waitSecondsOf(answer) {
  const seconds = answer && typeof answer === 'object' ? answer.waitSeconds : undefined;
  return Number.isInteger(seconds) && seconds > 0 ? seconds : 0;
}

// What the host has to tell about the lock itself (that the count of wrong answers cannot be
// kept in its file): one line under the form, asked for at start and again after a wrong
// answer, whose count may just have failed to be saved.
async function showLockNotice() {
  let notice;
  try {
    notice = await invokeHost('get_lock_notice');
  } catch {
    return; // nothing to tell, or a host that does not know the command
  }
  if (typeof notice !== 'string' || notice === '') return;
  lockNotice.textContent = notice;
  lockNotice.classList.remove('hidden');
}

function startWait(seconds) {
  const endsAt = Date.now() + seconds * 1000;
  clearInterval(waitTimer);
  const tick = () => {
    const left = Math.ceil((endsAt - Date.now()) / 1000);
    if (left > 0) {
      showMessage(`Muitas tentativas. Tente novamente em ${formatWait(left)}.`);
      return;
    }
    clearInterval(waitTimer);
    waitTimer = null;
    clearMessage();
    updateButton();
  };
  waitTimer = setInterval(tick, 1000);
  tick();
  updateButton();
}

// While a check runs the button is busy; the link is held too, so that a mode switch
// cannot land in the middle of a check and leave the button in the wrong mode.
function setChecking(label) {
  buttonText.textContent = label;
  loadingSpinner.classList.remove('hidden');
  verifyButton.disabled = true;
  forgotPinLink.disabled = true;
}

function endChecking(label) {
  buttonText.textContent = label;
  loadingSpinner.classList.add('hidden');
  forgotPinLink.disabled = false;
}

function shakePinRow() {
  clearTimeout(shakeTimer);
  pinContainer.classList.remove('shake-error');
  void pinContainer.offsetWidth; // restart the animation when the row is still shaking
  pinContainer.classList.add('shake-error');
  shakeTimer = setTimeout(() => pinContainer.classList.remove('shake-error'), SHAKE_DURATION_MS);
}

function resetPinPad() {
  pinInputs.forEach((input) => {
    input.value = '';
  });
  pinInputs[0].focus();
  verifyButton.disabled = true;
}

function toggleRecoveryMode() {
  isRecoveryMode = !isRecoveryMode;
  if (!isWaiting()) clearMessage();
  if (isRecoveryMode) {
    pinTitle.textContent = 'Recuperar Acesso';
    pinContainer.classList.add('hidden');
    recoveryPanel.classList.remove('hidden');
    buttonText.textContent = 'Verificar Chave e Resetar';
    updateButton();
    forgotPinLink.textContent = 'Voltar para o PIN';
    recoveryKeyInput.focus();
  } else {
    pinTitle.textContent = 'PIN de Acesso';
    pinContainer.classList.remove('hidden');
    recoveryPanel.classList.add('hidden');
    buttonText.textContent = 'Desbloquear';
    forgotPinLink.textContent = 'Esqueceu seu PIN?';
    resetPinPad();
  }
}

function handleVerification() {
  if (isRecoveryMode) {
    handleVerifyRecoveryKey();
  } else {
    handleVerifyPin();
  }
}

async function handleVerifyPin() {
  const pin = pinInputs.map((input) => input.value).join('');
  setChecking('Verificando...');
  try {
    const answer = await invokeHost('verify_pin', { pin });
    // On a correct PIN the host shows the main window and closes this one.
    if (answer !== true) {
      shakePinRow();
      resetPinPad();
      const wait = waitSecondsOf(answer);
      if (wait > 0) startWait(wait);
      else showMessage('PIN Incorreto!');
      showLockNotice();
    }
  } catch (error) {
    showMessage('Erro ao verificar. Tente novamente.');
    console.error('Erro ao verificar o PIN:', error);
    resetPinPad();
  }
  endChecking('Desbloquear');
}

async function handleVerifyRecoveryKey() {
  const recoveryKey = recoveryKeyInput.value.trim().toUpperCase();
  if (!recoveryKey) {
    showMessage('A chave de recuperação não pode estar vazia.');
    return;
  }

  setChecking('Verificando Chave...');
  let unlocked = false;
  try {
    const answer = await invokeHost('verify_recovery_key', { recoveryKey });
    const wait = waitSecondsOf(answer);
    if (answer === true) {
      await invokeHost('reset_security');
      showSuccessMessage('Sucesso! A segurança foi removida. A aceder à aplicação...');
      unlocked = true;
      // The host shows the main window and closes this one; nothing here waits for it.
      setTimeout(() => {
        invokeHost('show_main_window').catch((error) => {
          console.error('Erro ao abrir a janela principal:', error);
        });
      }, UNLOCK_DELAY_MS);
    } else if (wait > 0) {
      startWait(wait);
    } else {
      showMessage('Chave de Recuperação Incorreta!');
    }
    if (answer !== true) showLockNotice();
  } catch (error) {
    showMessage('Erro ao verificar a chave.');
    console.error('Erro ao verificar a chave de recuperação:', error);
  }

  // After a success the button stays busy until the window closes.
  if (!unlocked) {
    endChecking('Verificar Chave e Resetar');
    updateButton();
  }
}

pinInputs.forEach((input, index) => {
  input.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (/^[0-9]$/.test(event.key)) {
      // The new digit replaces whatever the box held, then the next box takes over.
      input.value = '';
      if (index < pinInputs.length - 1) {
        setTimeout(() => pinInputs[index + 1].focus(), FOCUS_MOVE_DELAY_MS);
      }
    } else if (event.key === 'Backspace' && index > 0) {
      setTimeout(() => pinInputs[index - 1].focus(), FOCUS_MOVE_DELAY_MS);
    }
  });

  input.addEventListener('input', () => {
    updateButton();
    if (!isWaiting()) clearMessage();
  });
});

pinInputs[pinInputs.length - 1].addEventListener('keyup', (event) => {
  if (event.key === 'Enter' && !verifyButton.disabled) handleVerification();
});

recoveryKeyInput.addEventListener('keyup', (event) => {
  if (event.key === 'Enter' && !verifyButton.disabled) handleVerification();
});

verifyButton.addEventListener('click', handleVerification);
forgotPinLink.addEventListener('click', toggleRecoveryMode);

// The gate opens ready for the PIN: the first box has the focus, so that digits typed at once
// land in it. Should the window come to the front later with nothing focused (another window
// had the keyboard), the field of the mode shown takes it again.
function focusEntryField() {
  if (document.activeElement && document.activeElement !== document.body) return;
  if (isRecoveryMode) recoveryKeyInput.focus();
  else pinInputs[0].focus();
}

focusEntryField();
window.addEventListener('focus', focusEntryField);
showLockNotice();
