// The user's words for what the host answers about automatic backups.

const WRITE_FAULTS = {
  'folder-missing': 'a pasta de backups não existe mais (foi apagada, ou o disco foi desconectado)',
  'not-a-folder': 'o caminho escolhido para os backups não é uma pasta',
  'folder-is-fifo': 'o caminho escolhido para os backups é um arquivo especial (FIFO), não uma pasta',
  'folder-is-link': 'a pasta de backups foi trocada por um atalho (link) para outro lugar',
  'read-only': 'a pasta de backups não permite gravação',
  'no-space': 'não há espaço livre no disco da pasta de backups',
  'folder-unusable': 'a pasta de backups não pôde ser usada',
  busy: 'outro backup ainda estava sendo gravado',
  'recovery-key-needed': 'os backups são criptografados e falta digitar a chave de recuperação uma vez, no painel de segurança',
};

/**
 * The status message of a failed automatic backup, for the host's error code (any other code
 * or a failed call gets the general one). The ledger itself was saved all the same.
 * @param {string} code
 */
export function backupFailureMessage(code) {
  const fault = WRITE_FAULTS[code] ?? 'ocorreu um erro inesperado ao gravar o arquivo';
  return `Backup automático não gravado: ${fault}. Seus dados continuam salvos no aplicativo.`;
}
