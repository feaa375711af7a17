// open_statement_file with the real GTK open dialog and libofx, driven by key events: an
// OFX 1.02 statement in windows-1252 chosen through "Importar Extrato" reaches the review
// window with its accents, and a cancel answers null.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import {
  focusedDialog, pressKeys, screenshot, typeIntoFileChooser, visibleWindowsOfProcess, waitForWindow,
} from './support/x11.js';

let display;
let profile;
let app;
let mainWindow;
before(async () => {
  display = await startDisplay({ windowManager: true });
  profile = createProfile();
  app = await launchDriver({ display, profile });
  mainWindow = await waitForWindow(display, MAIN_TITLE);
  // The buttons are wired by the boot: a click before it would do nothing.
  await mainBooted(app);
});
after(async () => {
  await app?.stop();
  profile?.remove();
  await display?.close();
});

// An OFX 1.02 file as Brazilian banks write it: SGML, CRLF, Latin-1 text under CHARSET:1252.
function latin1Ofx(entries) {
  const rows = entries.map(([posted, amount, fitId, memo]) =>
    `<STMTTRN><TRNTYPE>OTHER<DTPOSTED>${posted}<TRNAMT>${amount}<FITID>${fitId}<MEMO>${memo}</STMTTRN>`).join('\r\n');
  const text = 'OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n'
    + 'COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n'
    + '<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20250310<LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n'
    + '<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>BRL\r\n'
    + '<BANKACCTFROM><BANKID>0001<BRANCHID>4321<ACCTID>99887-6<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n'
    + `<BANKTRANLIST><DTSTART>20250301<DTEND>20250331\r\n${rows}\r\n</BANKTRANLIST>`
    + '<LEDGERBAL><BALAMT>0.00<DTASOF>20250331</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n';
  return Buffer.from(text, 'latin1');
}

// Waits for the open dialog (the process's second window) and focuses it.
const theDialog = () => focusedDialog(display, app.pid, [mainWindow], 'the open dialog');

// Types `file` into the dialog's location field and confirms it, again while the dialog stays
// open; a screenshot of each try that left it open is kept for diagnosis.
async function chooseInDialog(dialog, file) {
  let tries = 0;
  await waitFor('the open dialog to take the file', async () => {
    tries += 1;
    await typeIntoFileChooser(display, file);
    await pressKeys(display, 'Return');
    try {
      return await waitFor('the open dialog to close', async () =>
        !(await visibleWindowsOfProcess(display, app.pid)).includes(dialog), { timeout: 15000 });
    } catch (error) {
      await screenshot(display, 'root', `statement-dialog-still-open-${tries}`);
      throw error;
    }
  }, { timeout: 180000, interval: 500 });
}

describe('the statement open dialog', () => {
  test('"Importar Extrato" reads the chosen OFX through libofx into the review window', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-ofx-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    // An ASCII name: xdotool types other characters by remapping a key, which races under load.
    const file = join(folder, 'extrato-marco.ofx');
    writeFileSync(file, latin1Ofx([
      ['20250305120000[-3:BRT]', '-123.45', 'A1', 'Padaria São João'],
      ['20250306', '2500.00', 'A2', 'Salário'],
      ['20250307', '1.234,56', 'A3', 'Valor em formato errado'],
    ]));

    await app.run('main', () => { document.getElementById('importStatementCardBtn').click(); return true; });
    await chooseInDialog(await theDialog(), file);

    // Until the window opens, the status bar tells what the page made of the file.
    const review = await waitFor('the review window', () => app.run('main', () => {
      if (document.getElementById('statementImportModal').style.display !== 'flex') {
        throw new Error(`no review window; status bar: "${document.getElementById('statusBar').textContent}"`);
      }
      document.getElementById('statementImportAccount').value = document.getElementById('statementImportAccount').options[1].value;
      document.getElementById('statementImportAccount').dispatchEvent(new Event('change'));
      return {
        file: document.getElementById('statementImportFileName').textContent,
        rows: [...document.querySelectorAll('#statementImportRows tr[data-index]')].map((row) =>
          [row.children[1].textContent, row.children[2].textContent, row.children[5].textContent]),
      };
    }));
    assert.deepEqual(review, {
      file: 'extrato-marco.ofx',
      rows: [
        ['05/03/2025', 'Padaria São João', 'Nova'],
        ['06/03/2025', 'Salário', 'Nova'],
        ['07/03/2025', 'Valor em formato errado', 'Não importável: valor ilegível'],
      ],
    });
    await app.run('main', () => { document.getElementById('cancelStatementImportModal').click(); return true; });
  });

  test('a cancelled dialog answers null', async () => {
    await app.run('main', () => {
      window.__openOutcome = undefined;
      window.hostBridge.invoke('open_statement_file', null).then(
        (result) => { window.__openOutcome = { result }; }, (error) => { window.__openOutcome = { error }; });
      return true;
    });
    await theDialog();
    await pressKeys(display, 'Escape');
    const outcome = await waitFor('open_statement_file to complete', () => app.run('main', () => window.__openOutcome ?? null));
    assert.deepEqual(outcome, { result: null });
  });
});
