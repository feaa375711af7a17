// The main page's one way to the host's commands: the only module that calls the bridge the
// host puts in the page (the lint holds it), offering only the commands the host answers.
//
// hostCommands.json lists them; the host's router, the bridge's substitute for a plain browser
// (dev/host-mock.js) and this module are each checked against it.

import HOST_COMMANDS from './hostCommands.json' with { type: 'json' };
import { showStatus } from '../ui/utils.js';

const FILE_SAVE_FAILED_STATUS = 'Erro ao salvar o arquivo.';

// A UTF-16 half that has no partner: JSON cannot carry it as text and the host refuses it.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text with every unpaired surrogate replaced by U+FFFD, the replacement character. */
export function wellFormedText(text) {
  return String(text).replace(LONE_SURROGATE, '\uFFFD');
}

/** Whether the page runs with a host (or its substitute) to command at all. */
export function hasHost() {
  return Boolean(globalThis.window?.hostBridge);
}

/**
 * Sends `command` with `args` to the host: the Promise of its result, which fails with the
 * host's error text. A command the host does not offer fails here, before it is sent, as does
 * every command when the page has no bridge.
 */
export function invokeHost(command, args) {
  if (!HOST_COMMANDS.includes(command)) return Promise.reject(new Error(`Comando do host desconhecido: ${command}`));
  const bridge = globalThis.window?.hostBridge;
  if (!bridge) return Promise.reject(new Error('Interface do host indisponível.'));
  return bridge.invoke(command, args);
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
    return await invokeHost('save_file_dialog', {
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
