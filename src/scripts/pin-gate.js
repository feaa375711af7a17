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

const FOCUS_MOVE_DELAY_MS = 10;
const SHAKE_DURATION_MS = 500;
const UNLOCK_DELAY_MS = 2000;

let isRecoveryMode = false;
let shakeTimer = null;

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
  pinInputs.forEach((input) => { input.value = ''; });
  pinInputs[0].focus();
  verifyButton.disabled = true;
}

function toggleRecoveryMode() {
  isRecoveryMode = !isRecoveryMode;
  clearMessage();
  if (isRecoveryMode) {
    pinTitle.textContent = 'Recuperar Acesso';
    pinContainer.classList.add('hidden');
    recoveryPanel.classList.remove('hidden');
    buttonText.textContent = 'Verificar Chave e Resetar';
    verifyButton.disabled = false;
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
    const correct = await invokeHost('verify_pin', { pin });
    // On a correct PIN the host shows the main window and closes this one.
    if (correct !== true) {
      showMessage('PIN Incorreto!');
      shakePinRow();
      resetPinPad();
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
    const correct = await invokeHost('verify_recovery_key', { recoveryKey });
    if (correct === true) {
      await invokeHost('reset_security');
      showSuccessMessage('Sucesso! A segurança foi removida. A aceder à aplicação...');
      unlocked = true;
      // The host shows the main window and closes this one; nothing here waits for it.
      setTimeout(() => {
        invokeHost('show_main_window').catch((error) => {
          console.error('Erro ao abrir a janela principal:', error);
        });
      }, UNLOCK_DELAY_MS);
    } else {
      showMessage('Chave de Recuperação Incorreta!');
    }
  } catch (error) {
    showMessage('Erro ao verificar a chave.');
    console.error('Erro ao verificar a chave de recuperação:', error);
  }

  // After a success the button stays busy until the window closes.
  if (!unlocked) {
    endChecking('Verificar Chave e Resetar');
    verifyButton.disabled = false;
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
    verifyButton.disabled = !allBoxesFilled();
    clearMessage();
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
