// The main page's way to the host's commands that are not part of the access lock.

import { showStatus } from '../ui/utils.js';

const FILE_SAVE_FAILED_STATUS = 'Erro ao salvar o arquivo.';

// A UTF-16 half that has no partner: JSON cannot carry it as text and the host refuses it.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text with every unpaired surrogate replaced by U+FFFD, the replacement character. */
export function wellFormedText(text) {
  return String(text).replace(LONE_SURROGATE, '\uFFFD');
}

/**
 * Asks the host to save a text file through the system's save dialog.
 * Completes with true when the file was written and false otherwise, and never fails: a
 * cancel is silent, while a failed call (the file could not be written) is logged and shown
 * as "Erro ao salvar o arquivo.". Text with unpaired surrogates (possible in a restored
 * backup) is written with U+FFFD in their place.
 */
export async function saveFileWithDialog(defaultFilename, dataAsString, filterName, filterExtensions) {
  try {
    const bridge = window.hostBridge;
    if (!bridge) throw new Error('Interface do host indisponível.');
    return await bridge.invoke('save_file_dialog', {
      defaultFilename: wellFormedText(defaultFilename),
      data: wellFormedText(dataAsString),
      filterName,
      filterExtensions,
    });
  } catch (error) {
    console.error('Erro ao invocar o comando save_file_dialog:', error);
    showStatus(FILE_SAVE_FAILED_STATUS, 4000, true);
    return false;
  }
}
