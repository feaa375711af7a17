// The main page's way to the host's commands that are not part of the access lock.

/**
 * Asks the host to save a text file through the system's save dialog.
 * Completes with the command's result (true when the file was written) and never fails:
 * a failed call is logged and completes with false.
 */
export async function saveFileWithDialog(defaultFilename, dataAsString, filterName, filterExtensions) {
  try {
    return await window.hostBridge.invoke('save_file_dialog', {
      defaultFilename,
      data: dataAsString,
      filterName,
      filterExtensions,
    });
  } catch (error) {
    console.error('Erro ao invocar o comando save_file_dialog:', error);
    return false;
  }
}
