// The replies of the commands that wait for a file dialog, through the real GTK dialogs:
// many dialogs in a row, cancelled and confirmed, with the path typed again, and each one
// left open longer than WebKit keeps its shared script context for an idle message (10 s),
// so that a reply holding anything of the JavaScript engine past its message would be the
// last to hold it. The application must stay alive and answer every one.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { delay, waitFor, withTimeout } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import {
  focusedDialog,
  pressKeys,
  typeIntoFileChooser,
  typeText,
  visibleWindowsOfProcess,
  waitForWindow,
} from './support/x11.js';

// Longer than WebKit's release of its shared script context after 10 s without use. The page is
// not asked anything meanwhile: every call of the driver uses that context too.
const IDLE_MS = Number(process.env.VEYRA_DIALOG_IDLE_MS) || 11500;

let display;
let profile;
let app;
let mainWindow;
let folder;
before(async () => {
  display = await startDisplay({ windowManager: true });
  profile = createProfile();
  folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-replies-'));
  app = await launchDriver({ display, profile });
  mainWindow = await waitForWindow(display, MAIN_TITLE);
  await mainBooted(app);
});
after(async () => {
  await app?.stop();
  profile?.remove();
  if (folder) rmSync(folder, { recursive: true, force: true });
  await display?.close();
});

// Sends `command` from the main page without waiting (it completes when its dialog closes),
// and returns the dialog's window, focused.
async function askWithDialog(command, args) {
  await app.run(
    'main',
    (name, request) => {
      window.__outcome = undefined;
      window.hostBridge.invoke(name, request).then(
        (result) => {
          window.__outcome = { result };
        },
        (error) => {
          window.__outcome = { error: String(error) };
        },
      );
      return true;
    },
    command,
    args,
  );
  return focusedDialog(display, app.pid, [mainWindow], `the dialog of ${command}`);
}

// The command's outcome once its dialog has closed; the application must still be running.
async function outcome(command) {
  const seen = await waitFor(`${command} to answer`, async () => {
    if (!app.isRunning()) throw new Error(`the application ended: ${JSON.stringify(app.exitStatus)}`);
    return app.run('main', () => window.__outcome ?? null);
  });
  assert.ok(app.isRunning(), `the application ended (stderr: ${app.stderr().trim().slice(-2000)})`);
  return seen;
}

// Waits with nothing asked of the page, then checks the application is still there.
async function idle() {
  await delay(IDLE_MS);
  assert.ok(app.isRunning(), `the application ended while the dialog was open: ${JSON.stringify(app.exitStatus)}`);
}

const dialogGone = (dialog) =>
  waitFor('the dialog to close', async () => !(await visibleWindowsOfProcess(display, app.pid)).includes(dialog));

const saveArgs = (name, data) => ({ defaultFilename: name, data, filterName: 'Arquivo JSON', filterExtensions: ['json'] });

describe('replies after a long-open file dialog', () => {
  test('save dialogs: cancelled, confirmed, the path typed again', async () => {
    for (let round = 0; round < 2; round += 1) {
      await askWithDialog('save_file_dialog', saveArgs('backup.json', 'x'));
      await idle();
      await pressKeys(display, 'Escape');
      assert.deepEqual(await outcome('save_file_dialog'), { result: false });

      const target = join(folder, `backup-${round}.json`);
      await askWithDialog('save_file_dialog', saveArgs('backup.json', `{"round":${round}}`));
      await pressKeys(display, 'ctrl+a');
      await typeText(display, join(folder, 'first-thought.json'));
      await idle();
      // Typed again: the name field takes the new path whole.
      await pressKeys(display, 'ctrl+a');
      await typeText(display, target);
      await pressKeys(display, 'Return');
      assert.deepEqual(await outcome('save_file_dialog'), { result: true });
      assert.equal(readFileSync(target, 'utf8'), `{"round":${round}}`);
    }
  });

  test('open dialogs: cancelled, confirmed, the path typed again', async () => {
    const statement = join(folder, 'extrato.csv');
    writeFileSync(statement, 'Data;Descrição;Valor\n05/03/2025;Padaria;-12,50\n');
    for (let round = 0; round < 2; round += 1) {
      const cancelled = await askWithDialog('open_statement_file', null);
      await idle();
      await pressKeys(display, 'Escape');
      await dialogGone(cancelled);
      assert.deepEqual(await outcome('open_statement_file'), { result: null });

      const dialog = await askWithDialog('open_statement_file', null);
      await typeIntoFileChooser(display, join(folder, 'nada.csv'));
      await idle();
      await typeIntoFileChooser(display, statement);
      await pressKeys(display, 'Return');
      await dialogGone(dialog);
      const read = await outcome('open_statement_file');
      assert.equal(read.error, undefined, read.error);
      assert.equal(read.result.format, 'csv');
    }
  });

  test('the application still answers at once afterwards, and ends cleanly when asked', async () => {
    await idle();
    assert.equal(await app.run('main', () => window.hostBridge.invoke('get_pin_status')), false);
    // Asked once the driver has its answer: the host ends right after the command.
    await app.run('main', () => {
      setTimeout(() => window.hostBridge.invoke('exit_app'), 200);
      return true;
    });
    const { code, signal } = await withTimeout(app.exited, 30000, 'the application to end');
    // Under AddressSanitizer (host.dialog-replies-asan) a memory error would end it with its
    // report instead.
    const report = app
      .stderr()
      .split('\n')
      .filter((line) => /Sanitizer|==\d+==/.test(line))
      .join('\n');
    assert.deepEqual({ code, signal, report }, { code: 0, signal: null, report: '' });
  });
});
