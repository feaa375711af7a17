// The security panel and the data exports in the real executable, used with X mouse clicks
// and key presses: the PIN turned on from the panel locks the next start, the PIN unlocks it,
// removing the PIN opens the start after without the gate; a backup and a month report saved
// through the real GTK save dialog hold exactly the page's bytes. The driver only reads the
// page, to know when it has reacted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { cleanupFor } from './support/cleanup.js';
import { assertStaysAlive, createProfile, launchDriver, launchShipped, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { typePin } from './support/gate.js';
import { waitFor } from './support/wait.js';
import { GATE_TITLE, MAIN_TITLE } from './support/windows.js';
import {
  focusWindow,
  pressKeys,
  screenshot,
  typeText,
  visibleWindows,
  visibleWindowsOfProcess,
  waitForNoWindow,
  waitForWindow,
} from './support/x11.js';
import { clickInMain, startOnMainPage, typeInto } from './support/main-window.js';

const NEW_PIN = '2580';
const KEY_FORM = /^VYR(-[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{4}){4}$/;
const BCRYPT_FORM = /^\$2b\$04\$[./A-Za-z0-9]{53}$/;

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

// ---------------------------------------------------------------------------------------------
// The main page, as the user sees it

const statusText = (app) =>
  app.run('main', () => {
    const bar = document.getElementById('statusBar');
    return bar.classList.contains('visible') ? bar.textContent : '';
  });

const waitForStatus = (app, text) => waitFor(`the status "${text}"`, async () => (await statusText(app)) === text);

const isOpen = (app, id) => app.run('main', (modalId) => document.getElementById(modalId).style.display === 'flex', id);

const waitForPanel = (app, open) =>
  waitFor(`the security panel to be ${open ? 'open' : 'closed'}`, async () => (await isOpen(app, 'securityModal')) === open);

const startUnlocked = (defer, profile) => startOnMainPage(display, profile, defer);

const readSettingsJson = (profile) => JSON.parse(profile.readSettings().toString());

// ---------------------------------------------------------------------------------------------

test('the PIN set from the panel locks the next start; after unlocking and removing it, no gate', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());

  // Run 1: turn the lock on.
  const first = await startUnlocked(defer, profile);
  await clickInMain(display, first.app, first.mainWindow, '#securitySettingsButton');
  await waitForPanel(first.app, true);
  await typeInto(display, first.app, first.mainWindow, '#newPinInput', NEW_PIN);
  await typeInto(display, first.app, first.mainWindow, '#confirmPinInput', NEW_PIN);
  await clickInMain(display, first.app, first.mainWindow, '#savePinButton');

  const key = await waitFor('the recovery key to be shown', () =>
    first.app.run('main', () => {
      const text = document.getElementById('recoveryKeyDisplay').textContent;
      return text === 'VYR-XXXX-XXXX-XXXX-XXXX' ? undefined : text;
    }),
  );
  assert.match(key, KEY_FORM);
  assert.equal(profile.readSettings(), null, 'nothing is stored before the last step');
  await screenshot(display, first.mainWindow, 'host-security-step2');

  // The copy button answers a real click.
  await clickInMain(display, first.app, first.mainWindow, '#copyRecoveryKeyButton');
  await waitForStatus(first.app, 'Chave copiada para a área de transferência!');

  await clickInMain(display, first.app, first.mainWindow, '#savePinButton');
  await waitFor('the key confirmation field to take the focus', () =>
    first.app.run('main', () => document.activeElement?.id === 'recoveryKeyConfirmInput'),
  );
  // Typed as a hurried user might: lower case, spaces around.
  await typeText(display, ` ${key.toLowerCase()}  `);
  await clickInMain(display, first.app, first.mainWindow, '#savePinButton');
  await waitForStatus(first.app, 'Proteção por PIN ativada com sucesso!');
  await waitForPanel(first.app, false);

  const locked = readSettingsJson(profile);
  assert.match(locked.pin_hash, BCRYPT_FORM);
  assert.match(locked.recovery_key_hash, BCRYPT_FORM);
  await first.app.stop();

  // Run 2: the gate comes first; the PIN opens the main window; then the PIN is removed.
  const second = await launchDriver({ display, profile });
  defer(() => second.stop());
  const gate = await waitForWindow(display, GATE_TITLE);
  assert.deepEqual(await visibleWindows(display, MAIN_TITLE), [], 'the main window waits behind the gate');
  await typePin(display, second, gate, NEW_PIN);
  await pressKeys(display, 'Return');
  const mainWindow = await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
  await assertStaysAlive(second);
  await mainBooted(second);

  await clickInMain(display, second, mainWindow, '#securitySettingsButton');
  await waitForPanel(second, true);
  assert.equal(
    await second.run('main', () => document.getElementById('securityStatus').textContent.trim()),
    'A proteção por PIN está ATIVADA.Altere ou remova seu PIN abaixo.',
  );
  await typeInto(display, second, mainWindow, '#currentPinInput', NEW_PIN);
  await clickInMain(display, second, mainWindow, '#removePinButton');
  await waitFor('the confirmation window', () => isOpen(second, 'confirmationModal'));
  await clickInMain(display, second, mainWindow, '#confirmActionButton');
  await waitForStatus(second, 'Proteção por PIN removida.');
  await waitForPanel(second, false);

  const unlocked = readSettingsJson(profile);
  assert.deepEqual(
    unlocked,
    { pin_hash: null, recovery_key_hash: locked.recovery_key_hash },
    'only the PIN goes; the recovery key stays',
  );
  // The key the user was shown is the one stored (typed back in lower case with spaces).
  assert.equal(
    await second.run('main', (recoveryKey) => window.hostBridge.invoke('verify_recovery_key', { recoveryKey }), key),
    true,
  );
  await second.stop();

  // Run 3: no gate.
  const third = launchShipped({ display, profile });
  defer(() => third.stop());
  await waitForWindow(display, MAIN_TITLE);
  await waitForNoWindow(display, GATE_TITLE);
  await assertStaysAlive(third);
});

