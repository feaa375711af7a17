// Automatic backups in Chromium, through the host's substitute: a saved change writes the whole
// state in the backup JSON with its summary, the next change within the hour writes none, a
// risky change always does, a failed write is told once per fault until it changes, and the
// "Backups automáticos" switch stops them and is kept in the settings.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import {
  sharedRecordedApp,
  bridgeCalls,
  appData,
  storedState,
  waitForStatus,
  statusBar,
  answerCommand,
} from './support/recorded-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { animationsDone } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const openApp = sharedRecordedApp(() => harness);

function fixture() {
  const year = fullYear();
  year.Maio.income.push({
    id: 'r-1',
    description: 'Salário',
    amount: 12345678.9,
    date: '2025-05-05',
    category: 'Salário',
    accountId: 'acc-1',
    status: 'Recebido',
    tags: [],
  });
  year.Maio.expenses.push({
    id: 'e-1',
    description: 'Aluguel <b>centro</b>',
    amount: 1500.25,
    date: '2025-05-10',
    category: 'Moradia',
    accountId: 'acc-1',
    paymentStatus: 'Pago',
    tags: [],
  });
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      categoryTypes: {},
      debts: [],
      recurringExpenses: [],
      budgets: {},
      creditCards: [],
      investmentParameters: [],
      accounts: [
        { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 },
        { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 50.5 },
      ],
      balancesVisible: true,
      isYearSummaryVisible: true,
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2025: year,
  };
}

const callsOf = async (page, command) => (await bridgeCalls(page)).filter((call) => call.command === command);
const waitForCalls = (page, command, count) =>
  page.waitForFunction(
    ([name, n]) => window.__bridge.calls.filter((call) => call.command === name).length >= n,
    [command, count],
  );
// The backups the substitute holds, newest first.
const listed = (page) => page.evaluate(() => window.hostBridge.invoke('list_backups', {}));
// A saved change of the ledger's settings through the one road of changes.
const saveChange = (page) =>
  page.evaluate(() =>
    Promise.all([import('./js/data/savedChange.js'), import('./js/data/state.js')]).then(([road, state]) =>
      road.applyLoggedAndSave((log) =>
        log.set(state.appData.settings, 'balancesVisible', state.appData.settings.balancesVisible === false),
      ),
    ),
  );
const riskyChange = (page) => page.evaluate(() => import('./js/data/savedChange.js').then((road) => road.beforeRiskyChange()));
const clearStatusBar = (page) =>
  page.locator('#statusBar').evaluate((bar) => {
    bar.textContent = '';
  });

const openWindow = async (page) => {
  await page.locator('#openAutoBackupsCardBtn').click();
  await page.locator('#autoBackupsModal').waitFor({ state: 'visible' });
  await page.locator('#backupList > *').first().waitFor();
};
const rowTexts = (page) =>
  page.locator('#backupList .backup-row').evaluateAll((rows) => rows.map((row) => row.textContent.replaceAll('\u00a0', ' ')));

