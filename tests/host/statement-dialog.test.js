// open_statement_file with the real GTK open dialog and libofx, driven by key events: an
// OFX 1.02 statement in windows-1252 chosen through "Importar Extrato" reaches the review
// window with its accents, and a cancel answers null. The file is read by the reader process:
// while it reads, the window stays usable with a progress window whose "Cancelar" stops it; a
// file that takes too long is refused with its message, and so is one that crashes the reader.
// A card's statement, OFX or CSV as card apps export it, reaches the review on that card.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import {
  focusedDialog,
  pressKeys,
  screenshot,
  typeIntoFileChooser,
  visibleWindowsOfProcess,
  waitForWindow,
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
  const rows = entries
    .map(
      ([posted, amount, fitId, memo]) =>
        `<STMTTRN><TRNTYPE>OTHER<DTPOSTED>${posted}<TRNAMT>${amount}<FITID>${fitId}<MEMO>${memo}</STMTTRN>`,
    )
    .join('\r\n');
  const text =
    'OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n' +
    'COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n' +
    '<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20250310<LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n' +
    '<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>BRL\r\n' +
    '<BANKACCTFROM><BANKID>0001<BRANCHID>4321<ACCTID>99887-6<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n' +
    `<BANKTRANLIST><DTSTART>20250301<DTEND>20250331\r\n${rows}\r\n</BANKTRANLIST>` +
    '<LEDGERBAL><BALAMT>0.00<DTASOF>20250331</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n';
  return Buffer.from(text, 'latin1');
}

// Waits for the open dialog (the process's second window) and focuses it.
const theDialog = () => focusedDialog(display, app.pid, [mainWindow], 'the open dialog');

// Types `file` into the dialog's location field and confirms it, again while the dialog stays
// open; a screenshot of each try that left it open is kept for diagnosis.
async function chooseInDialog(dialog, file, target = app) {
  let tries = 0;
  await waitFor(
    'the open dialog to take the file',
    async () => {
      tries += 1;
      await typeIntoFileChooser(display, file);
      await pressKeys(display, 'Return');
      try {
        return await waitFor(
          'the open dialog to close',
          async () => !(await visibleWindowsOfProcess(display, target.pid)).includes(dialog),
          { timeout: 15000 },
        );
      } catch (error) {
        await screenshot(display, 'root', `statement-dialog-still-open-${tries}`);
        throw error;
      }
    },
    { timeout: 180000, interval: 500 },
  );
}

// 10,000 statements opened and never closed (80 KB): libofx would take about 20 s over it.
function nestedOfx() {
  return Buffer.from(
    'OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n' +
      `<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1${'<STMTRS>'.repeat(10000)}</OFX>\r\n`,
    'latin1',
  );
}

// The reader processes the application has running now.
async function runningReaders(pid) {
  const { stdout } = await promisify(execFile)('ps', ['-o', 'args=', '--ppid', String(pid)]).catch((error) => error);
  return `${stdout ?? ''}`.split('\n').filter((line) => line.includes('veyra-statement-reader') || line.includes('reader-crash'));
}

// "Importar Extrato" with the nested file chosen in the dialog.
async function chooseNestedFile(t) {
  const defer = cleanupFor(t);
  const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-ofx-'));
  defer(() => rmSync(folder, { recursive: true, force: true }));
  const file = join(folder, 'aninhado.ofx');
  writeFileSync(file, nestedOfx());
  await app.run('main', () => {
    document.getElementById('importStatementCardBtn').click();
    return true;
  });
  await chooseInDialog(await theDialog(), file);
}

const statusBarText = (target) => target.run('main', () => document.getElementById('statusBar').textContent);
const readingWindowShown = (target) =>
  target.run('main', () => document.getElementById('statementReadingModal')?.style.display === 'flex');