describe('exports through the real save dialog', () => {
  // Clicks an export button, waits for the dialog, saves to `path` and waits for `status`.
  async function exportTo(app, mainWindow, button, path, status) {
    await clickInMain(display, app, mainWindow, button);
    const dialog = await waitFor('the save dialog', async () => {
      const others = (await visibleWindowsOfProcess(display, app.pid)).filter((id) => id !== mainWindow);
      return others.length === 1 ? others[0] : undefined;
    });
    await focusWindow(display, dialog);
    // The name field has the focus, holding the suggested name; a full path replaces it.
    await pressKeys(display, 'ctrl+a');
    await typeText(display, path);
    await pressKeys(display, 'Return');
    await waitForStatus(app, status);
  }

  test('the backup file holds the page state as JSON; the month report its CSV bytes', async (t) => {
    const defer = cleanupFor(t);
    const profile = createProfile();
    defer(() => profile.remove());
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-export-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    const { app, mainWindow } = await startUnlocked(defer, profile);

    // Two entries in the month being viewed, saved as the app saves.
    const month = await app.run('main', async () => {
      const state = await import('./js/data/state.js');
      const { saveAppData } = await import('./js/services/databaseService.js');
      const year = document.getElementById('currentYearDisplay').textContent;
      const monthIndex = [
        'Janeiro',
        'Fevereiro',
        'Março',
        'Abril',
        'Maio',
        'Junho',
        'Julho',
        'Agosto',
        'Setembro',
        'Outubro',
        'Novembro',
        'Dezembro',
      ].indexOf(state.currentMonth);
      const date = `${year}-${String(monthIndex + 1).padStart(2, '0')}-07`;
      const record = state.appData[year][state.currentMonth];
      record.income.push({ id: 'i-1', description: 'Salário', amount: 987.5, date, category: 'Salário', status: 'Recebido' });
      record.expenses.push({
        id: 'e-1',
        description: 'Café, pão',
        amount: 1037.5,
        date,
        category: 'Alimentação',
        paymentStatus: 'Pago',
      });
      await saveAppData(state.appData);
      return { year, name: state.currentMonth, day: `07/${date.slice(5, 7)}/${year}` };
    });

    const backupPath = join(folder, 'backup.json');
    await exportTo(app, mainWindow, '#exportJsonCardBtn', backupPath, 'Backup salvo com sucesso!');
    const pageJson = await app.run('main', async () => JSON.stringify((await import('./js/data/state.js')).appData, null, 2));
    const backupBytes = readFileSync(backupPath);
    assert.deepEqual(backupBytes, Buffer.from(pageJson, 'utf8'), 'UTF-8 JSON without a byte-order mark');
    assert.equal(JSON.parse(backupBytes.toString('utf8'))[month.year][month.name].expenses[0].description, 'Café, pão');

    const reportPath = join(folder, 'relatorio.csv');
    await exportTo(app, mainWindow, '#exportCsvCardBtn', reportPath, 'Relatório do mês exportado para .csv!');
    // Each row with its status and account (none here), and the totals split as the month summary.
    const report = [
      'Data;Descrição;Categoria;Receita;Despesa;Status;Conta',
      `${month.day};Salário;Salário;"987,50";;Recebido;`,
      `${month.day};"Café, pão";Alimentação;;"1037,50";Pago;`,
      '',
      ';;Total Receitas:;"987,50"',
      ';;Total Despesas:;;"1037,50"',
      ';;Total Recebido:;"987,50"',
      ';;Total a Receber:;"0,00"',
      ';;Total Pago:;;"1037,50"',
      ';;Total a Pagar:;;"0,00"',
      ';;Saldo do Mês:;"-50,00"',
      ';;Saldo Previsto:;"-50,00"',
    ].join('\n');
    assert.deepEqual(readFileSync(reportPath), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(report, 'utf8')]));
  });
});