describe('automatic backups', () => {
  test('a saved change writes the whole state with its summary; the next one within the hour writes none', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    await saveChange(page);
    await waitForCalls(page, 'finish_backup', 1);
    const state = await appData(page);
    const [begun] = await callsOf(page, 'begin_backup');
    assert.equal(begun.args.summary.entries, 2);
    assert.deepEqual(begun.args.summary.accounts, [
      { name: 'Banco', balance: 1000 + 12345678.9 - 1500.25 },
      { name: 'Carteira', balance: 50.5 },
    ]);
    const text = (await callsOf(page, 'append_backup')).map((call) => call.args.text).join('');
    assert.equal(text, JSON.stringify(state, null, 2));
    assert.equal(state.settings.balancesVisible, false, 'the backup holds the change just saved');
    const { backups } = await listed(page);
    assert.equal(backups.length, 1);

    await saveChange(page);
    await page.waitForFunction(() =>
      import('./js/services/databaseService.js').then((db) => db.loadAppData()).then((s) => s.settings.balancesVisible === true),
    );
    assert.equal((await callsOf(page, 'begin_backup')).length, 1, 'no second backup within the hour');

    await riskyChange(page);
    assert.equal((await listed(page)).backups.length, 2, 'a risky change always writes one');
  });

  test('a failed write is told once per fault, until a backup succeeds or the fault changes', async (t) => {
    const { page, watcher } = await openApp(t, { stored: fixture() });
    watcher.expect(/^console error: Backup automático não gravado: (no-space|read-only) /);
    const noSpace =
      'Backup automático não gravado: não há espaço livre no disco da pasta de backups. Seus dados continuam salvos no aplicativo.';
    const steps = [
      ['no-space', noSpace],
      ['no-space', null],
      [
        'read-only',
        'Backup automático não gravado: a pasta de backups não permite gravação. Seus dados continuam salvos no aplicativo.',
      ],
      [null, null],
      ['no-space', noSpace],
    ];
    for (const [code, message] of steps) {
      await clearStatusBar(page);
      await page.evaluate((forced) => {
        window.__veyraBackupError = forced ?? undefined;
      }, code);
      await riskyChange(page);
      const bar = await statusBar(page);
      assert.equal(bar.text, message ?? '', `after ${code ?? 'a success'}`);
      if (message) assert.ok(bar.error);
    }
    assert.equal((await listed(page)).backups.length, 1, 'only the write without a fault is kept');
    assert.equal((await storedState(page)).settings.categories.income[0], 'Salário', 'the ledger is untouched');
  });

  test('"Backups automáticos" off: no backup after a change nor before a risky one; the choice is saved', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    await openWindow(page);
    const toggle = page.locator('#autoBackupsSwitch');
    assert.equal(await toggle.isChecked(), true, 'on by default');
    await toggle.uncheck();
    await waitForStatus(page, 'Backups automáticos desativados.');
    assert.equal((await storedState(page)).settings.autoBackups, false);
    await saveChange(page);
    await page.waitForFunction(() =>
      import('./js/services/databaseService.js').then((db) => db.loadAppData()).then((s) => s.settings.balancesVisible === false),
    );
    await riskyChange(page);
    assert.equal((await callsOf(page, 'begin_backup')).length, 0);

    await toggle.check();
    await waitForStatus(page, 'Backups automáticos ativados.');
    await waitForCalls(page, 'finish_backup', 1);
    assert.equal((await storedState(page)).settings.autoBackups, true);
  });
});

