// Substitute for the host's command bridge, for running the main page in a plain browser
// during development. Inside the host the real bridge is already in place and this script
// does nothing.
//
// The development PIN checked by verify_pin_internal is DEFAULT_DEV_PIN unless a
// four-digit PIN is set before this script runs, either in window.VEYRA_DEV_PIN or in
// localStorage under "veyra.devPin".
(function installHostMock() {
  'use strict';

  if (window.hostBridge) return;

  const DEFAULT_DEV_PIN = '1234';
  const DEV_PIN_STORAGE_KEY = 'veyra.devPin';
  // Argument keys that carry a secret; their values never reach the console.
  const SECRET_ARG_KEYS = ['pin', 'newPin', 'recoveryKey'];

  function isFourDigits(value) {
    return typeof value === 'string' && /^[0-9]{4}$/.test(value);
  }

  function developmentPin() {
    if (isFourDigits(window.VEYRA_DEV_PIN)) return window.VEYRA_DEV_PIN;
    try {
      const stored = window.localStorage.getItem(DEV_PIN_STORAGE_KEY);
      if (isFourDigits(stored)) return stored;
    } catch {
      // Storage can be unavailable (e.g. blocked by the browser); the default applies.
    }
    return DEFAULT_DEV_PIN;
  }

  function redactSecrets(args) {
    if (!args || typeof args !== 'object') return args;
    const shown = { ...args };
    for (const key of SECRET_ARG_KEYS) {
      if (key in shown) shown[key] = '[oculto]';
    }
    return shown;
  }

  function answer(command, args) {
    switch (command) {
      case 'get_pin_status':
        // No PIN, so that the security panel can be tried out.
        return false;
      case 'verify_pin_internal':
        return Boolean(args) && args.pin === developmentPin();
      case 'set_pin':
        console.log('[MOCK] Um novo PIN seria definido.');
        window.alert('PIN salvo (simulação). Reinicie a aplicação dentro do host para ver o efeito real.');
        return undefined;
      case 'remove_pin':
        console.log('[MOCK] O PIN seria removido.');
        window.alert('PIN removido (simulação). Reinicie a aplicação dentro do host para ver o efeito real.');
        return undefined;
      case 'open_statement_file': {
        // The file "chosen" in the open dialog: what the host would answer for it, put in
        // window.__veyraStatementFile by a test or by hand; null (a cancel) when there is none.
        const chosen = window.__veyraStatementFile ?? null;
        window.__veyraStatementFile = undefined;
        return chosen;
      }
      default:
        return undefined;
    }
  }

  console.warn('[MOCK] Interface do host não encontrada: carregando um substituto para desenvolvimento no navegador.');

  window.hostBridge = {
    invoke(command, args) {
      console.log('[MOCK] Invoked command: ', command, redactSecrets(args));
      try {
        return Promise.resolve(answer(command, args));
      } catch (error) {
        return Promise.reject(String(error));
      }
    },
  };
})();
