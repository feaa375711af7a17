// Substitute for the host's command bridge, for running the main page in a plain browser
// during development. Inside the host the real bridge is already in place and this script
// does nothing.
//
// The development PIN checked by verify_pin_internal is DEFAULT_DEV_PIN unless a
// four-digit PIN is set before this script runs, either in window.VEYRA_DEV_PIN or in
// localStorage under "veyra.devPin". As the host does, it answers true, false or, after five
// wrong answers in a row, {waitSeconds: N} (30 s, doubling, at most 15 min), checking nothing
// while a wait runs; the count lives only as long as the page.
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

  // The host's pacing of PIN checks (host/src/core/pin_throttle.h): four wrong answers in
  // a row are free, the fifth waits 30 s, each further one twice as long, at most 15 min.
  const FREE_ATTEMPTS = 4;
  const FIRST_WAIT_SECONDS = 30;
  const LONGEST_WAIT_SECONDS = 15 * 60;
  const attempts = { failures: 0, nextAttemptMs: 0 };

  function waitAfter(failures) {
    if (failures <= FREE_ATTEMPTS) return 0;
    return Math.min(FIRST_WAIT_SECONDS * 2 ** (failures - FREE_ATTEMPTS - 1), LONGEST_WAIT_SECONDS);
  }

  function checkPin(args) {
    const leftMs = attempts.nextAttemptMs - Date.now();
    if (leftMs > 0) return { waitSeconds: Math.ceil(leftMs / 1000) };
    if (Boolean(args) && args.pin === developmentPin()) {
      attempts.failures = 0;
      attempts.nextAttemptMs = 0;
      return true;
    }
    attempts.failures += 1;
    const wait = waitAfter(attempts.failures);
    attempts.nextAttemptMs = Date.now() + wait * 1000;
    return wait > 0 ? { waitSeconds: wait } : false;
  }

  function redactSecrets(args) {
    if (!args || typeof args !== 'object') return args;
    const shown = { ...args };
    for (const key of SECRET_ARG_KEYS) {
      if (key in shown) shown[key] = '[oculto]';
    }
    // A backup's pieces are large: only their length is logged.
    if (typeof shown.text === 'string') shown.text = `[${shown.text.length} caracteres]`;
    return shown;
  }

  // Automatic backups as the host keeps them (host/src/core/backup_service.h), in memory for
  // the page's life: plain, in the default folder, newest first, read back in pieces.
  // window.__veyraBackupError, set by a test or by hand, makes the next write answer that
  // error code (e.g. "no-space") instead.
  const BACKUP_CHUNK = 256 * 1024;
  const backups = { list: [], pending: null, reading: null, nextId: 1 };

  function backupStatus() {
    return {
      folder: '/home/usuario/.local/share/br.com.veyra/backups',
      defaultFolder: true,
      error: null,
      encrypted: false,
      keyNeeded: false,
      keyOpen: false,
      chunkBytes: BACKUP_CHUNK,
    };
  }

  function backupName(date) {
    const stamp = date.toISOString().replace(/:/g, '-').replace('.', '-');
    return `veyra-backup-${stamp}.json`;
  }

  function finishBackup(args) {
    const pending = backups.pending;
    if (!pending || pending.id !== args.backupId) throw new Error(`Backup desconhecido: ${args.backupId}`);
    backups.pending = null;
    const forced = window.__veyraBackupError;
    if (forced) {
      window.__veyraBackupError = undefined;
      return { error: forced };
    }
    const now = new Date();
    const item = { file: backupName(now), time: now.toISOString(), size: pending.text.length, text: pending.text };
    item.summary = pending.summary;
    backups.list.unshift(item);
    return { file: item.file, size: item.size, encrypted: false, removed: [] };
  }

  function listBackups() {
    const shown = backups.list.map(({ file, time, size, summary }) => ({
      file,
      time,
      size,
      encrypted: false,
      readable: true,
      locked: false,
      summary,
    }));
    const totalBytes = shown.reduce((sum, item) => sum + item.size, 0);
    return { folder: backupStatus().folder, error: null, totalBytes, backups: shown };
  }

  function readBackup(args) {
    const item = backups.list.find((candidate) => candidate.file === args.file);
    if (!item) return { error: 'missing' };
    backups.reading = { id: `r${backups.nextId++}`, text: item.text };
    return { readId: backups.reading.id, length: item.text.length, chunkBytes: BACKUP_CHUNK };
  }

  function readBackupChunk(args) {
    const reading = backups.reading;
    if (!reading || reading.id !== args.readId) throw new Error(`Leitura de backup desconhecida: ${args.readId}`);
    const end = Math.min(reading.text.length, args.offset + BACKUP_CHUNK);
    const next = end < reading.text.length ? end : null;
    if (next === null) backups.reading = null;
    return { text: reading.text.slice(args.offset, end), next };
  }

  function backupAnswer(command, args) {
    switch (command) {
      case 'get_backup_status':
        return backupStatus();
      case 'set_backup_folder':
        return backupStatus();
      case 'choose_backup_folder':
        // As a cancelled folder dialog.
        return null;
      case 'begin_backup':
        backups.pending = { id: `b${backups.nextId++}`, summary: args.summary, text: '' };
        return { backupId: backups.pending.id, chunkBytes: BACKUP_CHUNK };
      case 'append_backup':
        if (!backups.pending || backups.pending.id !== args.backupId) {
          throw new Error(`Backup desconhecido: ${args.backupId}`);
        }
        backups.pending.text += args.text;
        return null;
      case 'finish_backup':
        return finishBackup(args);
      case 'cancel_backup': {
        const known = Boolean(backups.pending) && backups.pending.id === args.backupId;
        if (known) backups.pending = null;
        return known;
      }
      case 'list_backups':
        return listBackups();
      case 'read_backup':
        return readBackup(args);
      case 'read_backup_chunk':
        return readBackupChunk(args);
      case 'unlock_backups':
        // No recovery key in the substitute's lock.
        return { error: 'no-recovery-key' };
      default:
        throw new Error(`Comando desconhecido: ${command}`);
    }
  }

  // One case per command of the host (js/core/hostCommands.json, checked by a test); any other
  // name is refused, as the host refuses it.
  function answer(command, args) {
    switch (command) {
      case 'get_pin_status':
        // No PIN, so that the security panel can be tried out.
        return false;
      case 'verify_pin_internal':
        return checkPin(args);
      case 'get_lock_notice':
        return null;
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
      // The commands with nothing to simulate in a browser: an empty result (so a save through
      // the dialog counts as not done).
      case 'verify_pin':
      case 'set_recovery_key_hash':
      case 'verify_recovery_key':
      case 'reset_security':
      case 'show_main_window':
      case 'exit_app':
      case 'save_file_dialog':
      case 'save_pdf_report':
      case 'statement_file_status':
      case 'cancel_statement_file':
        return undefined;
      default:
        return backupAnswer(command, args);
    }
  }

  console.warn('[MOCK] Interface do host não encontrada: carregando um substituto para desenvolvimento no navegador.');

  window.hostBridge = {
    invoke(command, args) {
      console.log('[MOCK] Invoked command: ', command, redactSecrets(args));
      try {
        return Promise.resolve(answer(command, args));
      } catch (error) {
        return Promise.reject(error instanceof Error ? error.message : String(error));
      }
    },
  };
})();