describe('the backups window', () => {
  test('lists each backup with time, size, entries and balances; "Restaurar" asks, keeps the current state and restores', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    await riskyChange(page);
    await saveChange(page);
    assert.equal((await storedState(page)).settings.balancesVisible, false);
    await openWindow(page);
    const [row] = await rowTexts(page);
    const written = (await listed(page)).backups[0];
    assert.match(row, /^20\/05\/2025 10:\d\d/);
    assert.ok(row.includes(`${(written.size / 1024).toFixed(1).replace('.', ',')} KB · 2 lançamentos`), row);
    assert.ok(row.includes('BancoR$ 12.345.178,65') && row.includes('CarteiraR$ 50,50'), row);
    assert.ok((await page.locator('#backupSpaceText').textContent()).startsWith('Espaço ocupado pelos backups: '));
    assert.ok((await page.locator('#backupEncryptionNote').textContent()).includes('sem criptografia'));

    await page.locator('#backupList button[data-action="restore"]').click();
    await page.locator('#confirmationModal').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Restaurar backup?');
    await page.locator('#confirmActionButton').click();
    await waitForStatus(page, 'Dados importados com sucesso!');
    assert.equal((await storedState(page)).settings.balancesVisible, true, 'the earlier state is back');
    const after = (await listed(page)).backups;
    assert.equal(after.length, 2, 'the state replaced was kept as a backup first');
    await page.waitForFunction(() => document.querySelectorAll('#backupList .backup-row').length === 2);

    await page.locator('#doneAutoBackupsModal').click();
    await page.evaluate(() => import('./js/data/savedChange.js').then((road) => road.undoLastChange()));
    assert.equal((await storedState(page)).settings.balancesVisible, false, 'the restore is undone');
  });

  test('an unreadable backup offers nothing; an encrypted folder asks for the recovery key and shows the wait', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    await answerCommand(page, 'get_backup_status', {
      folder: '/media/pendrive/<b>backups</b>',
      defaultFolder: false,
      error: 'read-only',
      encrypted: true,
      keyNeeded: true,
      keyOpen: false,
      chunkBytes: 1024,
    });
    await answerCommand(page, 'list_backups', {
      folder: '/media/pendrive/<b>backups</b>',
      error: null,
      totalBytes: 3 * 1024 * 1024,
      backups: [
        {
          file: 'veyra-backup-2025-05-20T12-00-00-000Z.vbak',
          time: '2025-05-20T12:00:00.000Z',
          size: 2048,
          encrypted: true,
          readable: true,
          locked: true,
          summary: null,
        },
        {
          file: 'veyra-backup-2025-05-19T12-00-00-000Z.json',
          time: '2025-05-19T12:00:00.000Z',
          size: 100,
          encrypted: false,
          readable: false,
          locked: false,
          summary: null,
        },
      ],
    });
    await answerCommand(page, 'unlock_backups', { waitSeconds: 29.2 });
    await openWindow(page);
    assert.equal(await page.locator('#backupFolderPath').textContent(), '/media/pendrive/<b>backups</b>');
    assert.equal(await page.locator('#backupSpaceText').textContent(), 'Espaço ocupado pelos backups: 3,0 MB');
    assert.ok(await page.locator('#defaultBackupFolderButton').isVisible());
    assert.equal(
      await page.locator('#backupFaultText').textContent(),
      'Backup automático não gravado: a pasta de backups não permite gravação. Seus dados continuam salvos no aplicativo.',
    );
    const rows = await rowTexts(page);
    assert.ok(rows[0].includes('criptografado') && rows[1].includes('ilegível'), rows.join(' | '));
    assert.equal(await page.locator('#backupList button').count(), 0, 'neither can be restored as it is');

    await page.locator('#backupRecoveryKeyInput').fill('ABCD-EFGH-JKLM-NPQR');
    await page.locator('#unlockBackupsButton').click();
    await page.waitForFunction(() => document.getElementById('backupKeyMessage').textContent !== '');
    assert.equal(await page.locator('#backupKeyMessage').textContent(), 'Muitas tentativas erradas. Tente de novo em 30 s.');
    assert.equal(await page.locator('#backupRecoveryKeyInput').inputValue(), '', 'the key is not kept in the field');
  });

  test('screenshots of the window at 940 and 1920 px in both themes', async (t) => {
    const { page } = await openApp(t, { stored: fixture(), viewport: { width: 940, height: 900 } });
    await answerCommand(page, 'list_backups', {
      folder: '/home/usuario/.local/share/br.com.veyra/backups',
      error: null,
      totalBytes: 98765432,
      backups: [
        {
          file: 'a.json',
          time: '2025-05-20T12:00:00.000Z',
          size: 12345678,
          encrypted: false,
          readable: true,
          locked: false,
          summary: {
            entries: 300000,
            accounts: [
              { name: 'Conta Corrente Principal do Banco', balance: -98765432.1 },
              { name: 'Poupança', balance: 12345678.9 },
              { name: 'Carteira', balance: 50.5 },
            ],
          },
        },
        {
          file: 'b.json',
          time: '2025-05-19T08:05:00.000Z',
          size: 100,
          encrypted: false,
          readable: false,
          locked: false,
          summary: null,
        },
      ],
    });
    for (const [width, theme] of [
      [940, 'light'],
      [940, 'dark'],
      [1920, 'light'],
      [1920, 'dark'],
    ]) {
      await page.setViewportSize({ width, height: 900 });
      await page.evaluate((name) => import('./js/ui/theme.js').then((themes) => themes.applyTheme(name)), theme);
      await openWindow(page);
      const overflow = await page.locator('#autoBackupsModal .modal-content').evaluate((el) => el.scrollWidth - el.clientWidth);
      assert.ok(overflow <= 0, `nothing wider than the window at ${width} px`);
      assert.ok((await rowTexts(page))[0].includes('300.000 lançamentos'));
      await animationsDone(page);
      await saveScreenshot(page, `auto-backups-${width}-${theme}`);
      await page.locator('#doneAutoBackupsModal').click();
    }
  });
});
