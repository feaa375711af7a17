// save_file_dialog with the real GTK save dialog, driven by key events: the chosen file
// gets exactly the bytes sent, and a folder that cannot be written gives false.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createProfile, launchDriver } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { focusedDialog, pressKeys, typeText, waitForWindow } from './support/x11.js';

let display;
let profile;
let app;
let mainWindow;
before(async () => {
  display = await startDisplay({ windowManager: true });
  profile = createProfile();
  app = await launchDriver({ display, profile });
  mainWindow = await waitForWindow(display, MAIN_TITLE);
  await app.waitForPage('main', '/index.html');
});
after(async () => {
  await app?.stop();
  profile?.remove();
  await display?.close();
});

// Asks for the dialog from the main page without waiting for it (the call completes only
// when the dialog closes) and returns the dialog's window, focused.
async function openSaveDialog(args) {
  await app.run(
    'main',
    (request) => {
      window.__saveOutcome = undefined;
      window.hostBridge.invoke('save_file_dialog', request).then(
        (result) => {
          window.__saveOutcome = { result };
        },
        (error) => {
          window.__saveOutcome = { error };
        },
      );
      return true;
    },
    args,
  );
  return focusedDialog(display, app.pid, [mainWindow], 'the save dialog');
}

// The command's outcome once the dialog has closed: { result } or { error }.
function saveOutcome() {
  return waitFor('save_file_dialog to complete', () => app.run('main', () => window.__saveOutcome ?? null));
}

async function saveResult() {
  const outcome = await saveOutcome();
  assert.equal(outcome.error, undefined, `the command failed: ${outcome.error}`);
  return outcome.result;
}

// The name field has the focus, holding the suggested name; a full path replaces it.
async function chooseInDialog(args, path) {
  await openSaveDialog(args);
  await pressKeys(display, 'ctrl+a');
  await typeText(display, path);
  await pressKeys(display, 'Return');
}

async function saveAs(args, path) {
  await chooseInDialog(args, path);
  return saveResult();
}

describe('the save dialog', () => {
  test('writes exactly the UTF-8 bytes it was given, without a byte-order mark', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-save-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    const target = join(folder, 'relatorio-marco.csv');
    const data = 'Descrição;Valor\r\nCafé;R$ 12,50\nMaçã;€ 3,00 🍎\n\tfim sem quebra';

    const result = await saveAs(
      { defaultFilename: 'relatorio.csv', data, filterName: 'Arquivo CSV', filterExtensions: ['csv'] },
      target,
    );
    assert.equal(result, true);
    assert.deepEqual(readFileSync(target), Buffer.from(data, 'utf8'));
    assert.equal(statSync(target).mode & 0o777, 0o600, "a new file is the user's alone");
  });

  test("fails with the system's message for a folder that cannot be written", async () => {
    // /proc takes no new files from anyone, root included (for whom permission bits
    // on an ordinary folder would not count).
    const target = '/proc/veyra-e2e-export.json';
    await chooseInDialog(
      { defaultFilename: 'backup.json', data: '{"a":1}', filterName: 'Arquivo JSON', filterExtensions: ['json'] },
      target,
    );
    const outcome = await saveOutcome();
    assert.equal(outcome.result, undefined);
    assert.equal(typeof outcome.error, 'string');
    assert.equal(existsSync(target), false);
  });

  test('replaces an older file whole, through a temporary file that does not stay behind', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-save-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    const target = join(folder, 'backup.json');
    writeFileSync(target, 'x'.repeat(10000));
    chmodSync(target, 0o640);
    const dialog = await openSaveDialog({
      defaultFilename: 'backup.json',
      data: '{"novo":true}',
      filterName: 'Arquivo JSON',
      filterExtensions: ['json'],
    });
    await pressKeys(display, 'ctrl+a');
    await typeText(display, target);
    await pressKeys(display, 'Return');
    // The dialog asks before replacing a file; "Substituir" is its default answer.
    await focusedDialog(display, app.pid, [mainWindow, dialog], 'the question whether to replace the file');
    await pressKeys(display, 'Return');
    assert.equal(await saveResult(), true);
    assert.equal(readFileSync(target, 'utf8'), '{"novo":true}');
    assert.equal(statSync(target).mode & 0o777, 0o640, 'a replaced file keeps its mode');
    assert.deepEqual(readdirSync(folder), ['backup.json']);
  });

  test('gives false when cancelled, writing nothing', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-save-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    await openSaveDialog({ defaultFilename: 'backup.json', data: 'x', filterName: 'Arquivo JSON', filterExtensions: ['json'] });
    await pressKeys(display, 'ctrl+a');
    await typeText(display, join(folder, 'never.json'));
    await pressKeys(display, 'Escape');
    assert.equal(await saveResult(), false);
    assert.deepEqual(readdirSync(folder), []);
  });
});