describe('the statement open dialog', () => {
  test('"Importar Extrato" reads the chosen OFX through libofx into the review window', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-ofx-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    // An ASCII name: xdotool types other characters by remapping a key, which races under load.
    const file = join(folder, 'extrato-marco.ofx');
    writeFileSync(
      file,
      latin1Ofx([
        ['20250305120000[-3:BRT]', '-123.45', 'A1', 'Padaria São João'],
        ['20250306', '2500.00', 'A2', 'Salário'],
        ['20250307', '1.234,56', 'A3', 'Valor em formato errado'],
        // libofx would cut the text at the NUL byte: the row is refused, not shortened.
        ['20250308', '-9.90', 'A4', 'PADA\0RIA'],
      ]),
    );

    await app.run('main', () => {
      document.getElementById('importStatementCardBtn').click();
      return true;
    });
    await chooseInDialog(await theDialog(), file);

    // Until the window opens, the status bar tells what the page made of the file.
    const review = await waitFor('the review window', () =>
      app.run('main', () => {
        if (document.getElementById('statementImportModal').style.display !== 'flex') {
          throw new Error(`no review window; status bar: "${document.getElementById('statusBar').textContent}"`);
        }
        document.getElementById('statementImportAccount').value =
          document.getElementById('statementImportAccount').options[1].value;
        document.getElementById('statementImportAccount').dispatchEvent(new Event('change'));
        return {
          file: document.getElementById('statementImportFileName').textContent,
          rows: [...document.querySelectorAll('#statementImportRows tr[data-index]')].map((row) => [
            row.children[1].textContent,
            row.children[2].textContent,
            row.children[5].textContent,
          ]),
        };
      }),
    );
    assert.deepEqual(review, {
      file: 'extrato-marco.ofx',
      rows: [
        ['05/03/2025', 'Padaria São João', 'Nova'],
        ['06/03/2025', 'Salário', 'Nova'],
        ['07/03/2025', 'Valor em formato errado', 'Não importável: valor ilegível'],
        ['08/03/2025', 'PADA', 'Não importável: texto danificado no arquivo'],
      ],
    });
    await app.run('main', () => {
      document.getElementById('cancelStatementImportModal').click();
      return true;
    });
  });

  test('a cancelled dialog answers null', async () => {
    await app.run('main', () => {
      window.__openOutcome = undefined;
      window.hostBridge.invoke('open_statement_file', null).then(
        (result) => {
          window.__openOutcome = { result };
        },
        (error) => {
          window.__openOutcome = { error };
        },
      );
      return true;
    });
    await theDialog();
    await pressKeys(display, 'Escape');
    const outcome = await waitFor('open_statement_file to complete', () => app.run('main', () => window.__openOutcome ?? null));
    assert.deepEqual(outcome, { result: null });
  });

  test('while a file is read the window stays usable, and "Cancelar" stops the reader', async (t) => {
    await chooseNestedFile(t);
    await waitFor('the progress window', () => readingWindowShown(app));
    assert.equal((await runningReaders(app.pid)).length, 1);
    // The host answers its page meanwhile: its loop is not held by the read.
    assert.equal(await app.run('main', () => window.hostBridge.invoke('statement_file_status', null)), 'reading');
    assert.equal(await app.run('main', () => document.getElementById('statementReadingTitle').textContent), 'Lendo o extrato…');

    await app.run('main', () => {
      document.getElementById('cancelStatementReadingButton').click();
      return true;
    });
    await waitFor('the progress window to close', async () => !(await readingWindowShown(app)));
    await waitFor('the reader to be gone', async () => (await runningReaders(app.pid)).length === 0);
    assert.equal(await app.run('main', () => document.getElementById('statementImportModal').style.display), 'none');
    assert.equal(await app.run('main', () => window.hostBridge.invoke('statement_file_status', null)), 'idle');
  });

  test('a file that cannot be read within the time limit is refused with its message', async (t) => {
    await chooseNestedFile(t);
    await waitFor(
      'the refusal',
      async () => (await statusBarText(app)) === 'O arquivo é grande ou complexo demais para ser lido. Nada foi importado.',
      { timeout: 120000 },
    );
    assert.equal(await readingWindowShown(app), false);
    assert.deepEqual(await runningReaders(app.pid), []);
  });
});

// A card statement as card issuers write it: OFX 1.02 with a purchase, a refund and the bill's
// payment, ASCII text.
function cardOfx() {
  const row = (type, posted, amount, fitId, memo) =>
    `<STMTTRN><TRNTYPE>${type}<DTPOSTED>${posted}<TRNAMT>${amount}<FITID>${fitId}<MEMO>${memo}</STMTTRN>`;
  return Buffer.from(
    'OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n' +
      'COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n' +
      '<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20250310<LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n' +
      '<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS><CURDEF>BRL\r\n' +
      '<CCACCTFROM><ACCTID>5555444433331111</CCACCTFROM>\r\n<BANKTRANLIST><DTSTART>20250301<DTEND>20250331\r\n' +
      [
        row('DEBIT', '20250302', '-150.00', 'C1', 'LIVRARIA CENTRAL'),
        row('CREDIT', '20250304', '45.90', 'C2', 'ESTORNO LIVRARIA CENTRAL'),
        row('PAYMENT', '20250306', '800.00', 'C3', 'PAGAMENTO RECEBIDO'),
      ].join('\r\n') +
      '\r\n</BANKTRANLIST><LEDGERBAL><BALAMT>-104.10<DTASOF>20250331</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>' +
      '</CREDITCARDMSGSRSV1>\r\n</OFX>\r\n',
    'latin1',
  );
}

// The rows of the review window for the target chosen: date, description, amount, status.
const reviewRows = (target) =>
  target.run('main', () =>
    [...document.querySelectorAll('#statementImportRows tr[data-index]')].map((row) =>
      [1, 2, 3, 5].map((cell) =>
        [...row.children[cell].childNodes]
          .map((node) => node.textContent.replace(/\s+/g, ' ').trim())
          .filter(Boolean)
          .join(' '),
      ),
    ),
  );

describe('card statements chosen in the dialog', () => {
  before(async () => {
    // A card, through its own form.
    await app.run('main', () => {
      document.getElementById('manageCreditCardsButton').click();
      const fill = (id, value) => {
        const field = document.getElementById(id);
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new Event('change', { bubbles: true }));
      };
      fill('creditCardName', 'Cartao Roxo');
      fill('creditCardBank', 'Banco');
      fill('creditCardLastFour', '1111');
      fill('creditCardLimit', '5.000,00');
      fill('creditCardClosingDay', '25');
      fill('creditCardDueDay', '5');
      document.getElementById('creditCardForm').requestSubmit();
      return true;
    });
    await waitFor('the card saved', async () =>
      (await app.run('main', () => document.getElementById('manageCreditCardsModal').textContent)).includes('Cartao Roxo'),
    );
    await app.run('main', () => {
      document.getElementById('manageCreditCardsModal').style.display = 'none';
      return true;
    });
  });

  // Opens "Importar Extrato" with `name` holding `bytes` chosen in the dialog.
  async function choose(t, name, bytes) {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-card-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    const file = join(folder, name);
    writeFileSync(file, bytes);
    await app.run('main', () => {
      document.getElementById('importStatementCardBtn').click();
      return true;
    });
    await chooseInDialog(await theDialog(), file);
    await waitFor('the import window', () =>
      app.run('main', () => document.getElementById('statementImportModal').style.display === 'flex'),
    );
  }

  const chooseTarget = (name) =>
    app.run(
      'main',
      (cardName) => {
        const select = document.getElementById('statementImportAccount');
        select.value = [...select.options].find((option) => option.textContent === cardName).value;
        select.dispatchEvent(new Event('change'));
        return true;
      },
      name,
    );

  test('a card OFX: the purchase, the refund as "Estorno", the bill payment not importable', async (t) => {
    await choose(t, 'fatura-marco.ofx', cardOfx());
    await chooseTarget('Cartao Roxo');
    const rows = await waitFor('the review rows', async () => {
      const found = await reviewRows(app);
      return found.length === 3 ? found : null;
    });
    assert.deepEqual(rows, [
      ['02/03/2025', 'LIVRARIA CENTRAL', 'R$ 150,00 Despesa', 'Nova'],
      ['04/03/2025', 'ESTORNO LIVRARIA CENTRAL', 'R$ 45,90 Estorno', 'Nova'],
      ['06/03/2025', 'PAGAMENTO RECEBIDO', 'R$ 800,00 Receita', 'Não importável: pagamento da fatura'],
    ]);
    await app.run('main', () => {
      document.getElementById('cancelStatementImportModal').click();
      return true;
    });
  });

  test('a card CSV export: positive purchases read as expenses on the card, the refund as "Estorno"', async (t) => {
    await choose(
      t,
      'fatura-marco.csv',
      Buffer.from('date,title,amount\n2025-03-02,Livraria Central,150.00\n2025-03-04,Estorno Livraria Central,-45.90\n'),
    );
    // The mapping step guesses a card export: positive amounts are money out.
    assert.equal(await app.run('main', () => document.getElementById('csvPositiveMeans').value), 'expense');
    await app.run('main', () => {
      document.getElementById('csvMappingContinueButton').click();
      return true;
    });
    await chooseTarget('Cartao Roxo');
    const rows = await waitFor('the review rows', async () => {
      const found = await reviewRows(app);
      return found.length === 2 ? found : null;
    });
    assert.deepEqual(rows, [
      ['02/03/2025', 'Livraria Central', 'R$ 150,00 Despesa', 'Nova'],
      ['04/03/2025', 'Estorno Livraria Central', 'R$ 45,90 Estorno', 'Nova'],
    ]);
    await app.run('main', () => {
      document.getElementById('cancelStatementImportModal').click();
      return true;
    });
  });
});

describe('a reader that crashes', () => {
  test('is a refused file, and the application goes on', async (t) => {
    const defer = cleanupFor(t);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-ofx-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    const reader = join(folder, 'reader-crash.sh');
    writeFileSync(reader, '#!/bin/sh\nkill -SEGV $$\n');
    chmodSync(reader, 0o755);
    const file = join(folder, 'extrato.ofx');
    writeFileSync(file, latin1Ofx([['20250305', '-1.00', 'A1', 'Padaria']]));

    // Only its windows on the display, so the dialog is found and typed into as above.
    await app.stop();
    const crashProfile = createProfile();
    defer(() => crashProfile.remove());
    const crashing = await launchDriver({ display, profile: crashProfile, env: { VEYRA_STATEMENT_READER: reader } });
    defer(() => crashing.stop());
    const crashingMain = await waitForWindow(display, MAIN_TITLE);
    await mainBooted(crashing);
    await crashing.run('main', () => {
      document.getElementById('importStatementCardBtn').click();
      return true;
    });
    await chooseInDialog(await focusedDialog(display, crashing.pid, [crashingMain], 'the open dialog'), file, crashing);
    await waitFor(
      'the refusal',
      async () =>
        (await statusBarText(crashing)) ===
        'A leitura do arquivo parou com um erro; talvez ele esteja danificado. Nada foi importado.',
    );
    assert.ok(crashing.isRunning());
    assert.equal(await crashing.run('main', () => window.hostBridge.invoke('statement_file_status', null)), 'idle');
  });
});
